#include "invoicewindow.h"

#include "invoicemodels.h"

#include "billing/invoicenumbering.h"
#include "config/cfgstore.h"
#include "config/settingssnapshot.h"
#include "core/programfolder.h"
#include "core/widgets/messages.h"
#include "store/columnlimit.h"
#include "store/transaction.h"
#include "visits/windows/vatratepicker.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QVBoxLayout>

namespace vortan::billing {

namespace {

const QString Cash = QStringLiteral("Gotówka");
const QString Transfer = QStringLiteral("Przelew");
const char *const PrintedCodes = "TND"; // "Drukowany", "Nie drukowany", "Duplikat"

QLabel *labelFor(const QString &text, QWidget *field, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setBuddy(field);
    field->setAccessibleName(QString(text).remove(u'&').remove(u':').trimmed());
    return label;
}

} // namespace

InvoiceWindow::InvoiceWindow(store::RecordStore *store, QWidget *parent)
    : QDialog(parent), m_repository(store), m_lineModel(new InvoiceLineModel(this)),
      m_names(StandardNames::fromFolder(ProgramFolder::path()))
{
    setObjectName(QStringLiteral("TFakturaForm"));
    setModal(true);
    resize(900, 640);
    auto *layout = new QVBoxLayout(this);
    buildHeader(layout);
    buildNumbering(layout);
    buildLines(layout);
    buildEditor(layout);

    auto *bottom = new QHBoxLayout;
    bottom->addStretch(1);
    m_print = new QPushButton(QStringLiteral("Drukuj"), this);
    m_print->setAutoDefault(false);
    m_print->hide();
    bottom->addWidget(m_print);
    connect(m_print, &QPushButton::clicked, this, &InvoiceWindow::printInvoice);
    auto *close = new QPushButton(QStringLiteral("Zamknij"), this);
    close->setAutoDefault(false);
    bottom->addWidget(close);
    layout->addLayout(bottom);
    connect(close, &QPushButton::clicked, this, &InvoiceWindow::reject);
}

void InvoiceWindow::buildHeader(QVBoxLayout *layout)
{
    auto *grid = new QGridLayout;
    m_number = new QLineEdit(this);
    m_number->setReadOnly(true);
    m_numberLabel = labelFor(QStringLiteral("Numer Faktury"), m_number, this);
    auto *renumber = new QPushButton(QStringLiteral("Zmień numer/zasady numeracji"), this);
    renumber->setAutoDefault(false);
    m_place = new QLineEdit(this);
    store::limitToColumn(m_place, QStringLiteral("FAKTURY"), QStringLiteral("MIEJSCEWYSTAWIENIA"));
    m_saleDate = new QDateEdit(this);
    m_issueDate = new QDateEdit(this);
    m_issueDate->setReadOnly(true);
    m_dueDate = new QDateEdit(this);
    for (QDateEdit *date : {m_saleDate, m_issueDate, m_dueDate}) {
        date->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
        date->setCalendarPopup(true);
    }
    m_paymentForm = new QComboBox(this);
    m_paymentForm->addItems({Cash, Transfer});
    m_days = new QSpinBox(this);
    m_days->setRange(1, 365);
    m_days->setValue(14);
    m_days->setObjectName(QStringLiteral("LiczbaDni"));
    m_printed = new QComboBox(this);
    m_printed->addItems({QStringLiteral("Drukowany"), QStringLiteral("Nie drukowany"), QStringLiteral("Duplikat")});
    m_paid = new QCheckBox(QStringLiteral("Zapłacono"), this);
    m_buyer = new QLabel(this);
    m_buyer->setAccessibleName(QStringLiteral("Nabywca"));

    grid->addWidget(m_numberLabel, 0, 0);
    grid->addWidget(m_number, 0, 1);
    grid->addWidget(renumber, 0, 2, 1, 2);
    grid->addWidget(labelFor(QStringLiteral("Miejsce Wystawienia"), m_place, this), 1, 0);
    grid->addWidget(m_place, 1, 1);
    grid->addWidget(labelFor(QStringLiteral("Sprzedaży"), m_saleDate, this), 1, 2);
    grid->addWidget(m_saleDate, 1, 3);
    grid->addWidget(labelFor(QStringLiteral("Wystawienia"), m_issueDate, this), 1, 4);
    grid->addWidget(m_issueDate, 1, 5);
    grid->addWidget(labelFor(QStringLiteral("Forma:"), m_paymentForm, this), 2, 0);
    grid->addWidget(m_paymentForm, 2, 1);
    grid->addWidget(labelFor(QStringLiteral("Termin:"), m_dueDate, this), 2, 2);
    grid->addWidget(m_dueDate, 2, 3);
    m_days->setAccessibleName(QStringLiteral("dni"));
    grid->addWidget(m_days, 2, 4);
    m_daysLabel = new QLabel(QStringLiteral("dni"), this);
    m_daysLabel->setBuddy(m_days);
    grid->addWidget(m_daysLabel, 2, 5);
    grid->addWidget(labelFor(QStringLiteral("Status:"), m_printed, this), 3, 0);
    grid->addWidget(m_printed, 3, 1);
    grid->addWidget(m_paid, 3, 2);
    grid->addWidget(new QLabel(QStringLiteral("Nabywca:"), this), 3, 3);
    grid->addWidget(m_buyer, 3, 4, 1, 2);
    layout->addLayout(grid);

    connect(renumber, &QPushButton::clicked, this, &InvoiceWindow::showNumberingPanel);
    connect(m_paymentForm, &QComboBox::activated, this, &InvoiceWindow::choosePaymentForm);
    connect(m_days, &QSpinBox::valueChanged, this, &InvoiceWindow::choosePaymentForm);
}

void InvoiceWindow::buildNumbering(QVBoxLayout *layout)
{
    m_numbering = new QGroupBox(QStringLiteral("Numeracja"), this);
    auto *form = new QFormLayout(m_numbering);
    m_mode = new QComboBox(m_numbering);
    m_mode->addItems({QStringLiteral("Roczny (numer/rok)"), QStringLiteral("Miesięczny (numer/miesiąc/rok)")});
    m_pattern = new QComboBox(m_numbering);
    m_pattern->setEditable(true);
    m_pattern->addItems({QStringLiteral("N/MM/RRRR"), QStringLiteral("RRRR/MM/N"), QStringLiteral("RRRR-N/MM"),
                         QStringLiteral("N/MM-RRRR")});
    m_pattern->lineEdit()->setMaxLength(30);
    m_prefix = new QLineEdit(m_numbering);
    m_prefix->setMaxLength(10);
    m_suffix = new QLineEdit(m_numbering);
    m_suffix->setMaxLength(10);
    m_example = new QLabel(m_numbering);
    m_example->setAccessibleName(QStringLiteral("przykład"));
    form->addRow(labelFor(QStringLiteral("Sposób numerowania"), m_mode, m_numbering), m_mode);
    form->addRow(labelFor(QStringLiteral("Wzorzec numeracji:"), m_pattern, m_numbering), m_pattern);
    form->addRow(labelFor(QStringLiteral("Prefix (PR)"), m_prefix, m_numbering), m_prefix);
    form->addRow(labelFor(QStringLiteral("Suffix (SF)"), m_suffix, m_numbering), m_suffix);
    form->addRow(new QLabel(QStringLiteral("przykład:"), m_numbering), m_example);
    auto *buttons = new QHBoxLayout;
    auto *save = new QPushButton(QStringLiteral("Zapisz"), m_numbering);
    auto *cancel = new QPushButton(QStringLiteral("Anuluj"), m_numbering);
    buttons->addWidget(save);
    buttons->addWidget(cancel);
    form->addRow(buttons);
    m_numbering->hide();
    layout->addWidget(m_numbering);

    connect(m_mode, &QComboBox::activated, this, &InvoiceWindow::chooseNumberingMode);
    connect(m_pattern, &QComboBox::editTextChanged, this, &InvoiceWindow::updateNumberExample);
    connect(m_prefix, &QLineEdit::textChanged, this, &InvoiceWindow::updateNumberExample);
    connect(m_suffix, &QLineEdit::textChanged, this, &InvoiceWindow::updateNumberExample);
    connect(save, &QPushButton::clicked, this, &InvoiceWindow::saveNumbering);
    connect(cancel, &QPushButton::clicked, this, &InvoiceWindow::cancelNumbering);
}

void InvoiceWindow::buildLines(QVBoxLayout *layout)
{
    m_lines = new QTableView(this);
    m_lines->setObjectName(QStringLiteral("PozycjeGrid"));
    m_lines->setAccessibleName(QStringLiteral("Pozycje faktury"));
    m_lines->setModel(m_lineModel);
    m_lines->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_lines->setSelectionMode(QAbstractItemView::SingleSelection);
    m_lines->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_lines->verticalHeader()->hide();
    m_lines->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_lines->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    layout->addWidget(m_lines, 1);

    auto *row = new QHBoxLayout;
    m_lineCount = new QLabel(this);
    row->addWidget(m_lineCount);
    m_addLine = new QPushButton(QStringLiteral("Dopisz"), this);
    m_editLine = new QPushButton(QStringLiteral("Popraw"), this);
    m_deleteLine = new QPushButton(QStringLiteral("Usuń"), this);
    for (QPushButton *button : {m_addLine, m_editLine, m_deleteLine}) {
        button->setAutoDefault(false);
        row->addWidget(button);
    }
    row->addStretch(1);
    m_totalNet = new QLabel(this);
    m_totalVat = new QLabel(this);
    m_totalGross = new QLabel(this);
    row->addWidget(new QLabel(QStringLiteral("wartość Netto"), this));
    row->addWidget(m_totalNet);
    row->addWidget(new QLabel(QStringLiteral("kwota VAT"), this));
    row->addWidget(m_totalVat);
    row->addWidget(new QLabel(QStringLiteral("wartość Brutto"), this));
    row->addWidget(m_totalGross);
    m_totalNet->setAccessibleName(QStringLiteral("wartość Netto"));
    m_totalVat->setAccessibleName(QStringLiteral("kwota VAT"));
    m_totalGross->setAccessibleName(QStringLiteral("wartość Brutto"));
    auto *sum = new QPushButton(QStringLiteral("SUMA"), this);
    sum->setAutoDefault(false);
    row->addWidget(sum);
    layout->addLayout(row);

    connect(m_addLine, &QPushButton::clicked, this, &InvoiceWindow::addLine);
    connect(m_editLine, &QPushButton::clicked, this, &InvoiceWindow::editLine);
    connect(m_deleteLine, &QPushButton::clicked, this, &InvoiceWindow::deleteLine);
    connect(m_lines, &QTableView::doubleClicked, this, &InvoiceWindow::editLine);
    connect(sum, &QPushButton::clicked, this, &InvoiceWindow::recalculateTotals);
}

void InvoiceWindow::buildEditor(QVBoxLayout *layout)
{
    m_editor = new QGroupBox(QStringLiteral("Dopisywanie pozycji"), this);
    auto *grid = new QGridLayout(m_editor);
    m_name = new QComboBox(m_editor);
    m_name->setEditable(true);
    m_name->addItems({StandardNames::DentalServices, StandardNames::Denture});
    m_name->lineEdit()->setMaxLength(250);
    m_pkwiu = new QLineEdit(m_editor);
    store::limitToColumn(m_pkwiu, QStringLiteral("FPOZYCJE"), QStringLiteral("SWW"));
    m_quantity = new QLineEdit(m_editor);
    store::limitToColumn(m_quantity, QStringLiteral("FPOZYCJE"), QStringLiteral("ILOSC"));
    m_unit = new QComboBox(m_editor);
    m_unit->setEditable(true);
    m_unit->addItems({QStringLiteral("szt."), QStringLiteral("kpl.")});
    m_unit->lineEdit()->setMaxLength(5);
    m_rate = new visits::VatRatePicker(m_repository.store(), m_editor);
    m_amount = new QLineEdit(m_editor);
    m_amount->setObjectName(QStringLiteral("KwotaEd"));
    m_kind = new QComboBox(m_editor);
    m_kind->setObjectName(QStringLiteral("RodzajKwoty"));
    m_kind->addItems({QStringLiteral("Ceną Brutto"), QStringLiteral("Ceną Netto"), QStringLiteral("Wartością Brutto"),
                      QStringLiteral("Wartością Netto")});
    m_computed = new QLabel(m_editor);
    m_computed->setAccessibleName(QStringLiteral("Wyliczone kwoty"));
    m_computed->setTextInteractionFlags(Qt::TextSelectableByMouse);

    grid->addWidget(labelFor(QStringLiteral("Towar / Usługa"), m_name, m_editor), 0, 0);
    grid->addWidget(m_name, 0, 1, 1, 3);
    grid->addWidget(labelFor(QStringLiteral("PKWiU"), m_pkwiu, m_editor), 0, 4);
    grid->addWidget(m_pkwiu, 0, 5);
    grid->addWidget(labelFor(QStringLiteral("Ilość"), m_quantity, m_editor), 1, 0);
    grid->addWidget(m_quantity, 1, 1);
    grid->addWidget(labelFor(QStringLiteral("j.m."), m_unit, m_editor), 1, 2);
    grid->addWidget(m_unit, 1, 3);
    grid->addWidget(m_rate, 1, 4, 1, 2); // with its own caption "VAT (%)"
    grid->addWidget(labelFor(QStringLiteral("kwota należności"), m_amount, m_editor), 2, 0);
    grid->addWidget(m_amount, 2, 1);
    grid->addWidget(labelFor(QStringLiteral("podana kwota jest:"), m_kind, m_editor), 2, 2);
    grid->addWidget(m_kind, 2, 3);
    grid->addWidget(m_computed, 3, 0, 1, 6);
    m_saveLine = new QPushButton(QStringLiteral("Zapisz"), m_editor);
    auto *cancel = new QPushButton(QStringLiteral("Anuluj"), m_editor);
    grid->addWidget(m_saveLine, 4, 4);
    grid->addWidget(cancel, 4, 5);
    m_editor->hide();
    layout->addWidget(m_editor);

    for (QWidget *field : {static_cast<QWidget *>(m_name), static_cast<QWidget *>(m_pkwiu),
                           static_cast<QWidget *>(m_quantity), static_cast<QWidget *>(m_unit),
                           static_cast<QWidget *>(m_amount),
                           static_cast<QWidget *>(m_kind)})
        field->installEventFilter(this);
    connect(m_name, &QComboBox::currentTextChanged, this, [this](const QString &name) {
        if (const QString code = m_names.codeFor(name); !code.isEmpty())
            m_pkwiu->setText(code);
    });
    connect(m_quantity, &QLineEdit::textChanged, this, &InvoiceWindow::recomputeLine);
    connect(m_amount, &QLineEdit::textChanged, this, &InvoiceWindow::recomputeLine);
    connect(m_kind, &QComboBox::currentIndexChanged, this, &InvoiceWindow::recomputeLine);
    connect(m_rate, &visits::VatRatePicker::rateChanged, this, &InvoiceWindow::recomputeLine);
    connect(m_rate, &visits::VatRatePicker::rateConfirmed, this, [this] { m_amount->setFocus(); });
    connect(m_saveLine, &QPushButton::clicked, this, &InvoiceWindow::saveLine);
    connect(cancel, &QPushButton::clicked, this, &InvoiceWindow::cancelLine);
}

bool InvoiceWindow::eventFilter(QObject *watched, QEvent *event)
{
    // Enter moves on to the next field; Enter in the kind box goes to Zapisz.
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (watched == m_kind)
                m_saveLine->setFocus();
            else
                focusNextChild();
            return true;
        }
        if (key == Qt::Key_Escape && m_editor->isVisible()) {
            cancelLine();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

bool InvoiceWindow::openInvoice(int id, bool isNew, const QList<int> &capturedCostLines)
{
    QString error;
    std::optional<Invoice> invoice;
    QList<InvoiceLine> lines;
    {
        // One look at the invoice and its lines.
        store::ReadTransaction read(m_repository.store()->database());
        invoice = m_repository.load(id, &error);
        if (invoice)
            lines = m_repository.lines(id, &error);
    }
    if (!invoice || !error.isEmpty()) {
        Messages::error(error, this);
        return false;
    }
    m_invoice = *invoice;
    m_isNew = isNew;
    m_captured = capturedCostLines;
    m_editor->hide();
    m_numbering->hide();
    showHeader();
    showLines(lines, 0);
    return true;
}

void InvoiceWindow::showTitle()
{
    const QString number = m_invoice.number.trimmed().isEmpty() ? QStringLiteral("* BRAK NUMERU *") : m_invoice.number;
    setWindowTitle((m_invoice.isVatInvoice() ? QStringLiteral("Faktura: ") : QStringLiteral("Rachunek: ")) + number);
}

void InvoiceWindow::showHeader()
{
    m_numberLabel->setText(m_invoice.isVatInvoice() ? QStringLiteral("Numer Faktury") : QStringLiteral("Numer Rachunku"));
    m_number->setText(m_invoice.number);
    m_place->setText(m_invoice.place);
    m_saleDate->setDate(m_invoice.saleDate);
    m_issueDate->setDate(m_invoice.issueDate);
    const bool transfer = m_invoice.paymentForm.startsWith(u'P', Qt::CaseInsensitive);
    m_paymentForm->setCurrentIndex(transfer ? 1 : 0);
    m_dueDate->setDate(m_invoice.dueDate.isValid() ? m_invoice.dueDate : m_invoice.issueDate);
    m_days->setVisible(transfer);
    m_daysLabel->setVisible(transfer);
    const int printed = QByteArray(PrintedCodes).indexOf(m_invoice.printed.toLatin1());
    m_printed->setCurrentIndex(printed < 0 ? 1 : printed);
    m_paid->setChecked(m_invoice.paid == QLatin1String("T"));
    m_buyer->setText(m_invoice.buyer);
    showTotals(m_invoice.net, m_invoice.vat, m_invoice.gross);
    showTitle();
}

Invoice InvoiceWindow::headerFromFields() const
{
    Invoice invoice = m_invoice;
    invoice.place = m_place->text();
    invoice.saleDate = m_saleDate->date();
    // A form stored in the old short way stays as it was until the form is changed.
    const bool storedTransfer = m_invoice.paymentForm.startsWith(u'P', Qt::CaseInsensitive);
    if (storedTransfer != (m_paymentForm->currentIndex() == 1))
        invoice.paymentForm = m_paymentForm->currentText();
    invoice.dueDate = m_dueDate->date();
    invoice.printed = QString(QChar::fromLatin1(PrintedCodes[std::max(m_printed->currentIndex(), 0)]));
    invoice.paid = m_paid->isChecked() ? QStringLiteral("T") : QStringLiteral("F");
    return invoice;
}

bool InvoiceWindow::headerChanged() const
{
    const Invoice fields = headerFromFields();
    return fields.place != m_invoice.place || fields.saleDate != m_invoice.saleDate
           || fields.paymentForm != m_invoice.paymentForm || fields.dueDate != m_invoice.dueDate
           || fields.printed != m_invoice.printed || fields.paid != m_invoice.paid;
}

void InvoiceWindow::choosePaymentForm()
{
    const bool transfer = m_paymentForm->currentIndex() == 1;
    m_days->setVisible(transfer);
    m_daysLabel->setVisible(transfer);
    m_dueDate->setDate(transfer ? QDate::currentDate().addDays(m_days->value()) : QDate::currentDate());
}

void InvoiceWindow::reloadLines(int keepLine)
{
    QString error;
    const QList<InvoiceLine> lines = m_repository.lines(m_invoice.id, &error);
    if (!error.isEmpty())
        Messages::error(error, this);
    showLines(lines, keepLine);
}

void InvoiceWindow::showLines(const QList<InvoiceLine> &lines, int keepLine)
{
    m_lineModel->setLines(lines);
    m_lineCount->setText(QStringLiteral("Pozycji: %1").arg(lines.size()));
    const int row = keepLine ? m_lineModel->rowOf(keepLine) : (lines.isEmpty() ? -1 : 0);
    if (row >= 0)
        m_lines->selectRow(row);
    m_editLine->setEnabled(!lines.isEmpty());
    m_deleteLine->setEnabled(!lines.isEmpty());
}

void InvoiceWindow::showTotals(Money net, Money vat, Money gross)
{
    m_totalNet->setText(moneyText(net));
    m_totalVat->setText(moneyText(vat));
    m_totalGross->setText(moneyText(gross));
}

QString InvoiceWindow::totalsText() const
{
    return m_totalNet->text() + QLatin1Char('|') + m_totalVat->text() + QLatin1Char('|') + m_totalGross->text();
}

int InvoiceWindow::currentLineRow() const
{
    const QModelIndex current = m_lines->currentIndex();
    return current.isValid() ? current.row() : -1;
}

AmountKind InvoiceWindow::chosenKind() const
{
    return m_kind->currentIndex() < 0 ? AmountKind::None : AmountKind(m_kind->currentIndex());
}

void InvoiceWindow::addLine()
{
    const int row = currentLineRow();
    const Money grossPrice = row >= 0 ? m_lineModel->lines().at(row).grossPrice : Money();
    m_editing = InvoiceLine();
    m_editing.invoice = m_invoice.id;
    m_rate->reloadRates();
    m_editor->setTitle(QStringLiteral("Dopisywanie pozycji"));
    m_name->setCurrentText(QString());
    m_pkwiu->clear();
    m_quantity->setText(QStringLiteral("1"));
    m_unit->setCurrentText(QStringLiteral("szt."));
    const std::optional<QVariantMap> cfg = config::CfgStore(m_repository.store()).read();
    m_rate->setRate(cfg ? cfg->value(QStringLiteral("FAKTURAVATPREFERENCE")).toString().trimmed() : QString());
    m_kind->setCurrentIndex(int(AmountKind::GrossPrice));
    m_amount->setText(moneyText(grossPrice));
    m_editor->show();
    m_name->setFocus();
    recomputeLine();
}

void InvoiceWindow::editLine()
{
    const int row = currentLineRow();
    if (row < 0 || m_numbering->isVisible())
        return;
    m_editing = m_lineModel->lines().at(row);
    m_rate->reloadRates();
    m_editor->setTitle(QStringLiteral("Poprawianie pozycji"));
    m_name->setCurrentText(m_editing.name);
    m_pkwiu->setText(m_editing.pkwiu);
    m_quantity->setText(m_editing.quantity);
    m_unit->setCurrentText(m_editing.unit);
    m_rate->setRate(m_editing.rate);
    const AmountKind kind = Lines::kindOf(m_editing.status, int(m_lineModel->lines().size()));
    m_kind->setCurrentIndex(int(kind));
    m_amount->setText(moneyText(Lines::amountOf(m_editing, kind)));
    m_editor->show();
    m_name->setFocus();
    recomputeLine();
}

void InvoiceWindow::recomputeLine()
{
    if (!m_editor->isVisible())
        return;
    const std::optional<Money> amount = Money::parse(m_amount->text());
    QString error;
    const auto values = Lines::compute(chosenKind(), amount.value_or(Money()), m_quantity->text(),
                                       m_rate->rate(), &error);
    if (!values) {
        m_computed->setText(error);
        return;
    }
    m_computed->setText(QStringLiteral("Cena Netto: %1   Cena Brutto: %2   Wartość Netto: %3   Kwota VAT: %4   "
                                       "Wartość Brutto: %5")
                            .arg(moneyText(values->netPrice), moneyText(values->grossPrice),
                                 moneyText(values->netValue), moneyText(values->vat), moneyText(values->grossValue)));
}

void InvoiceWindow::saveLine()
{
    const QString amountText = m_amount->text().trimmed();
    const std::optional<Money> amount = amountText.isEmpty() ? std::optional(Money()) : Money::parse(amountText);
    if (!amount) {
        Messages::error(QStringLiteral("Niepoprawna kwota: ") + amountText, this);
        m_amount->setFocus();
        return;
    }
    QString error;
    const auto values = Lines::compute(chosenKind(), *amount, m_quantity->text(), m_rate->rate(), &error);
    if (!values) {
        Messages::error(error, this);
        m_quantity->setFocus();
        return;
    }
    InvoiceLine line = m_editing;
    line.name = m_name->currentText();
    line.pkwiu = m_pkwiu->text();
    line.quantity = m_quantity->text().trimmed();
    line.unit = m_unit->currentText();
    line.rate = m_rate->rate();
    line.status = Lines::statusOf(chosenKind());
    Lines::apply(line, *values);
    const std::optional<InvoiceWritten> written = m_repository.saveLine(line, &error);
    if (!written) {
        Messages::error(error, this);
        return;
    }
    m_invoice.net = written->net;
    m_invoice.vat = written->vat;
    m_invoice.gross = written->gross;
    m_invoice.stamp = written->stamp;
    m_editor->hide();
    reloadLines(line.id);
    showTotals(written->net, written->vat, written->gross);
    emit invoiceChanged(m_invoice.id);
}

void InvoiceWindow::cancelLine()
{
    m_editor->hide();
    m_lines->setFocus();
}

void InvoiceWindow::deleteLine()
{
    const int row = currentLineRow();
    if (row < 0)
        return;
    if (!config::SettingsSnapshot::current().deleteWithoutAsking
        && !Messages::confirm(QStringLiteral("Czy chcesz usunąć ten zapis ?"), this))
        return;
    QString error;
    const std::optional<InvoiceWritten> written =
        m_repository.removeLine(m_lineModel->lines().at(row).id, m_invoice.id, &error);
    if (!written) {
        Messages::error(error, this);
        return;
    }
    m_invoice.net = written->net;
    m_invoice.vat = written->vat;
    m_invoice.gross = written->gross;
    m_invoice.stamp = written->stamp;
    reloadLines(0);
    showTotals(written->net, written->vat, written->gross);
    emit invoiceChanged(m_invoice.id);
}

void InvoiceWindow::recalculateTotals()
{
    QString error;
    const std::optional<InvoiceWritten> written = m_repository.recalculate(m_invoice.id, &error);
    if (!written) {
        Messages::error(error, this);
        return;
    }
    m_invoice.net = written->net;
    m_invoice.vat = written->vat;
    m_invoice.gross = written->gross;
    m_invoice.stamp = written->stamp;
    showTotals(written->net, written->vat, written->gross);
    emit invoiceChanged(m_invoice.id);
}

void InvoiceWindow::showNumberingPanel()
{
    QString error;
    const std::optional<NumberingSettings> settings = m_repository.numberingSettings(&error);
    if (!settings) {
        Messages::error(error, this);
        return;
    }
    m_mode->setCurrentIndex(Numbering::modeOf(settings->mode) == u'M' ? 1 : 0);
    m_pattern->setCurrentText(Numbering::patternOf(settings->mask));
    m_prefix->setText(settings->prefix);
    m_suffix->setText(settings->suffix);
    m_numbering->show();
    updateNumberExample();
    m_mode->setFocus();
}

void InvoiceWindow::chooseNumberingMode()
{
    m_pattern->setCurrentText(m_mode->currentIndex() == 1 ? QStringLiteral("N/MM/RRRR") : QStringLiteral("N/RRRR"));
    updateNumberExample();
}

void InvoiceWindow::updateNumberExample()
{
    const NumberingSettings settings{QString(m_mode->currentIndex() == 1 ? u'M' : u'R'), m_pattern->currentText(),
                                     m_prefix->text(), m_suffix->text()};
    m_example->setText(InvoiceRepository::numberFor(m_invoice, settings, true));
}

void InvoiceWindow::saveNumbering()
{
    const NumberingSettings settings{QString(m_mode->currentIndex() == 1 ? u'M' : u'R'), m_pattern->currentText(),
                                     m_prefix->text(), m_suffix->text()};
    Invoice invoice = m_invoice;
    const store::WriteResult written = m_repository.renumber(invoice, settings);
    if (!written.ok()) {
        Messages::error(written.message, this);
        return;
    }
    m_invoice.number = invoice.number;
    m_invoice.numberMode = invoice.numberMode;
    m_invoice.codeNumber = invoice.codeNumber;
    m_invoice.stamp = invoice.stamp;
    m_number->setText(m_invoice.number);
    m_numbering->hide();
    showTitle();
    emit invoiceChanged(m_invoice.id);
}

void InvoiceWindow::cancelNumbering()
{
    // Only the numbering fields go back; the invoice itself is untouched.
    m_numbering->hide();
}

bool InvoiceWindow::mayClose()
{
    if (m_editor->isVisible())
        m_editor->hide();
    if (!m_isNew && !headerChanged())
        return true;
    const Messages::Answer answer = Messages::ask(Messages::Kind::Confirmation, QStringLiteral("Czy zapisać zmiany ?"),
                                                  Messages::Buttons::YesNoCancel, this);
    if (answer == Messages::Answer::Cancel)
        return false;
    if (answer == Messages::Answer::Yes) {
        Invoice invoice = headerFromFields();
        const store::WriteResult written = m_repository.save(invoice);
        if (!written.ok()) {
            Messages::error(written.message, this);
            return false;
        }
        m_invoice = invoice;
        m_isNew = false;
        emit invoiceChanged(m_invoice.id);
        return true;
    }
    if (m_isNew) {
        QString error;
        if (!m_repository.abandon(m_invoice.id, m_captured, &error)) {
            Messages::error(error, this);
            return false;
        }
        m_isNew = false;
        emit invoiceChanged(0);
    }
    return true;
}

void InvoiceWindow::setPrintAvailable(bool available)
{
    m_print->setVisible(available);
}

void InvoiceWindow::printInvoice()
{
    if (m_editor->isVisible()) {
        saveLine();
        if (m_editor->isVisible()) // the line was refused; its message has been shown
            return;
    }
    // The printout is read from the database: what is on screen goes there first. A new invoice
    // that has been printed is kept.
    if (m_isNew || headerChanged()) {
        Invoice invoice = headerFromFields();
        const store::WriteResult written = m_repository.save(invoice);
        if (!written.ok()) {
            Messages::error(written.message, this);
            return;
        }
        m_invoice = invoice;
        m_isNew = false;
        emit invoiceChanged(m_invoice.id);
    }
    emit printRequested(m_invoice.id);
    // Printing marks the invoice: take its new state (and stamp) so a later save does not clash.
    QString error;
    if (const std::optional<Invoice> reread = m_repository.load(m_invoice.id, &error)) {
        m_invoice = *reread;
        showHeader();
    } else {
        Messages::error(error, this);
    }
}

void InvoiceWindow::reject()
{
    if (mayClose())
        QDialog::reject();
}

void InvoiceWindow::closeEvent(QCloseEvent *event)
{
    // The title bar's close goes the same way as Zamknij.
    event->ignore();
    reject();
}

} // namespace vortan::billing
