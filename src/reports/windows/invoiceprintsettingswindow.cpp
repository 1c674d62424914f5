#include "invoiceprintsettingswindow.h"

#include "printpreviewwindow.h"

#include "core/inifile.h"
#include "core/programfolder.h"
#include "core/widgets/busycursor.h"
#include "core/widgets/formfields.h"
#include "core/widgets/messages.h"
#include "billing/invoicereport.h"
#include "reports/reportprinter.h"

#include <QAction>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QPrintDialog>
#include <QPrinter>
#include <QVBoxLayout>

namespace vortan::reports {

namespace {

bool posnetConfigured()
{
    return IniFile::inFolder(ProgramFolder::path(), QStringLiteral("posnet.ini")).exists();
}

} // namespace

InvoicePrintSettingsWindow::InvoicePrintSettingsWindow(store::RecordStore *store, QWidget *parent)
    : QDialog(parent), m_store(store)
{
    setObjectName(QStringLiteral("TPrintForm"));
    setWindowTitle(QStringLiteral("Ustawienia wydruku"));
    setModal(true);
    auto *layout = new QVBoxLayout(this);
    m_neutral = new QCheckBox(QStringLiteral("Nie zaznaczaj osobno Oryginał i Kopia"), this);
    m_duplicate = new QCheckBox(QStringLiteral("DUPLIKAT (ta faktura była już drukowana)"), this);
    m_fiscal = new QCheckBox(QStringLiteral("Rejestruj również na drukarce fiskalnej POSNET"), this);
    for (QCheckBox *box : {m_neutral, m_duplicate, m_fiscal})
        layout->addWidget(box);

    auto *buttons = new QHBoxLayout;
    QPushButton *printButton = commandButton(QStringLiteral("Drukuj (Ctrl-P)"), {}, this);
    QPushButton *previewButton = commandButton(QStringLiteral("Podgląd"), {}, this);
    QPushButton *closeButton = commandButton(QStringLiteral("ZAMKNIJ"), {}, this);
    for (QPushButton *button : {printButton, previewButton, closeButton}) {
        button->setAutoDefault(false);
        buttons->addWidget(button);
    }
    printButton->setDefault(true);
    layout->addLayout(buttons);

    // The pop-up menu's "Drukuj" carries Ctrl+P.
    auto *printAction = new QAction(QStringLiteral("Drukuj"), this);
    printAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
    printAction->setShortcutContext(Qt::WindowShortcut);
    addAction(printAction);
    setContextMenuPolicy(Qt::ActionsContextMenu);

    connect(printButton, &QPushButton::clicked, this, &InvoicePrintSettingsWindow::print);
    connect(printAction, &QAction::triggered, this, &InvoicePrintSettingsWindow::print);
    connect(previewButton, &QPushButton::clicked, this, &InvoicePrintSettingsWindow::showPreview);
    connect(closeButton, &QPushButton::clicked, this, &QDialog::reject); // Escape does the same
    updateFiscalBox(false);
}

void InvoicePrintSettingsWindow::setReceiptAvailable(bool available)
{
    m_receiptAvailable = available;
    updateFiscalBox(false);
}

bool InvoicePrintSettingsWindow::openInvoice(int invoiceId)
{
    m_invoiceId = invoiceId;
    const std::optional<billing::InvoicePrintout> printout = readInvoice();
    if (!printout)
        return false;
    m_neutral->setChecked(false);
    m_duplicate->setChecked(printout->wasPrinted());
    updateFiscalBox(printout->hasReceipt());
    return true;
}

void InvoicePrintSettingsWindow::updateFiscalBox(bool hasReceipt)
{
    QString why;
    if (!posnetConfigured())
        why = QStringLiteral("Brak pliku posnet.ini w folderze programu - drukarka fiskalna nie jest skonfigurowana.");
    else if (!m_receiptAvailable)
        why = QStringLiteral("Wydruk paragonu nie jest dostępny na tym stanowisku.");
    const bool usable = why.isEmpty();
    m_fiscal->setEnabled(usable);
    // A receipt already printed is never offered again by default: a second one would record the
    // sale twice.
    m_fiscal->setChecked(usable && !hasReceipt);
    if (usable && hasReceipt)
        why = QStringLiteral("Dla tej faktury wydrukowano już paragon fiskalny.");
    m_fiscal->setToolTip(why);
}

std::optional<billing::InvoicePrintout> InvoicePrintSettingsWindow::readInvoice()
{
    QString error;
    std::optional<billing::InvoicePrintout> printout = billing::InvoicePrintout::read(m_store, m_invoiceId, &error);
    if (!printout)
        Messages::error(error, this);
    return printout;
}

void InvoicePrintSettingsWindow::print()
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setCopyCount(1);
    QPrintDialog dialog(&printer, this);
    dialog.setOptions(QAbstractPrintDialog::PrintToFile | QAbstractPrintDialog::PrintShowPageSize);
    if (dialog.exec() != QDialog::Accepted)
        return;
    printOn(printer);
}

bool InvoicePrintSettingsWindow::printOn(QPrinter &printer)
{
    std::optional<billing::InvoicePrintout> printout = readInvoice();
    if (!printout)
        return false;
    // The job already holds the original and the copy: more copies would double both.
    printer.setCopyCount(1);
    QString error;
    bool printed = false;
    {
        BusyCursor busy;
        const RenderedReport job =
            invoicePrintJob(*printout, m_neutral->isChecked(), m_duplicate->isChecked(), QDate::currentDate());
        printed = printReport(job, printer, &error);
    }
    if (!printed) {
        Messages::error(error, this);
        return false;
    }
    const store::WriteResult marked = printout->markPrinted(m_store);
    if (!marked.ok())
        Messages::error(QStringLiteral("Faktura została wydrukowana, ale nie udało się tego zapisać:\r\n") + marked.message,
                        this);
    m_duplicate->setChecked(true);
    emit invoicePrinted(m_invoiceId);
    if (m_fiscal->isEnabled() && m_fiscal->isChecked() && m_receiptAvailable) {
        m_fiscal->setChecked(false); // one receipt per print
        emit receiptRequested(m_invoiceId);
    }
    return true;
}

void InvoicePrintSettingsWindow::showPreview()
{
    const std::optional<billing::InvoicePrintout> printout = readInvoice();
    if (!printout)
        return;
    RenderedReport report;
    {
        BusyCursor busy;
        report = invoiceReport(*printout, {InvoicePass::Preview, m_duplicate->isChecked()}, QDate::currentDate());
    }
    // Over this modal window the preview must be modal too, or it could not be used.
    PrintPreviewWindow::preview(report, true);
}

} // namespace vortan::reports
