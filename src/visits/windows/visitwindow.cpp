#include "visitwindow.h"

#include "cataloguewindow.h"
#include "dictionarywindow.h"
#include "nextappointmentbox.h"
#include "visitmodels.h"
#include "visitphotostrip.h"

#include "config/cfgstore.h"
#include "core/dates.h"
#include "core/widgets/messages.h"
#include "schedule/doctorrepository.h"
#include "visits/pricecatalogue.h"
#include "visits/visitsheet.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace vortan::visits {

namespace {

QLineEdit *readOnlyField(const QString &label, QWidget *parent, QLayout *layout)
{
    auto *caption = new QLabel(label, parent);
    auto *field = new QLineEdit(parent);
    field->setReadOnly(true);
    field->setAccessibleName(label);
    caption->setBuddy(field);
    layout->addWidget(caption);
    layout->addWidget(field);
    return field;
}

QString amountText(const std::optional<Money> &amount)
{
    return amount ? moneyText(*amount) : QString();
}

} // namespace

VisitWindow::VisitWindow(store::RecordStore *store, QWidget *parent)
    : QDialog(parent), m_repository(store), m_lines(new CostLineModel(this))
{
    setObjectName(QStringLiteral("WizytyForm"));
    setWindowTitle(QStringLiteral("Wizyta"));
    setModal(true);
    auto *layout = new QVBoxLayout(this);

    auto *header = new QHBoxLayout;
    m_number = readOnlyField(QStringLiteral("Nr wizyty"), this, header);
    m_number->setMaximumWidth(60);
    m_patientInfo = readOnlyField(QStringLiteral("Pacjent"), this, header);
    m_id = readOnlyField(QStringLiteral("ID"), this, header);
    m_id->setMaximumWidth(80);
    auto *dateCaption = new QLabel(QStringLiteral("Data"), this);
    m_date = new QDateEdit(this);
    m_date->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    m_date->setCalendarPopup(true);
    m_date->setAccessibleName(QStringLiteral("Data"));
    dateCaption->setBuddy(m_date);
    auto *timeCaption = new QLabel(QStringLiteral("Godzina"), this);
    m_time = new QTimeEdit(this);
    m_time->setDisplayFormat(QStringLiteral("HH:mm"));
    m_time->setAccessibleName(QStringLiteral("Godzina"));
    timeCaption->setBuddy(m_time);
    header->addWidget(dateCaption);
    header->addWidget(m_date);
    header->addWidget(timeCaption);
    header->addWidget(m_time);
    layout->addLayout(header);

    m_doctor = new QLabel(this);
    m_doctor->setAccessibleName(QStringLiteral("Lekarz"));
    m_doctor->setToolTip(QStringLiteral("Dwukrotne kliknięcie: zmiana Lekarza na bieżącego"));
    m_doctor->installEventFilter(this);
    layout->addWidget(m_doctor);

    auto *toothRow = new QHBoxLayout;
    auto *toothCaption = new QLabel(QStringLiteral("Przebieg wizyty - opisywany ząb nr:"), this);
    m_tooth = new QLineEdit(this);
    m_tooth->setObjectName(QStringLiteral("Nrzed"));
    m_tooth->setMaxLength(2);
    m_tooth->setMaximumWidth(40);
    m_tooth->setAccessibleName(QStringLiteral("Opisywany ząb nr"));
    toothCaption->setBuddy(m_tooth);
    toothRow->addWidget(toothCaption);
    toothRow->addWidget(m_tooth);
    toothRow->addStretch(1);
    const struct { const char *caption; const char *hint; CodedKind kind; } codedButtons[] = {
        {"Rozpoznanie", nullptr, CodedKind::Diagnosis},
        {"Leczenie", nullptr, CodedKind::Treatment},
        {"Leki", "Leki i materiały", CodedKind::Material}};
    for (const auto &coded : codedButtons) {
        auto *button = new QPushButton(QString::fromUtf8(coded.caption), this);
        button->setAutoDefault(false);
        if (coded.hint)
            button->setToolTip(QString::fromUtf8(coded.hint));
        const CodedKind kind = coded.kind;
        connect(button, &QPushButton::clicked, this, [this, kind] { chooseCodedEntries(kind); });
        toothRow->addWidget(button);
    }
    layout->addLayout(toothRow);

    m_description = new QPlainTextEdit(this);
    m_description->setObjectName(QStringLiteral("PrzebiegMemo"));
    m_description->setAccessibleName(QStringLiteral("Przebieg"));
    layout->addWidget(m_description, 2);

    auto *costs = new QGroupBox(QStringLiteral("Kosztorys"), this);
    auto *costLayout = new QVBoxLayout(costs);
    m_lineGrid = new QTableView(costs);
    m_lineGrid->setAccessibleName(QStringLiteral("Kosztorys"));
    m_lineGrid->setModel(m_lines);
    m_lineGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_lineGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_lineGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_lineGrid->verticalHeader()->hide();
    m_lineGrid->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    costLayout->addWidget(m_lineGrid, 1);

    auto *lineButtons = new QHBoxLayout;
    m_addLine = new QPushButton(QStringLiteral("Dopisz"), costs);
    m_editLine = new QPushButton(QStringLiteral("Popraw"), costs);
    m_deleteLine = new QPushButton(QStringLiteral("Usuń"), costs);
    auto *pay = new QPushButton(QStringLiteral("Wpłata"), costs);
    pay->setToolTip(QStringLiteral("Przyjmij WPŁATĘ od Pacjenta"));
    auto *recalc = new QPushButton(QStringLiteral("Przelicz"), costs);
    recalc->setToolTip(QStringLiteral("Przelicz ponownie kosztorys"));
    for (QPushButton *button : {m_addLine, m_editLine, m_deleteLine, pay, recalc})
        lineButtons->addWidget(button);
    lineButtons->addStretch(1);
    costLayout->addLayout(lineButtons);

    auto *totals = new QHBoxLayout;
    m_owed = readOnlyField(QStringLiteral("Winien"), costs, totals);
    m_paid = readOnlyField(QStringLiteral("Wpłata"), costs, totals);
    m_balance = readOnlyField(QStringLiteral("Do wpłaty"), costs, totals);
    costLayout->addLayout(totals);
    layout->addWidget(costs, 2);

    m_panel = new QGroupBox(QStringLiteral("Pozycja kosztorysu"), this);
    m_panel->setObjectName(QStringLiteral("KosztyPanel"));
    // Two fields a row, so the panel leaves the lines grid room on a small screen.
    auto *panelLayout = new QGridLayout(m_panel);
    const struct { const char *label; int row; int column; int span; } places[] = {
        {"LP", 0, 0, 1}, {"KOD", 0, 2, 1}, {"OPIS", 1, 0, 3}, {"WINIEN", 2, 0, 1}, {"UWAGI", 2, 2, 1}};
    for (const auto &place : places) {
        const QString name = QString::fromLatin1(place.label);
        auto *field = new QLineEdit(m_panel);
        field->setAccessibleName(name);
        auto *caption = new QLabel(name, m_panel);
        caption->setBuddy(field);
        panelLayout->addWidget(caption, place.row, place.column);
        panelLayout->addWidget(field, place.row, place.column + 1, 1, place.span);
        m_panelFields.insert(name, field);
        // Enter goes on to the next field, as the practice is used to.
        connect(field, &QLineEdit::returnPressed, this, [this] { focusNextChild(); });
    }
    panelLayout->setColumnStretch(1, 1);
    panelLayout->setColumnStretch(3, 3);
    m_panelFields.value(QStringLiteral("KOD"))->setObjectName(QStringLiteral("DBKod"));
    m_invoiced = new QCheckBox(QStringLiteral("Ta pozycja była już wypisana na fakturze"), m_panel);
    auto *panelButtons = new QHBoxLayout;
    auto *saveLineButton = new QPushButton(QStringLiteral(" Zapisz"), m_panel);
    auto *cancelLineButton = new QPushButton(QStringLiteral(" Anuluj"), m_panel);
    saveLineButton->setAutoDefault(false);
    cancelLineButton->setAutoDefault(false);
    panelButtons->addWidget(m_invoiced);
    panelButtons->addStretch(1);
    auto *fromCatalogue = new QPushButton(QStringLiteral("Wybierz z katalogu"), m_panel);
    fromCatalogue->setAutoDefault(false);
    connect(fromCatalogue, &QPushButton::clicked, this, &VisitWindow::chooseFromCatalogue);
    panelButtons->addWidget(fromCatalogue);
    panelButtons->addWidget(saveLineButton);
    panelButtons->addWidget(cancelLineButton);
    panelLayout->addLayout(panelButtons, 3, 0, 1, 4);
    m_panel->hide();
    layout->addWidget(m_panel);

    auto *extras = new QHBoxLayout;
    m_photos = new VisitPhotoStrip(store, this);
    m_next = new NextAppointmentBox(store, this);
    m_next->setMaximumHeight(150);
    extras->addWidget(m_photos, 3);
    extras->addWidget(m_next, 2);
    layout->addLayout(extras);

    auto *bottom = new QHBoxLayout;
    bottom->addStretch(1);
    auto *print = new QPushButton(QStringLiteral("Drukuj"), this);
    print->setObjectName(QStringLiteral("kPrintBtn"));
    print->setToolTip(QStringLiteral("Drukuj wizytę"));
    print->setAutoDefault(false);
    connect(print, &QPushButton::clicked, this, &VisitWindow::printVisit);
    bottom->addWidget(print);
    m_close = new QPushButton(QStringLiteral("Zamknij"), this);
    m_close->setAutoDefault(false);
    bottom->addWidget(m_close);
    layout->addLayout(bottom);

    for (QPushButton *button : {m_addLine, m_editLine, m_deleteLine, pay, recalc})
        button->setAutoDefault(false);
    connect(m_addLine, &QPushButton::clicked, this, &VisitWindow::addLine);
    connect(m_editLine, &QPushButton::clicked, this, &VisitWindow::editLine);
    connect(m_deleteLine, &QPushButton::clicked, this, &VisitWindow::deleteLine);
    connect(pay, &QPushButton::clicked, this, &VisitWindow::takePayment);
    connect(recalc, &QPushButton::clicked, this, &VisitWindow::recalculate);
    connect(saveLineButton, &QPushButton::clicked, this, &VisitWindow::saveLine);
    connect(cancelLineButton, &QPushButton::clicked, this, &VisitWindow::cancelLine);
    connect(m_close, &QPushButton::clicked, this, &VisitWindow::closeVisit);
    connect(m_tooth, &QLineEdit::editingFinished, this, &VisitWindow::checkToothNumber);
    connect(m_panelFields.value(QStringLiteral("KOD")), &QLineEdit::textEdited, this, &VisitWindow::fillLineFromCode);
    connect(m_lineGrid, &QTableView::doubleClicked, this, &VisitWindow::editLine);
    resize(760, 620);
}

bool VisitWindow::startNew(int patient, int doctor)
{
    QString error;
    auto session = VisitSession::addNew(&m_repository, patient, doctor, &error);
    return start(std::move(session), error, doctor);
}

bool VisitWindow::startEdit(int visit, int doctor)
{
    QString error;
    auto session = VisitSession::open(&m_repository, visit, &error);
    return start(std::move(session), error, doctor);
}

bool VisitWindow::start(std::optional<VisitSession> session, const QString &error, int doctor)
{
    if (!session) {
        Messages::error(error, parentWidget());
        return false;
    }
    m_session = std::move(session);
    m_asOpened = m_session->visit();
    m_currentDoctor = doctor;
    m_saved = false;
    m_finished = false;
    if (m_session->visit().doctor <= 0)
        m_session->visit().doctor = doctor;
    m_tooth->clear();
    hidePanel();
    showHeader();
    m_description->setPlainText(m_session->visit().description);
    showLines(0);
    m_photos->load(m_session->visit().id, m_session->visit().patient);
    m_next->load(m_session->visit().patient, m_currentDoctor);
    m_description->setFocus();
    return true;
}

void VisitWindow::setImagesFolder(const QString &folder)
{
    m_photos->setImagesFolder(folder);
}

void VisitWindow::showHeader()
{
    const Visit &visit = m_session->visit();
    m_number->setText(visit.number > 0 ? QString::number(visit.number) : QString());
    m_patientInfo->setText(visit.patientInfo);
    m_id->setText(QString::number(visit.id));
    m_date->setDate(visit.date.isValid() ? visit.date : QDate::currentDate());
    m_time->setTime(visit.time.isValid() ? visit.time : QTime(0, 0));
    const auto doctor = schedule::DoctorRepository(m_repository.store()).byLid(visit.doctor);
    m_doctor->setText(QStringLiteral("Lekarz: ") + (doctor ? doctor->name.trimmed() : QString()));
}

void VisitWindow::showLines(int keepLine)
{
    QString error;
    const QList<CostLine> lines = m_repository.lines(m_session->visit().id, &error);
    if (!error.isEmpty())
        Messages::error(error, this);
    m_lines->setLines(lines);
    const int row = keepLine ? m_lines->rowOfLine(keepLine) : -1;
    if (!lines.isEmpty())
        m_lineGrid->selectRow(row >= 0 ? row : int(lines.size()) - 1);
    const bool any = !lines.isEmpty();
    m_editLine->setEnabled(any);
    m_deleteLine->setEnabled(any);
    showTotals();
}

void VisitWindow::showTotals()
{
    const VisitTotals totals = m_session->totals();
    m_owed->setText(amountText(totals.owed));
    m_paid->setText(amountText(totals.paid));
    m_balance->setText(amountText(totals.balance));
    m_balance->setToolTip(Totals::differenceHint(totals));
}

QLineEdit *VisitWindow::lineField(const QString &label) const
{
    return m_panelFields.value(label);
}

QString VisitWindow::totalText(const QString &label) const
{
    if (label == u"Winien")
        return m_owed->text();
    if (label == u"Wpłata")
        return m_paid->text();
    return m_balance->text();
}

QString VisitWindow::differenceHint() const
{
    return m_balance->toolTip();
}

QString VisitWindow::doctorText() const
{
    return m_doctor->text();
}

void VisitWindow::takeHeaderInput()
{
    Visit &visit = m_session->visit();
    visit.date = m_date->date();
    // The box shows no seconds: an hour left as it was keeps the seconds it was stored with.
    const QTime shown = m_time->time();
    const QTime opened = m_asOpened.time;
    const bool unchanged = opened.isValid() && shown.hour() == opened.hour() && shown.minute() == opened.minute();
    visit.time = unchanged ? opened : QTime(shown.hour(), shown.minute());
    visit.description = m_description->toPlainText();
}

bool VisitWindow::changed() const
{
    const Visit &visit = m_session->visit();
    return m_session->isNew() || visit.date != m_asOpened.date || visit.time != m_asOpened.time
           || visit.description != m_asOpened.description || visit.doctor != m_asOpened.doctor
           || visit.paid != m_asOpened.paid;
}

void VisitWindow::showPanel(const CostLine &line)
{
    m_line = line;
    lineField(QStringLiteral("LP"))->setText(QString::number(line.number));
    lineField(QStringLiteral("KOD"))->setText(line.code);
    lineField(QStringLiteral("OPIS"))->setText(line.description);
    lineField(QStringLiteral("WINIEN"))->setText(amountText(line.owed));
    lineField(QStringLiteral("UWAGI"))->setText(line.remarks);
    m_invoiced->setChecked(line.invoiced);
    m_panel->show();
    m_close->setEnabled(false);
    lineField(QStringLiteral("KOD"))->setFocus();
}

void VisitWindow::hidePanel()
{
    m_panel->hide();
    m_close->setEnabled(true);
}

void VisitWindow::addLine()
{
    CostLine line;
    line.visit = m_session->visit().id;
    line.patient = m_session->visit().patient;
    line.number = m_repository.nextLineNumber(line.visit);
    showPanel(line);
}

void VisitWindow::editLine()
{
    if (m_panel->isVisible())
        return;
    const QModelIndex current = m_lineGrid->currentIndex();
    if (m_lines->rowCount() == 0) {
        addLine();
        return;
    }
    if (!current.isValid())
        return;
    showPanel(m_lines->lines().at(current.row()));
}

void VisitWindow::fillLineFromCode(const QString &code)
{
    if (!m_panel->isVisible() || code.isEmpty())
        return;
    const auto entry = CatalogueRepository(m_repository.store()).byCode(code);
    if (!entry)
        return;
    lineField(QStringLiteral("OPIS"))->setText(entry->description);
    lineField(QStringLiteral("WINIEN"))->setText(amountText(entry->gross));
}

void VisitWindow::chooseFromCatalogue()
{
    if (!m_panel->isVisible())
        return;
    CatalogueWindow catalogue(m_repository.store(), this);
    connect(&catalogue, &CatalogueWindow::refreshRequested, this, &VisitWindow::refreshRequested);
    if (catalogue.exec() != QDialog::Accepted || !catalogue.chosen())
        return;
    // The code typed stays: the line takes the entry's description, price and rate.
    const CatalogueEntry entry = *catalogue.chosen();
    lineField(QStringLiteral("OPIS"))->setText(entry.description);
    lineField(QStringLiteral("WINIEN"))->setText(amountText(entry.gross));
    m_line.vat = entry.vat;
}

void VisitWindow::chooseCodedEntries(CodedKind kind)
{
    if (!m_session)
        return;
    if (m_tooth->text().trimmed().isEmpty() && !Messages::confirm(CodedText::NoToothQuestion, this))
        return;
    const Visit &visit = m_session->visit();
    if (visit.id <= 0) {
        Messages::information(infoOf(kind).needsSavedVisit, this);
        return;
    }
    DictionaryWindow dictionary(m_repository.store(), kind, this);
    connect(&dictionary, &DictionaryWindow::refreshRequested, this, &VisitWindow::refreshRequested);
    if (dictionary.exec() != QDialog::Accepted || dictionary.chosen().isEmpty())
        return;
    const QList<DictionaryEntry> chosen = dictionary.chosen();
    QString error;
    if (!DictionaryRepository(m_repository.store()).record(visit.id, visit.patient, kind, chosen, &error)) {
        Messages::error(error, this);
        return;
    }
    m_description->setPlainText(CodedText::withTaggedLines(m_description->toPlainText(), kind, m_tooth->text(), chosen));
    m_description->moveCursor(QTextCursor::End);
}

void VisitWindow::saveLine()
{
    CostLine line = m_line;
    bool numberOk = false;
    line.number = lineField(QStringLiteral("LP"))->text().trimmed().toInt(&numberOk);
    if (!numberOk) {
        Messages::error(QStringLiteral("Niepoprawny numer pozycji (LP)."), this);
        return;
    }
    line.code = lineField(QStringLiteral("KOD"))->text().trimmed();
    line.description = lineField(QStringLiteral("OPIS"))->text();
    line.remarks = lineField(QStringLiteral("UWAGI"))->text();
    line.invoiced = m_invoiced->isChecked();
    const QString owedText = lineField(QStringLiteral("WINIEN"))->text().trimmed();
    if (owedText.isEmpty()) {
        line.owed.reset();
    } else if (const auto owed = Money::parse(owedText)) {
        line.owed = *owed;
    } else {
        Messages::error(QStringLiteral("Niepoprawna kwota w polu WINIEN."), this);
        return;
    }

    CatalogueEntry found;
    const auto upkeep = CatalogueRepository(m_repository.store()).upkeepFor(line.code, line.description, &found);
    const bool overwrite = upkeep == CatalogueRepository::Upkeep::Ask
                           && Messages::ask(Messages::Kind::Warning, CatalogueRules::overwriteQuestion(found.description),
                                            Messages::Buttons::YesNo, this)
                                  == Messages::Answer::Yes;
    const auto cfg = config::CfgStore(m_repository.store()).read();
    const QString preferredVat = cfg ? cfg->value(QStringLiteral("FAKTURAVATPREFERENCE")).toString().trimmed() : QString();
    QString error;
    const auto saved = m_session->saveLine(line, preferredVat, overwrite, &error);
    if (!saved) {
        Messages::error(error, this);
        return;
    }
    hidePanel();
    showLines(saved->line.id);
}

void VisitWindow::cancelLine()
{
    hidePanel();
    m_lineGrid->setFocus();
}

void VisitWindow::deleteLine()
{
    const QModelIndex current = m_lineGrid->currentIndex();
    if (m_lines->rowCount() == 0 || !current.isValid())
        return;
    if (!Messages::confirm(QStringLiteral("Czy mam usunąć ten zapis ?"), this))
        return;
    QString error;
    if (!m_session->removeLine(m_lines->lines().at(current.row()).id, &error))
        Messages::error(error, this);
    showLines(0);
}

void VisitWindow::takePayment()
{
    const Visit &visit = m_session->visit();
    const auto text = Messages::inputText(QStringLiteral("Podaj wartość wpłaty"), QStringLiteral("Wplata od Klienta"),
                                          Totals::paymentProposal(visit.owed, visit.paid), this);
    if (!text)
        return;
    QString error;
    if (!m_session->pay(*text, &error))
        Messages::error(error, this);
    showTotals();
}

void VisitWindow::recalculate()
{
    QString error;
    if (!m_session->recalculate(&error))
        Messages::error(error, this);
    const QModelIndex current = m_lineGrid->currentIndex();
    showLines(current.isValid() ? m_lines->lines().at(current.row()).id : 0);
}

void VisitWindow::checkToothNumber()
{
    if (!ToothNumber::isValid(m_tooth->text()))
        Messages::error(ToothNumber::InvalidMessage, this);
}

void VisitWindow::changeDoctorToCurrent()
{
    Visit &visit = m_session->visit();
    if (visit.doctor <= 0 || visit.doctor == m_currentDoctor || m_currentDoctor <= 0)
        return;
    if (!Messages::confirm(QStringLiteral("Czy zmienić Lekarza tej wizyty na bieżącego ?"), this))
        return;
    visit.doctor = m_currentDoctor;
    takeHeaderInput();
    showHeader();
}

bool VisitWindow::finish()
{
    if (!m_session)
        return true;
    if (m_panel->isVisible()) {
        cancelLine();
        return false;
    }
    takeHeaderInput();
    m_photos->keepNote();
    const bool booking = m_next->isBooking();
    const Messages::Answer answer = changed() || booking ? Messages::ask(Messages::Kind::Confirmation,
                                                              QStringLiteral("Czy zapisać zmiany ?"),
                                                              Messages::Buttons::YesNoCancel, this)
                                              : Messages::Answer::No;
    if (answer == Messages::Answer::Cancel)
        return false;
    if (answer == Messages::Answer::Yes) {
        bool booked = false;
        if (!storeVisit(&booked))
            return false;
        emit refreshRequested(QStringLiteral("WIZYTY"));
        if (booked)
            emit refreshRequested(QStringLiteral("TERMINY"));
        return true;
    }
    QString error;
    if (!m_session->discard(&error)) {
        Messages::error(error, this);
        return false;
    }
    return true;
}

bool VisitWindow::storeVisit(bool *booked)
{
    const bool booking = m_next->isBooking();
    // A booking that cannot be written stops the save before anything is written.
    const Booking next = m_next->booking();
    const int doctor = m_currentDoctor;
    if (booking) {
        if (const QString problem = AppointmentBooking::problem(doctor, next); !problem.isEmpty()) {
            Messages::warning(problem, this);
            m_next->hourBox()->setFocus();
            return false;
        }
    }
    const Visit &visit = m_session->visit();
    const auto bookAlong = [this, booking, next, doctor, &visit](QString *error) {
        return !booking || AppointmentBooking(m_repository.store()).book(visit.patient, doctor, next, visit.number, error);
    };
    const store::WriteResult written = m_session->save(bookAlong);
    if (!written.ok()) {
        Messages::error(written.message, this);
        if (written.message == NextAppointment::HourTakenMessage)
            m_next->rebuildHours();
        return false;
    }
    m_saved = true;
    *booked = booking;
    return true;
}

void VisitWindow::printVisit()
{
    if (!m_session)
        return;
    // The cost line being edited is part of what is printed: stored first, and a line that
    // cannot be stored (its message was shown) stops the print.
    if (m_panel->isVisible()) {
        saveLine();
        if (m_panel->isVisible())
            return;
    }
    bool booked = false;
    takeHeaderInput();
    m_photos->keepNote();
    if (changed() || m_next->isBooking()) {
        if (!storeVisit(&booked)) {
            emit refreshRequested(QStringLiteral("WIZYTY"));
            return;
        }
        // Stored now: closing later neither asks again nor removes anything, and the booking
        // just written is not written a second time.
        m_asOpened = m_session->visit();
        m_next->load(m_session->visit().patient, m_currentDoctor);
        showLines(0);
    }
    const int id = m_session->visit().id;
    if (id <= 0)
        Messages::information(VisitSheet::NothingToPrint, this);
    else
        emit printRequested(id);
    emit refreshRequested(QStringLiteral("WIZYTY"));
    if (booked)
        emit refreshRequested(QStringLiteral("TERMINY"));
}

void VisitWindow::closeVisit()
{
    if (m_finished || !finish())
        return;
    m_finished = true;
    accept();
}

void VisitWindow::reject()
{
    if (!m_finished && !finish())
        return;
    m_finished = true;
    QDialog::reject();
}

bool VisitWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_doctor && event->type() == QEvent::MouseButtonDblClick) {
        changeDoctorToCurrent();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace vortan::visits
