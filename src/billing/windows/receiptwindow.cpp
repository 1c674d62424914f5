#include "receiptwindow.h"

#include "receiptmodels.h"

#include "billing/fiscal/receipt.h"
#include "billing/fiscal/serialports.h"
#include "billing/fiscal/thermalprinter.h"
#include "core/programfolder.h"
#include "core/widgets/busycursor.h"
#include "core/widgets/formfields.h"
#include "core/widgets/messages.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

namespace vortan::billing {

namespace {

QComboBox *addLabelledBox(QFormLayout *form, const QString &label, QWidget *parent)
{
    auto *box = new QComboBox(parent);
    auto *caption = new QLabel(label, parent);
    caption->setBuddy(box);
    QString name = label;
    if (name.endsWith(u':'))
        name.chop(1);
    box->setAccessibleName(name);
    form->addRow(caption, box);
    return box;
}

QString codeText(int code)
{
    return code == 0 ? QStringLiteral("OK") : QString::number(code);
}

} // namespace

ReceiptWindow::ReceiptWindow(store::RecordStore *store, FiscalPrinter *printer, QWidget *parent)
    : QDialog(parent), m_repository(store), m_printer(printer ? printer : new ThermalPrinter(this)),
      m_job(new ReceiptJob(store, m_printer, this)), m_lineModel(new ReceiptLinesModel(this)),
      m_rateModel(new RateListModel(this))
{
    setObjectName(QStringLiteral("TParagonForm"));
    setWindowTitle(QStringLiteral("Paragon fiskalny - POSNET Thermal"));
    auto *layout = new QVBoxLayout(this);
    m_pages = new QTabWidget(this);
    layout->addWidget(m_pages, 1);

    // Receipt page.
    auto *receipt = new QWidget(m_pages);
    auto *receiptLayout = new QVBoxLayout(receipt);
    auto *head = new QFormLayout;
    m_number = addLabelledField(head, QStringLiteral("Numer paragonu:"), receipt);
    m_number->setReadOnly(true);
    receiptLayout->addLayout(head);
    m_lineView = new QTableView(receipt);
    m_lineView->setModel(m_lineModel);
    m_lineView->setAccessibleName(QStringLiteral("Pozycje paragonu"));
    m_lineView->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_lineView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_lineView->verticalHeader()->hide();
    m_lineView->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_lineView->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    receiptLayout->addWidget(m_lineView, 1);
    auto *amounts = new QFormLayout;
    m_total = addLabelledField(amounts, QStringLiteral("RAZEM"), receipt);
    m_total->setReadOnly(true);
    m_paid = addLabelledField(amounts, QStringLiteral("Wpłata"), receipt);
    m_till = addLabelledField(amounts, QStringLiteral("Kasa"), receipt, 3);
    for (QLineEdit *field : {m_total, m_paid, m_till})
        field->setMaximumWidth(160);
    receiptLayout->addLayout(amounts);
    m_pages->addTab(receipt, QStringLiteral("Druk paragonu"));

    // Settings page.
    auto *settings = new QWidget(m_pages);
    auto *settingsLayout = new QVBoxLayout(settings);
    auto *link = new QFormLayout;
    m_port = addLabelledBox(link, QStringLiteral("Port komunikacji"), settings);
    m_port->setEditable(true);
    m_port->setInsertPolicy(QComboBox::NoInsert);
    m_port->addItems(SerialPorts::offered());
    m_port->setToolTip(QStringLiteral("COM1 ... COM4 albo ścieżka urządzenia, np. /dev/ttyUSB0"));
    m_speed = addLabelledBox(link, QStringLiteral("Prędkość komunikacji:"), settings);
    m_speed->addItems(FiscalSettings::speeds());
    settingsLayout->addLayout(link);

    auto *display = new QGroupBox(QStringLiteral("Wyślij na wyświetlacz LCD drukarki"), settings);
    auto *displayLayout = new QHBoxLayout(display);
    auto *displayLines = new QFormLayout;
    m_display1 = addLabelledField(displayLines, QStringLiteral("Linia 1:"), display, 20);
    m_display2 = addLabelledField(displayLines, QStringLiteral("Linia 2:"), display, 20);
    displayLayout->addLayout(displayLines, 1);
    m_send = commandButton(QStringLiteral("Wyślij"), QString(), display);
    displayLayout->addWidget(m_send, 0, Qt::AlignBottom);
    settingsLayout->addWidget(display);

    auto *rates = new QGroupBox(QStringLiteral("Zdefiniowane stawki podatków w drukarce"), settings);
    auto *ratesLayout = new QHBoxLayout(rates);
    auto *rateList = new QVBoxLayout;
    m_rateView = new QTableView(rates);
    m_rateView->setModel(m_rateModel);
    m_rateView->setAccessibleName(QStringLiteral("Stawki podatków w drukarce"));
    m_rateView->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_rateView->setSelectionMode(QAbstractItemView::SingleSelection);
    m_rateView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_rateView->verticalHeader()->hide();
    m_rateView->horizontalHeader()->setStretchLastSection(true);
    m_rateView->verticalHeader()->setDefaultSectionSize(m_rateView->fontMetrics().height() + 4);
    // All seven letters at once, without scrolling.
    m_rateView->setMinimumHeight(m_rateView->horizontalHeader()->sizeHint().height()
                                 + RateLetters::Count * m_rateView->verticalHeader()->defaultSectionSize()
                                 + 2 * m_rateView->frameWidth() + 2);
    rateList->addWidget(m_rateView, 1);
    auto *exempt = new QLabel(QStringLiteral("Z   ZW"), rates);
    exempt->setToolTip(QStringLiteral("Stawka ZWolniona"));
    rateList->addWidget(exempt);
    ratesLayout->addLayout(rateList, 1);
    auto *rateButtons = new QVBoxLayout;
    auto *rateForm = new QFormLayout;
    m_rateBox = addLabelledField(rateForm, QStringLiteral("Stawka:"), rates, 2);
    rateButtons->addLayout(rateForm);
    m_addRate = commandButton(QStringLiteral("Dopisz stawkę"), QString(), rates);
    m_saveRates = commandButton(QStringLiteral("Zapisz stawki"), QString(), rates);
    m_removeRate = commandButton(QStringLiteral("Usuń stawkę"), QString(), rates);
    for (QPushButton *button : {m_addRate, m_saveRates, m_removeRate})
        rateButtons->addWidget(button);
    rateButtons->addStretch(1);
    ratesLayout->addLayout(rateButtons);
    settingsLayout->addWidget(rates, 1);
    m_pages->addTab(settings, QStringLiteral("Ustawienia"));

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_print = commandButton(QStringLiteral("Drukuj"), QStringLiteral("Wyślij paragon na drukarkę fiskalną"), this);
    m_cancel = commandButton(QStringLiteral("Anuluj"), QString(), this);
    buttons->addWidget(m_print);
    buttons->addWidget(m_cancel);
    layout->addLayout(buttons);

    auto *bar = new QStatusBar(this);
    bar->setSizeGripEnabled(false);
    m_progress = new QLabel(bar);
    m_progress->setAccessibleName(QStringLiteral("Postęp"));
    m_status = new QLabel(bar);
    m_status->setAccessibleName(QStringLiteral("Status drukarki"));
    m_status->setMinimumWidth(60);
    bar->addWidget(m_progress, 1);
    bar->addPermanentWidget(m_status);
    layout->addWidget(bar);

    connect(m_print, &QPushButton::clicked, this, &ReceiptWindow::printReceipt);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_send, &QPushButton::clicked, this, &ReceiptWindow::sendToDisplay);
    connect(m_addRate, &QPushButton::clicked, this, &ReceiptWindow::addRate);
    connect(m_saveRates, &QPushButton::clicked, this, &ReceiptWindow::saveRates);
    connect(m_removeRate, &QPushButton::clicked, this, &ReceiptWindow::removeRate);
    connect(m_rateBox, &QLineEdit::textEdited, this, [this](const QString &text) {
        m_rateBox->setText(text.toUpper());
        updateButtons();
    });
    connect(m_till, &QLineEdit::textEdited, this, [this](const QString &text) { m_till->setText(text.toUpper()); });
    connect(m_rateView->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &ReceiptWindow::updateButtons);
    connect(m_port, &QComboBox::activated, this, &ReceiptWindow::changePort);
    connect(m_port->lineEdit(), &QLineEdit::editingFinished, this, &ReceiptWindow::changePort);
    connect(m_speed, &QComboBox::activated, this, &ReceiptWindow::changeSpeed);
    connect(m_printer, &FiscalPrinter::replied, this, &ReceiptWindow::showReply);
    connect(m_job, &ReceiptJob::progress, m_progress, &QLabel::setText);
    connect(m_job, &ReceiptJob::callAnswered, this, &ReceiptWindow::showCode);
    connect(m_job, &ReceiptJob::finished, this, &ReceiptWindow::finishReceipt);

    resize(640, 480);
    updateButtons();
}

ReceiptWindow::~ReceiptWindow() = default;

ReceiptWindow *ReceiptWindow::openFor(store::RecordStore *store, int invoice, QWidget *parent)
{
    auto *window = new ReceiptWindow(store, nullptr, parent);
    window->setAttribute(Qt::WA_DeleteOnClose);
    if (!window->openInvoice(invoice)) {
        delete window;
        return nullptr;
    }
    window->open();
    return window;
}

bool ReceiptWindow::openInvoice(int invoice)
{
    m_progress->clear();
    m_status->clear();
    m_till->setText(QStringLiteral("CD4"));
    QString error;
    const std::optional<Invoice> loaded = m_repository.load(invoice, &error);
    if (loaded)
        m_lines = m_repository.lines(invoice, &error);
    if (!loaded || !error.isEmpty()) {
        Messages::error(error, this);
        return false;
    }
    m_invoice = *loaded;

    const FiscalSettings settings = FiscalSettings::read(ProgramFolder::path());
    m_rates = settings.rates;
    m_ratesChanged = false;
    m_rateModel->setRates(m_rates);
    m_pages->setCurrentIndex(settings.fileExists ? 0 : 1);
    m_port->setCurrentIndex(-1);
    m_port->setEditText(settings.port);
    m_speed->setCurrentIndex(settings.speedIndex);

    m_number->setText(m_invoice.number);
    showLines();
    m_paid->setText(m_total->text());
    // Opened once the window is up, so it shows while the port is being opened.
    QTimer::singleShot(0, this, &ReceiptWindow::openPort);
    updateButtons();
    return true;
}

void ReceiptWindow::showLines()
{
    m_lineModel->setLines(m_lines, m_rates);
    QString problem;
    const std::optional<Receipt> receipt = Receipt::of(m_invoice, m_lines, m_rates, &problem);
    m_total->setText(receipt ? moneyText(receipt->total) : QString());
}

bool ReceiptWindow::isOnSettingsPage() const
{
    return m_pages->currentIndex() == 1;
}

QString ReceiptWindow::progressText() const
{
    return m_progress->text();
}

QString ReceiptWindow::statusText() const
{
    return m_status->text();
}

bool ReceiptWindow::isPrinting() const
{
    return m_job->isRunning();
}

void ReceiptWindow::openPort()
{
    const QString port = m_port->currentText().trimmed();
    if (port.isEmpty() || isPrinting())
        return;
    m_triedPort = port;
    m_progress->setText(QStringLiteral("Otwieram port ") + port + QStringLiteral(" ..."));
    m_progress->setToolTip(QString());
    QString error;
    if (!m_printer->open(port, FiscalSettings::baudOf(m_speed->currentIndex()), &error)) {
        m_openPort.clear();
        const QString text = QStringLiteral("Błąd otwarcia portu: ") + port;
        m_progress->setText(text + QStringLiteral(" ..."));
        m_progress->setToolTip(error);
        updateButtons();
        Messages::error(text, this);
        return;
    }
    m_openPort = port;
    showCode(0);
    m_progress->setText(QStringLiteral("Otwarty port: ") + port);
    m_printer->requestStatusText();
    updateButtons();
}

void ReceiptWindow::changePort()
{
    // Return in the box both finishes the edit and chooses the text: one try per port.
    const QString port = m_port->currentText().trimmed();
    if (port == m_triedPort || isPrinting())
        return;
    m_printer->close();
    m_openPort.clear();
    updateButtons();
    openPort();
}

void ReceiptWindow::changeSpeed()
{
    if (!m_openPort.isEmpty() && !isPrinting()) {
        QString error;
        m_printer->open(m_openPort, FiscalSettings::baudOf(m_speed->currentIndex()), &error);
    }
}

void ReceiptWindow::showCode(int code)
{
    m_status->setText(codeText(code));
}

void ReceiptWindow::showReply(const FiscalReply &reply)
{
    if (reply.call == FiscalCall::StatusText) {
        showCode(reply.code);
        m_progress->setText(reply.ok() ? reply.text : FiscalPrinter::messageFor(reply.code));
    } else if (reply.call == FiscalCall::Display) {
        showCode(reply.code);
        if (!reply.ok())
            Messages::error(FiscalPrinter::messageFor(reply.code), this);
    }
}

void ReceiptWindow::sendToDisplay()
{
    if (m_printer->isOpen())
        m_printer->showOnDisplay(m_display1->text(), m_display2->text());
}

void ReceiptWindow::printReceipt()
{
    if (isPrinting() || !m_printer->isOpen())
        return;
    QString problem;
    const std::optional<Receipt> receipt = Receipt::of(m_invoice, m_lines, m_rates, &problem);
    if (!receipt) {
        Messages::error(problem, this);
        return;
    }
    const std::optional<Money> typed = Money::parse(m_paid->text());
    if (!typed || typed->raw() < 0) {
        Messages::error(QStringLiteral("Niepoprawna kwota wpłaty."), this);
        return;
    }
    const Money paid = ReceiptAmounts::rounded(*typed, 2);
    if (paid < receipt->total) {
        Messages::error(QStringLiteral("Wpłata nie może być mniejsza od kwoty RAZEM."), this);
        return;
    }
    // Read again: another workstation may have printed a receipt for it meanwhile.
    QString error;
    const std::optional<Invoice> fresh = m_repository.load(m_invoice.id, &error);
    if (!fresh) {
        Messages::error(error, this);
        return;
    }
    if (fresh->fiscal == QLatin1String("T")
        && !Messages::confirm(QStringLiteral("Dla tej faktury wydrukowano już paragon fiskalny.\n"
                                             "Urząd skarbowy policzy oba paragony.\n"
                                             "Czy na pewno wydrukować kolejny paragon?"),
                              this))
        return;
    m_job->start(*receipt, m_till->text().trimmed().toUpper(), paid, fresh->stamp);
    setPrinting(true);
}

void ReceiptWindow::finishReceipt(const ReceiptJob::Outcome &outcome)
{
    setPrinting(false);
    if (outcome.printed) {
        m_status->setText(QStringLiteral("OK"));
        if (!outcome.marked)
            Messages::error(outcome.message, this);
        else
            emit invoiceFiscalised(m_invoice.id);
        accept();
        return;
    }
    Messages::error(outcome.message, this);
    if (!outcome.cancelled)
        Messages::error(QStringLiteral("Nie udało się anulować paragonu na drukarce: ")
                            + FiscalPrinter::messageFor(outcome.cancelCode),
                        this);
}

void ReceiptWindow::setPrinting(bool printing)
{
    if (printing)
        m_busy = std::make_unique<BusyCursor>();
    else
        m_busy.reset();
    m_pages->widget(1)->setEnabled(!printing);
    m_paid->setReadOnly(printing);
    m_till->setReadOnly(printing);
    updateButtons();
}

void ReceiptWindow::addRate()
{
    if (m_rateBox->text().trimmed().isEmpty())
        return;
    if (!m_rates.add(m_rateBox->text())) {
        Messages::warning(QStringLiteral("Każda litera ma już stawkę - usuń najpierw jedną z nich."), this);
        return;
    }
    m_rateBox->clear();
    m_ratesChanged = true;
    m_rateModel->setRates(m_rates);
    showLines();
    updateButtons();
}

void ReceiptWindow::removeRate()
{
    const int row = m_rateView->currentIndex().row();
    if (row < 0 || m_rates.rates().value(row).isEmpty())
        return;
    if (!Messages::confirm(QStringLiteral("Czy usunąć wybaną stawke VAT ?"), this))
        return;
    m_rates.clear(row);
    m_ratesChanged = true;
    m_rateModel->setRates(m_rates);
    m_rateView->setCurrentIndex(m_rateModel->index(row, 1));
    showLines();
    updateButtons();
}

void ReceiptWindow::saveRates()
{
    QString error;
    if (!FiscalSettings::writeRates(ProgramFolder::path(), m_rates, &error)) {
        Messages::error(error, this);
        return;
    }
    m_ratesChanged = false;
    updateButtons();
}

void ReceiptWindow::updateButtons()
{
    const bool printing = isPrinting();
    m_print->setEnabled(!printing && m_printer->isOpen() && !m_lines.isEmpty());
    m_cancel->setEnabled(!printing);
    m_send->setEnabled(!printing && m_printer->isOpen());
    m_addRate->setEnabled(!m_rateBox->text().trimmed().isEmpty());
    m_saveRates->setEnabled(m_ratesChanged);
    const int row = m_rateView->currentIndex().row();
    m_removeRate->setEnabled(row >= 0 && !m_rates.rates().value(row).isEmpty());
}

void ReceiptWindow::done(int result)
{
    // A receipt half sent must be finished or cancelled by its own answers first.
    if (isPrinting())
        return;
    const QString port = m_port->currentText().trimmed();
    if (m_printer->isOpen()) {
        m_progress->setText(QStringLiteral("Zamykam port: ") + m_openPort + QStringLiteral(" ..."));
        m_printer->close();
        m_progress->setText(QStringLiteral("Zamnkięty port: ") + m_openPort);
        m_openPort.clear();
    }
    m_triedPort.clear();
    // Without a port there is nothing worth a file: its presence offers fiscal registration.
    if (!port.isEmpty()) {
        QString error;
        if (!FiscalSettings::writePort(ProgramFolder::path(), port, m_speed->currentIndex(), &error))
            Messages::error(error, this);
    }
    QDialog::done(result);
}

} // namespace vortan::billing
