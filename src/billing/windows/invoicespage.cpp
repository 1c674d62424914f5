#include "invoicespage.h"

#include "invoiceformquestion.h"
#include "invoicemodels.h"
#include "invoicewindow.h"

#include "billing/invoicefromvisits.h"
#include "config/cfgstore.h"
#include "config/settingssnapshot.h"
#include "core/programfolder.h"
#include "core/widgets/busycursor.h"
#include "core/widgets/formfields.h"
#include "core/widgets/messages.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace vortan::billing {

InvoicesPage::InvoicesPage(store::RecordStore *store, QWidget *parent)
    : QWidget(parent), m_repository(store), m_model(new InvoiceListModel(this))
{
    setObjectName(QStringLiteral("FakturyPage"));
    auto *layout = new QVBoxLayout(this);

    auto *top = new QHBoxLayout;
    m_patients = new QComboBox(this);
    m_patients->setObjectName(QStringLiteral("PacjenciBox"));
    m_patients->addItems({QStringLiteral("Wybranego Pacjenta"), QStringLiteral("Wszystkich Pacjentów")});
    m_patients->setAccessibleName(QStringLiteral("Faktury pacjenta"));
    top->addWidget(m_patients);
    m_search = new QLineEdit(this);
    m_search->setObjectName(QStringLiteral("NrSearchEd"));
    auto *searchLabel = new QLabel(QStringLiteral("Szukaj numeru:"), this);
    searchLabel->setBuddy(m_search);
    m_search->setAccessibleName(QStringLiteral("Szukaj numeru"));
    top->addWidget(searchLabel);
    top->addWidget(m_search);
    m_filter = new QCheckBox(QStringLiteral("Filtruj"), this);
    m_filter->setToolTip(QStringLiteral("Włącz filtrowanie"));
    top->addWidget(m_filter);
    m_paid = new QComboBox(this);
    m_paid->addItems({QStringLiteral("(wszystkie)"), QStringLiteral("Zapłacone"), QStringLiteral("Nie zapłacone")});
    m_paid->setAccessibleName(QStringLiteral("Zapłacone"));
    m_printed = new QComboBox(this);
    m_printed->addItems({QStringLiteral("(wszystkie)"), QStringLiteral("Niedrukowane"), QStringLiteral("dRukowane"),
                         QStringLiteral("Duplikaty")});
    m_printed->setAccessibleName(QStringLiteral("Drukowane"));
    m_date = new QDateEdit(QDate::currentDate(), this);
    m_date->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    m_date->setCalendarPopup(true);
    m_date->setAccessibleName(QStringLiteral("Data wystawienia"));
    for (QWidget *box : {static_cast<QWidget *>(m_paid), static_cast<QWidget *>(m_printed),
                         static_cast<QWidget *>(m_date)}) {
        box->setEnabled(false);
        top->addWidget(box);
    }
    top->addStretch(1);
    layout->addLayout(top);

    auto *middle = new QHBoxLayout;
    m_list = new QTableView(this);
    m_list->setObjectName(QStringLiteral("FakturyGrid"));
    m_list->setAccessibleName(QStringLiteral("Wystawione Faktury"));
    m_list->setModel(m_model);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->verticalHeader()->hide();
    m_list->horizontalHeader()->setDefaultSectionSize(100);
    m_list->horizontalHeader()->setStretchLastSection(true);
    middle->addWidget(m_list, 1);
    auto *side = new QVBoxLayout;
    m_add = new QPushButton(QStringLiteral("Dopisz"), this);
    m_edit = new QPushButton(QStringLiteral("Popraw"), this);
    m_delete = new QPushButton(QStringLiteral("Usuń"), this);
    m_print = new QPushButton(QStringLiteral(" Drukuj"), this);
    m_print->setAccessibleName(QStringLiteral("Drukuj"));
    m_print->hide();
    m_receipt = commandButton(QStringLiteral(" Drukuj Paragon\n POSNET Thermal"),
                              QStringLiteral("Paragon fiskalny wybranej faktury"), this);
    for (QPushButton *button : {m_add, m_edit, m_delete, m_print, m_receipt})
        side->addWidget(button);
    side->addStretch(1);
    middle->addLayout(side);
    layout->addLayout(middle, 1);
    m_hint = new QLabel(this);
    layout->addWidget(m_hint);

    connect(m_patients, &QComboBox::currentIndexChanged, this, [this] { runFilter(currentInvoice()); });
    connect(m_search, &QLineEdit::textChanged, this, &InvoicesPage::findNumber);
    connect(m_filter, &QCheckBox::toggled, this, &InvoicesPage::switchFilter);
    connect(m_paid, &QComboBox::currentIndexChanged, this, [this] { runFilter(currentInvoice()); });
    connect(m_printed, &QComboBox::currentIndexChanged, this, [this] { runFilter(currentInvoice()); });
    connect(m_date, &QDateEdit::dateChanged, this, [this] { runFilter(currentInvoice()); });
    connect(m_add, &QPushButton::clicked, this, &InvoicesPage::addInvoice);
    connect(m_edit, &QPushButton::clicked, this, &InvoicesPage::editInvoice);
    connect(m_delete, &QPushButton::clicked, this, &InvoicesPage::deleteInvoice);
    connect(m_print, &QPushButton::clicked, this, &InvoicesPage::printInvoice);
    connect(m_list, &QTableView::doubleClicked, this, &InvoicesPage::editInvoice);
    connect(m_receipt, &QPushButton::clicked, this, [this] {
        if (const int invoice = currentInvoice())
            emit receiptRequested(invoice);
    });

    m_window = new InvoiceWindow(store, this);
    connect(m_window, &InvoiceWindow::invoiceChanged, this, [this](int invoice) { runFilter(invoice); });
    connect(m_window, &InvoiceWindow::printRequested, this, [this](int invoice) {
        emit printRequested(invoice);
        runFilter(invoice);
    });
    updateButtons();
}

void InvoicesPage::activate(int patient)
{
    m_patient = patient;
    runFilter(currentInvoice());
}

int InvoicesPage::currentInvoice() const
{
    const QModelIndex current = m_list->currentIndex();
    return current.isValid() && current.row() < m_model->rowCount() ? m_model->row(current.row()).id : 0;
}

QString InvoicesPage::listHint() const
{
    return m_hint->text();
}

void InvoicesPage::runFilter(int keepInvoice)
{
    InvoiceFilter filter;
    const bool onePatient = m_patients->currentIndex() == 0;
    if (onePatient)
        filter.patient = m_patient;
    if (m_filter->isChecked()) {
        filter.paid = m_paid->currentIndex() == 1   ? InvoiceFilter::Paid::Paid
                      : m_paid->currentIndex() == 2 ? InvoiceFilter::Paid::NotPaid
                                                    : InvoiceFilter::Paid::Any;
        static const char *const printed[] = {"", "N", "T", "D"};
        filter.printed = QString::fromLatin1(printed[std::max(m_printed->currentIndex(), 0)]);
        filter.issueDate = m_date->date();
    }
    QList<InvoiceListRow> rows;
    if (!onePatient || m_patient > 0) { // without a current patient the patient's list is empty
        QString error;
        rows = m_repository.list(filter, &error);
        if (!error.isEmpty())
            Messages::error(error, this);
    }
    m_model->setRows(rows);
    const int row = keepInvoice ? m_model->rowOf(keepInvoice) : -1;
    if (row >= 0 || !rows.isEmpty())
        m_list->selectRow(row >= 0 ? row : 0);
    if (rows.isEmpty())
        m_hint->setText(QStringLiteral("Wystawione Faktury "));
    else
        m_hint->setText((config::SettingsSnapshot::current().vatPayer ? QStringLiteral("Wystawione Faktury - Łącznie: ")
                                                                      : QStringLiteral("Wystawione Rachunki - Łącznie: "))
                        + QString::number(rows.size()));
    m_list->setToolTip(m_hint->text());
    updateButtons();
}

void InvoicesPage::updateButtons()
{
    const bool any = m_model->rowCount() > 0;
    m_edit->setEnabled(any);
    m_delete->setEnabled(any);
    m_print->setEnabled(any);
    m_receipt->setEnabled(any);
    m_add->setEnabled(m_repository.hasVisits(m_patient));
}

void InvoicesPage::findNumber(const QString &text)
{
    if (text.isEmpty())
        return;
    for (int row = 0; row < m_model->rowCount(); ++row)
        if (m_model->row(row).number.startsWith(text, Qt::CaseInsensitive)) {
            m_list->selectRow(row);
            return;
        }
}

void InvoicesPage::switchFilter(bool on)
{
    m_filter->setToolTip(on ? QStringLiteral("WYŁĄCZ filtrowanie") : QStringLiteral("Włącz filtrowanie"));
    for (QWidget *box : {static_cast<QWidget *>(m_paid), static_cast<QWidget *>(m_printed),
                         static_cast<QWidget *>(m_date)})
        box->setEnabled(on);
    runFilter(currentInvoice());
}

void InvoicesPage::addInvoice()
{
    if (m_patient <= 0)
        return;
    config::CfgStore cfgStore(m_repository.store());
    QString error;
    const std::optional<QVariantMap> cfg = cfgStore.read(&error);
    if (!cfg) {
        Messages::error(error, this);
        return;
    }
    const auto value = [&cfg](const char *key) { return cfg->value(QString::fromLatin1(key)).toString(); };
    const bool vatPayer = value("OWNERVATPAYER") == QLatin1String("T");
    FromVisitsSettings settings;
    settings.form = value("FAKTURAPREFEREDPOS");
    settings.position = value("FAKTURAPOSITION");
    settings.preferredVat = value("FAKTURAVATPREFERENCE");
    settings.place = value("OWNERMIASTO");
    settings.vatPayer = vatPayer;

    if (value("FAKTURAASKFORPREFS") != QLatin1String("F")) {
        const InvoiceFormQuestion::Answer answer = InvoiceFormQuestion::ask(vatPayer, this);
        if (answer.choice == InvoiceFormQuestion::Choice::Cancel) {
            Messages::information(QStringLiteral("Anulowano wystawianie faktury."), this);
            return;
        }
        settings.form = answer.choice == InvoiceFormQuestion::Choice::Detailed ? QStringLiteral("W") : QStringLiteral("S");
        const config::CfgStore::WriteResult written = cfgStore.write(
            {{QStringLiteral("FAKTURAPREFEREDPOS"), settings.form},
             {QStringLiteral("FAKTURAASKFORPREFS"), answer.dontAskAgain ? QStringLiteral("F") : QStringLiteral("T")}},
            cfg->value(QStringLiteral("STAMP")), &error);
        // The invoice is made either way; only the remembered choice may be lost.
        if (written != config::CfgStore::WriteResult::Written)
            Messages::error(error, this);
        if (answer.dontAskAgain)
            Messages::information(QStringLiteral("Ustawienie to można zmienić w OPCJACH na zakładce FAKTUROWANIE."),
                                  this);
    }

    InvoiceFromVisits::Result made;
    {
        BusyCursor busy;
        made = InvoiceFromVisits(m_repository.store(), StandardNames::fromFolder(ProgramFolder::path()))
                   .make(m_patient, settings);
    }
    if (made.outcome == InvoiceFromVisits::Outcome::DifferentRates) {
        Messages::warning(made.error, this);
        return;
    }
    if (made.outcome != InvoiceFromVisits::Outcome::Created) {
        Messages::error(made.error, this);
        return;
    }
    runFilter(made.invoice.id);
    openWindow(made.invoice.id, true, made.capturedCostLines);
}

void InvoicesPage::editInvoice()
{
    if (const int invoice = currentInvoice())
        openWindow(invoice, false, {});
}

void InvoicesPage::openWindow(int invoice, bool isNew, const QList<int> &captured)
{
    if (!m_window->openInvoice(invoice, isNew, captured)) {
        // A new invoice nobody could see is not kept: its lines and the marks it set go with it.
        if (isNew) {
            QString error;
            if (!m_repository.abandon(invoice, captured, &error))
                Messages::error(error, this);
            runFilter(0);
        }
        return;
    }
    m_window->exec();
    runFilter(m_window->invoice().id);
}

void InvoicesPage::setPrintAvailable(bool available)
{
    m_print->setVisible(available);
    m_window->setPrintAvailable(available);
}

void InvoicesPage::printInvoice()
{
    const int invoice = currentInvoice();
    if (!invoice)
        return;
    emit printRequested(invoice);
    runFilter(invoice); // the printed mark
}

void InvoicesPage::deleteInvoice()
{
    const int invoice = currentInvoice();
    if (!invoice)
        return;
    if (!config::SettingsSnapshot::current().deleteWithoutAsking
        && !Messages::confirm(QStringLiteral("Czy mam usunąć ten zapis ?"), this))
        return;
    QString error;
    if (!m_repository.remove(invoice, &error))
        Messages::error(error, this);
    runFilter(0);
}

} // namespace vortan::billing
