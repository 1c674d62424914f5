#include "patientcardwindow.h"

#include "chartpage.h"
#include "detailedinterviewpage.h"
#include "endopage.h"
#include "interviewpage.h"
#include "periopage.h"
#include "personaldatabox.h"
#include "referrerchooserwindow.h"
#include "toothdetailwindow.h"
#include "patientnoteswindow.h"

#include "chart/cardprint.h"
#include "chart/cardstore.h"
#include "chart/endorecord.h"
#include "chart/interview.h"
#include "chart/periostore.h"
#include "chart/personalrules.h"
#include "chart/toothdictionary.h"
#include "core/programfolder.h"
#include "core/widgets/busycursor.h"
#include "imaging/picturefile.h"
#include "imaging/picturerules.h"
#include "imaging/windows/picturewindow.h"
#include "core/widgets/messages.h"
#include "patients/patientregister.h"
#include "reports/cardreport.h"
#include "store/datastore.h"
#include "store/textblob.h"

#include <QMetaMethod>
#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFile>
#include <QSaveFile>
#include <QLabel>
#include <QLineEdit>
#include <QStackedWidget>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>

namespace vortan::chart {

namespace {

const QString NewPatientCover = QStringLiteral(
    "Dla nowego Pacjenta po wispaniu danych teleadresowych należy zamknąć Kartę Pacjenta");

} // namespace

PatientCardWindow::PatientCardWindow(store::DataStore *store, QWidget *parent)
    : QDialog(parent), m_store(store), m_personal(new PersonalDataBox(this))
{
    setObjectName(QStringLiteral("TKartaForm"));
    setWindowTitle(QStringLiteral("Karta Pacjenta - VORTAN DEMO"));
    setMinimumSize(800, 580);
    resize(1024, 720);

    m_toolBar = new QToolBar(this);
    m_toolBar->setAccessibleName(QStringLiteral("Karta Pacjenta"));
    m_saveAction = m_toolBar->addAction(QStringLiteral("Zapisz"));
    connect(m_saveAction, &QAction::triggered, this, &PatientCardWindow::save);
    // Both are for a stored patient, and only where a window takes what they ask for.
    m_historyAction = m_toolBar->addAction(QStringLiteral("Historia Pacjenta"));
    connect(m_historyAction, &QAction::triggered, this, &PatientCardWindow::showHistory);
    m_printAction = m_toolBar->addAction(QStringLiteral("Drukuj"));
    connect(m_printAction, &QAction::triggered, this, &PatientCardWindow::printCard);
    connect(m_toolBar->addAction(QStringLiteral("Wizyty")), &QAction::triggered, this, &PatientCardWindow::openVisits);
    connect(m_toolBar->addAction(QStringLiteral("Terminarz")), &QAction::triggered, this, &PatientCardWindow::openSchedule);
    // The statement is filled from the stored patient, so it waits for the first save.
    m_statementAction = m_toolBar->addAction(QStringLiteral("Oświadczenie"));
    connect(m_statementAction, &QAction::triggered, this, [this] {
        emit statementRequested(m_data.patientId());
    });
    connect(m_toolBar->addAction(QStringLiteral("Zamknij")), &QAction::triggered, this, &PatientCardWindow::closeCard);

    m_modif = new QCheckBox(this);
    m_modif->setEnabled(false);
    m_modif->setAccessibleName(QStringLiteral("Zmiany"));

    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("KP"));
    m_chart = new ChartPage(ProgramFolder::path(), m_pages);
    for (const char *page : {"Wywiad Ogólny", "Wywiad Szczegółowy", "Wywiad Endodontyczny", "Diagram zębów",
                             "Wywiad Periodontologiczny"})
        m_pages->addTab(qstrcmp(page, "Diagram zębów") == 0 ? m_chart : new QWidget(m_pages), QString::fromUtf8(page));
    connect(m_chart, &ChartPage::modified, this, [this] { setModified(true); });
    m_perio = new PerioPage(m_pages);
    for (int i = 0; i < m_pages->count(); ++i) {
        if (m_pages->tabText(i) == QStringLiteral("Wywiad Periodontologiczny")) {
            QWidget *placeholder = m_pages->widget(i);
            m_pages->removeTab(i);
            delete placeholder;
            m_pages->insertTab(i, m_perio, QStringLiteral("Wywiad Periodontologiczny"));
            break;
        }
    }
    m_perio->setGlyphSource([this](int tooth) { return m_chart->glyphImage(tooth); });
    connect(m_perio, &PerioPage::modified, this, [this] { setModified(true); });
    // Its pictures take the chart's state as the chart's own do.
    connect(m_perio, &PerioPage::toothPressed, this, [this](int tooth, QPoint position) {
        m_chart->recordStateOnTooth(tooth, position, Qt::LeftButton);
        m_perio->redrawAllTeeth();
    });
    connect(m_pages, &QTabWidget::currentChanged, this, [this] {
        if (m_pages->currentWidget() == m_perio)
            m_perio->redrawAllTeeth(); // the chart's states as they are now, saved or not
    });
    connect(m_chart, &ChartPage::descriptionRequested, this, &PatientCardWindow::editToothDescription);
    connect(m_chart, &ChartPage::photographRequested, this, &PatientCardWindow::editToothPhotograph);
    connect(m_chart, &ChartPage::dictionaryRowsMissing, this, [this] {
        Messages::error(QStringLiteral("Brak zapisów w słowniku o podanym zębie."), this);
    });
    // The questionnaire and the endodontic record take their pages.
    m_interview = new InterviewPage(m_pages);
    m_endo = new EndoPage(m_pages);
    m_detailed = new DetailedInterviewPage(m_pages);
    for (const auto &[caption, page] : {std::pair{QStringLiteral("Wywiad Ogólny"), static_cast<QWidget *>(m_interview)},
                                        std::pair{QStringLiteral("Wywiad Szczegółowy"), static_cast<QWidget *>(m_detailed)},
                                        std::pair{QStringLiteral("Wywiad Endodontyczny"), static_cast<QWidget *>(m_endo)}}) {
        for (int index = 0; index < m_pages->count(); ++index) {
            if (m_pages->tabText(index) != caption)
                continue;
            QWidget *placeholder = m_pages->widget(index);
            m_pages->removeTab(index);
            m_pages->insertTab(index, page, caption);
            delete placeholder;
            break;
        }
    }
    connect(m_interview, &InterviewPage::modified, this, [this] { setModified(true); });
    connect(m_interview, &InterviewPage::printRequested, this, &PatientCardWindow::printQuestionnaire);
    connect(m_endo, &EndoPage::modified, this, [this] { setModified(true); });
    connect(m_detailed, &DetailedInterviewPage::modified, this, [this] { setModified(true); });
    connect(m_endo, &EndoPage::refreshRequested, this, &PatientCardWindow::refreshRequested);
    connect(m_endo, &EndoPage::printRequested, this, &PatientCardWindow::endoPrintRequested);
    connect(m_pages, &QTabWidget::currentChanged, this, [this](int index) {
        // Leaving the endodontic page writes the record shown there.
        if (m_pages->widget(m_shownPage) == m_endo && index != m_shownPage && m_endo->isChanged())
            m_endo->storeChanges();
        m_shownPage = index;
    });
    m_pageCover = new QStackedWidget(this);
    auto *cover = new QLabel(NewPatientCover, m_pageCover);
    cover->setAlignment(Qt::AlignCenter);
    cover->setWordWrap(true);
    m_pageCover->addWidget(m_pages);
    m_pageCover->addWidget(cover);

    m_progress = new QLabel(this);
    m_progress->setObjectName(QStringLiteral("Progress"));
    auto *top = new QHBoxLayout;
    top->addWidget(m_toolBar, 1);
    top->addWidget(m_progress);
    top->addWidget(m_modif);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4); // the chart's 782 pixels fit an 800 pixel screen
    layout->addLayout(top);
    layout->addWidget(m_personal);
    layout->addWidget(m_pageCover, 1);

    connect(m_personal, &PersonalDataBox::modified, this, [this] { setModified(true); });
    connect(m_personal, &PersonalDataBox::photoClicked, this, &PatientCardWindow::editPhotograph);
    connect(m_personal, &PersonalDataBox::notesRequested, this, &PatientCardWindow::editNotes);
    connect(m_personal, &PersonalDataBox::referralClicked, this, &PatientCardWindow::chooseReferrer);
    m_warningTimer.setSingleShot(true);
    m_warningTimer.setInterval(200);
    connect(&m_warningTimer, &QTimer::timeout, this, &PatientCardWindow::showImportantNote);
}

QAction *PatientCardWindow::action(const QString &caption) const
{
    for (QAction *action : m_toolBar->actions())
        if (action->text() == caption)
            return action;
    return nullptr;
}

void PatientCardWindow::setKeepCase(bool keep)
{
    m_personal->setKeepCase(keep);
}

bool PatientCardWindow::isModified() const
{
    return m_modif->isChecked();
}

bool PatientCardWindow::pagesCovered() const
{
    return m_pageCover->currentIndex() == 1;
}

void PatientCardWindow::setModified(bool modified)
{
    m_modif->setChecked(modified);
    m_saveAction->setEnabled(modified);
}

bool PatientCardWindow::openPatient(int patientId)
{
    CardStore cards(m_store);
    if (patientId == 0) {
        m_data = cards.newCard();
    } else {
        QString error;
        const std::optional<CardData> loaded = cards.load(patientId, &error);
        if (!loaded) {
            Messages::error(error, this);
            return false;
        }
        m_data = *loaded;
    }
    m_returnTarget = ReturnTarget::None;
    m_closing = false;
    m_photoChange = PhotoChange::None;
    m_toothPhotos.discard();
    m_progress->clear(); // the last card's save is not this one's
    // The VixWin bridge looks up an empty "Numer RVG Pacjenta" (ADDITIONAL) here.
    m_personal->load(m_data, storedPhoto());
    showReferral(m_data.patient.value(QStringLiteral("EXTID")).toInt());
    m_pages->setCurrentIndex(0);
    m_shownPage = 0;
    m_pageCover->setCurrentIndex(m_data.isNew() ? 1 : 0);
    m_interview->close();
    m_endo->close();
    m_detailed->load(m_data.chart);
    openChart(); // a new patient's too: nothing of the last card's chart may go into his
    setModified(false);
    if (!m_data.isNew()) {
        m_endo->open(m_store, m_data.patientId(), m_doctor);
        // A questionnaire with unanswered questions is offered for saving at once.
        if (m_interview->open(m_store, m_data.patientId(), m_data.patient.value(QStringLiteral("PLEC")), m_doctor)
            && m_interview->sheet().offeredForSaving())
            m_saveAction->setEnabled(true);
    }
    if (!m_data.isNew()) {
        m_personal->applyPesel();
        m_warningTimer.start();
    }
    m_personal->field(QStringLiteral("Nazwisko"))->setFocus();
    updateStatementAction();
    updatePrintActions();
    return true;
}

void PatientCardWindow::openChart()
{
    // Read at every opening: the dictionary is small and a practice may have given it new rows.
    ToothDictionary dictionary = ToothDictionary::load(m_store->database());
    // A database made without our tooth pictures gets them now; one that cannot take them shows
    // its teeth plain and says so once.
    if (!dictionary.missingTeeth().isEmpty() && ToothDictionary::install(m_store))
        dictionary = ToothDictionary::load(m_store->database());
    m_chart->open(dictionary, TextureCache::configurationOf(m_store->database()), m_data.teeth,
                  ToothPhotos::photographedTeeth(m_data.chart, m_store->imagesFolder()),
                  ToothPhotos::describedTeeth(m_data.chart));
    if (QString error; !m_perio->open(m_store, m_data.patientId(), m_doctor, &error))
        Messages::error(error, this);
}

void PatientCardWindow::refreshToothMarkers()
{
    QSet<int> photos = ToothPhotos::photographedTeeth(m_data.chart, m_store->imagesFolder());
    for (int tooth : ChartStates::teeth()) {
        if (const std::optional<QImage> waiting = m_toothPhotos.pending(tooth)) {
            if (waiting->isNull())
                photos.remove(tooth);
            else
                photos.insert(tooth);
        }
    }
    m_chart->setMarkers(photos, ToothPhotos::describedTeeth(m_data.chart));
}

void PatientCardWindow::editToothDescription(int tooth)
{
    if (!ChartStates::isTooth(tooth))
        return;
    const QString column = ToothPhotos::descriptionColumn(tooth);
    ToothDetailWindow window(this);
    const std::optional<QString> text = window.editDescription(tooth, store::textOf(m_data.chart.value(column)));
    if (!text)
        return; // "Anuluj": this description as it was, everything else of the card too
    // Kept for the card's save, which writes it with the chart.
    if (*text != store::textOf(m_data.chart.value(column)))
        m_data.chart.insert(column, *text);
    refreshToothMarkers();
    setModified(true);
}

void PatientCardWindow::editToothPhotograph(int tooth)
{
    if (!ChartStates::isTooth(tooth) || m_data.isNew())
        return;
    if (m_store->imagesFolder().isEmpty()) {
        Messages::error(QStringLiteral("Błąd katalogu obrazów VORTAN."), this);
        return;
    }
    const QString stored = m_data.chart.value(ToothPhotos::photoColumn(tooth)).toString();
    QImage picture;
    QString loadError;
    if (const std::optional<QImage> waiting = m_toothPhotos.pending(tooth)) {
        picture = *waiting;
    } else if (!stored.trimmed().isEmpty()) {
        const QString path = imaging::PictureFile::resolve(stored, m_store->imagesFolder());
        if (!path.isEmpty()) {
            const std::optional<QImage> read = imaging::PictureFile::read(path);
            if (read) {
                picture = *read;
            } else {
                loadError = QStringLiteral("Nie można odczytać pliku ") + path + QStringLiteral(" ze zdjęciem wybranego zęba.");
                Messages::error(loadError, this);
            }
        }
    }
    ToothDetailWindow window(this);
    connect(&window, &ToothDetailWindow::pictureClicked, this, [this, &window, stored](int clicked) {
        // The viewer only hands the picture back: the card's save writes it.
        imaging::PictureWindow viewer(&window);
        viewer.setHandBackOnly(true);
        connect(&viewer, &imaging::PictureWindow::pictureChosen, &window,
                [&window](imaging::PictureWindow::Kind, const QImage &chosen) { window.showPicture(chosen); });
        connect(&viewer, &imaging::PictureWindow::pictureCleared, &window,
                [&window](imaging::PictureWindow::Kind) { window.showPicture(QImage()); });
        viewer.edit(imaging::PictureWindow::Kind::Tooth, m_store->imagesFolder(), stored,
                    ToothPhotos::fileName(m_data.patientId(), clicked), QString::number(clicked));
    });
    const std::optional<QImage> changed = window.editPhotograph(tooth, picture, loadError);
    if (!changed)
        return;
    if (changed->isNull())
        m_toothPhotos.remove(tooth);
    else
        m_toothPhotos.choose(tooth, *changed);
    refreshToothMarkers();
    setModified(true);
}

void PatientCardWindow::showReferral(int extId)
{
    // A patient recorded as his own referrer shows none.
    if (!isValidReferrer(extId, m_data.patientId())) {
        m_personal->setReferral(0, QStringLiteral("Pacjent z polecenia"));
        return;
    }
    const auto name = CardStore(m_store).patientName(extId);
    m_personal->setReferral(extId, name ? referralHint(name->first, name->second)
                                        : QStringLiteral("Wybierz Pacjenta, który polecił nasze usługi"));
}

void PatientCardWindow::chooseReferrer(bool checked)
{
    if (!checked) {
        m_personal->setReferral(0, QStringLiteral("Pacjent z polecenia"));
        setModified(true);
        return;
    }
    ReferrerChooserWindow chooser(m_store, this);
    const std::optional<int> chosen = chooser.choose(m_data.patientId());
    if (!chosen) {
        // Cancelled: the box goes back unticked, the stored referrer stays as it was.
        m_personal->setReferralChecked(false);
        return;
    }
    const auto name = CardStore(m_store).patientName(*chosen);
    m_personal->setReferral(*chosen, name ? referralHint(name->first, name->second) : QString());
    setModified(true);
}

void PatientCardWindow::showImportantNote()
{
    m_warningTimer.stop();
    const QString warning = importantNoteWarning(m_data.patient.value(QStringLiteral("PODPIS")).toString());
    if (!warning.isEmpty())
        Messages::warning(warning, this);
}

bool PatientCardWindow::save()
{
    CardData edited = m_data;
    m_personal->store(edited);
    m_detailed->store(edited);
    edited.teeth = m_chart->teeth();
    const QString missing = patients::PatientRegister::validateBasicData(
        edited.patient.value(QStringLiteral("NAZWISKO")).toString(), edited.patient.value(QStringLiteral("IMIE")).toString(),
        edited.patient.value(QStringLiteral("URODZONY")).toDate());
    if (!missing.isEmpty()) {
        Messages::warning(missing, this);
        return false;
    }
    // The photograph goes with the save: its file is written inside the save's transaction, and
    // put back as it was when the database then refuses.
    const QString storedPhotoPath = imaging::PictureFile::resolve(m_data.patient.value(QStringLiteral("ZDJECIE")).toString(),
                                                                  m_store->imagesFolder());
    imaging::PictureTarget photoTarget;
    std::optional<QByteArray> photoBefore; // the file's old bytes, once it has been written over
    bool photoWritten = false;
    if (m_photoChange == PhotoChange::Chosen) {
        photoTarget = imaging::pictureTarget(m_data.patient.value(QStringLiteral("ZDJECIE")).toString(),
                                             m_store->imagesFolder(), patientPhotoFileName(m_data.patientId()));
        if (photoTarget.path.isEmpty()) {
            Messages::error(photoTarget.error, this);
            return false;
        }
        edited.patient.insert(QStringLiteral("ZDJECIE"), photoTarget.storedValue);
    } else if (m_photoChange == PhotoChange::Cleared) {
        edited.patient.insert(QStringLiteral("ZDJECIE"), QString());
    }
    if (QString toothError; !m_data.isNew()
        && !m_toothPhotos.prepare(edited.chart, m_data.patientId(), m_store->imagesFolder(), &toothError)) {
        Messages::error(toothError, this);
        return false;
    }
    // Every periodontal record changed since it was read, each under its own stamp.
    const QList<PerioRecord> perioChanged = m_perio->records().changedRows();
    QHash<int, QVariant> perioStamps;
    std::optional<store::WriteResult> perioFailure;
    const auto writePerio = [&](QString *perioError) {
        for (const PerioRecord &record : perioChanged) {
            const store::WriteResult written = PerioStore(m_store).write(record);
            if (!written.ok()) {
                perioFailure = written;
                *perioError = written.message;
                return false;
            }
            perioStamps.insert(record.id, written.stamp);
        }
        return true;
    };
    const QImage photo = m_personal->photo();
    // The questionnaire and the endodontic edits go in the card's transaction; the pages take
    // them back only once it is committed.
    InterviewSheet interview = m_interview->sheet();
    QList<EndoRecord> endo = m_endo->changedRecords();
    QString pageTable;
    bool pageConflict = false;
    const auto writePages = [&](QString *pageError) {
        if (m_interview->isOpen()) {
            interview.setDoctor(m_doctor);
            const InterviewSheet::SaveResult written = interview.write(m_store, pageError);
            if (written != InterviewSheet::SaveResult::Saved) {
                pageTable = QStringLiteral("WYWIAD");
                pageConflict = written == InterviewSheet::SaveResult::ChangedElsewhere;
                return false;
            }
        }
        EndoRecords records(m_store);
        for (EndoRecord &record : endo) {
            const store::WriteResult written = records.write(record);
            if (!written.ok()) {
                pageTable = QStringLiteral("ENDO");
                pageConflict = written.status == store::WriteResult::Status::ChangedElsewhere;
                *pageError = written.message;
                return false;
            }
        }
        return true;
    };
    const auto writePhoto = [&](int, QString *photoError) {
        if (!writePerio(photoError) || !writePages(photoError) || !m_toothPhotos.writeFiles(photoError))
            return false;
        if (m_photoChange != PhotoChange::Chosen)
            return true;
        if (QFile old(photoTarget.path); old.exists() && old.open(QIODevice::ReadOnly))
            photoBefore = old.readAll();
        photoWritten = imaging::PictureFile::write(photoTarget.path, photo, photoError);
        return photoWritten;
    };

    QString error, table;
    CardStore::SaveResult result;
    m_progress->setText(QStringLiteral("Zapis Pacjenta do bazy Firebird"));
    {
        BusyCursor busy;
        result = CardStore(m_store).save(edited, &error, &table, writePhoto);
    }
    if (result != CardStore::SaveResult::Saved && photoWritten) {
        if (photoBefore) {
            QSaveFile back(photoTarget.path);
            if (back.open(QIODevice::WriteOnly) && back.write(*photoBefore) == photoBefore->size())
                back.commit();
        } else {
            QFile::remove(photoTarget.path);
        }
    }
    if (result != CardStore::SaveResult::Saved)
        m_toothPhotos.restoreFiles();
    if (perioFailure) {
        table = QStringLiteral("PERIO");
        if (perioFailure->status == store::WriteResult::Status::ChangedElsewhere)
            result = CardStore::SaveResult::ChangedElsewhere;
    }
    if (result != CardStore::SaveResult::Saved && !pageTable.isEmpty()) {
        table = pageTable;
        if (pageConflict)
            result = CardStore::SaveResult::ChangedElsewhere;
    }
    if (result != CardStore::SaveResult::Saved) {
        m_progress->clear();
        if (table == QLatin1String("KARTY"))
            Messages::information(QStringLiteral("BŁĄD zapisu Karty"), this);
        // The window stays open with everything typed.
        Messages::error(result == CardStore::SaveResult::ChangedElsewhere
                            ? error
                            : QStringLiteral("Błąd zapisu tabeli ") + table + QStringLiteral("\n") + error,
                        this);
        return false;
    }
    m_progress->setText(m_closing ? QStringLiteral("Pacjent zapisany FB SQL") + QStringLiteral("; Zapis Karty Pacjenta")
                                  : QStringLiteral("Pacjent zapisany do bazy Firebird") + QStringLiteral("; Karta Pacjenta Zapisana"));
    // A cleared photograph's file is put aside, never left for a later patient with this number.
    if (m_photoChange == PhotoChange::Cleared && !storedPhotoPath.isEmpty())
        QFile::rename(storedPhotoPath, patients::PatientRegister::asideName(storedPhotoPath, QDate::currentDate()));
    m_photoChange = PhotoChange::None;
    m_toothPhotos.saved();
    m_perio->records().markSaved(perioStamps);
    if (!perioChanged.isEmpty()) {
        m_progress->setText(m_progress->text() + QStringLiteral("; Wywiad Perio Zapisany"));
        emit refreshRequested(QStringLiteral("perio"));
    }
    m_data = edited;
    m_chart->markSaved();
    refreshToothMarkers();
    m_personal->load(m_data, m_personal->photo());
    m_detailed->load(m_data.chart);
    setModified(false);
    if (m_interview->isOpen()) {
        m_interview->setSheet(interview);
        emit refreshRequested(QStringLiteral("wywiad"));
    }
    if (!endo.isEmpty()) {
        m_endo->adopt(endo);
        emit refreshRequested(QStringLiteral("ENDO"));
    }
    emit refreshRequested(QStringLiteral("PACJENCI"));
    updateStatementAction();
    updatePrintActions();
    emit patientSaved(m_data.patientId());
    return true;
}

QImage PatientCardWindow::storedPhoto() const
{
    const QString stored = m_data.patient.value(QStringLiteral("ZDJECIE")).toString();
    if (stored.trimmed().isEmpty() || m_store->imagesFolder().isEmpty())
        return {};
    const QString path = imaging::PictureFile::resolve(stored, m_store->imagesFolder());
    if (path.isEmpty())
        return {};
    return imaging::PictureFile::read(path).value_or(QImage()); // an unreadable file shows no picture
}

void PatientCardWindow::editPhotograph()
{
    if (m_data.isNew()) {
        Messages::information(QStringLiteral("Zdjęcie można dodać po zapisaniu danych nowego Pacjenta."), this);
        return;
    }
    if (m_store->imagesFolder().isEmpty()) {
        Messages::error(QStringLiteral("Błąd katalogu obrazów VORTAN."), this);
        return;
    }
    // The picture is only handed back here: the card's save writes it, and "Nie" on the close
    // question leaves the file as it was.
    imaging::PictureWindow viewer(this);
    viewer.setHandBackOnly(true);
    connect(&viewer, &imaging::PictureWindow::pictureChosen, this, [this](imaging::PictureWindow::Kind, const QImage &picture) {
        m_photoChange = PhotoChange::Chosen;
        m_personal->setPhoto(picture);
        setModified(true);
    });
    connect(&viewer, &imaging::PictureWindow::pictureCleared, this, [this](imaging::PictureWindow::Kind) {
        m_photoChange = PhotoChange::Cleared;
        m_personal->setPhoto(QImage());
        setModified(true);
    });
    const QString subject = m_personal->field(QStringLiteral("Nazwisko"))->text() + QLatin1Char(' ')
                          + m_personal->field(QStringLiteral("Imię"))->text();
    viewer.edit(imaging::PictureWindow::Kind::Patient, m_store->imagesFolder(),
                m_data.patient.value(QStringLiteral("ZDJECIE")).toString(), patientPhotoFileName(m_data.patientId()), subject);
}

void PatientCardWindow::editNotes()
{
    const QString name = m_personal->field(QStringLiteral("Nazwisko"))->text() + QStringLiteral(", ")
                       + m_personal->field(QStringLiteral("Imię"))->text();
    PatientNotesWindow window(this);
    const std::optional<QString> notes = window.edit(name, m_data.patient.value(QStringLiteral("UWAGI")).toString(),
                                                     [this](const QString &text) { return keepNotes(text); });
    if (notes)
        m_personal->setNotes(*notes);
}

bool PatientCardWindow::keepNotes(const QString &notes)
{
    if (m_data.isNew()) {
        m_data.patient.insert(QStringLiteral("UWAGI"), notes); // saved with the new patient
        setModified(true);
        return true;
    }
    const store::WriteResult written = CardStore(m_store).writeNotes(m_data, notes);
    if (written.status == store::WriteResult::Status::ChangedElsewhere) {
        Messages::warning(written.message, this);
        return false;
    }
    if (!written.ok()) {
        Messages::error(QStringLiteral("Błąd zapisu tabeli PACJENCI\n") + written.message, this);
        return false;
    }
    emit refreshRequested(QStringLiteral("PACJENCI"));
    return true;
}

bool PatientCardWindow::confirmClose()
{
    if (!isModified())
        return true;
    switch (Messages::ask(Messages::Kind::Confirmation, QStringLiteral("Czy zapisać zmiany ?"),
                          Messages::Buttons::YesNoCancel, this)) {
    case Messages::Answer::Cancel:
        return false;
    case Messages::Answer::Yes:
        return save();
    default:
        return true;
    }
}

void PatientCardWindow::closeCard()
{
    m_returnTarget = ReturnTarget::None;
    close();
}

void PatientCardWindow::openVisits()
{
    m_returnTarget = ReturnTarget::Visits;
    close();
}

void PatientCardWindow::openSchedule()
{
    m_returnTarget = ReturnTarget::Schedule;
    close();
}

void PatientCardWindow::closeEvent(QCloseEvent *event)
{
    if (!m_closing && !confirmClose()) {
        m_returnTarget = ReturnTarget::None;
        event->ignore();
        return;
    }
    m_closing = true;
    m_warningTimer.stop();
    QDialog::closeEvent(event);
}

void PatientCardWindow::reject()
{
    // Escape asks like the close box; the close box ends up here once it has asked.
    if (!m_closing && !confirmClose()) {
        m_returnTarget = ReturnTarget::None;
        return;
    }
    m_closing = true;
    m_warningTimer.stop();
    QDialog::reject();
}

void PatientCardWindow::updatePrintActions()
{
    const bool stored = !m_data.isNew() && m_data.patientId() > 0;
    const bool printable = isSignalConnected(QMetaMethod::fromSignal(&PatientCardWindow::printRequested));
    // Without a chart row there is nothing to print on the card.
    m_printAction->setEnabled(stored && printable && m_data.chartId() > 0);
    m_historyAction->setEnabled(stored && isSignalConnected(QMetaMethod::fromSignal(&PatientCardWindow::historyRequested)));
    m_interview->setPrintable(stored && printable && m_interview->isOpen());
}

void PatientCardWindow::printCard()
{
    if (m_data.isNew() || m_data.chartId() <= 0)
        return;
    // The card as it is shown, unsaved edits included, taken once: the preview never reads again.
    CardData shown = m_data;
    m_personal->store(shown);
    m_detailed->store(shown);
    shown.teeth = m_chart->teeth();
    reports::CardSheet sheet;
    {
        BusyCursor busy;
        sheet = CardPrint::fromCard(shown, m_personal->photo(), CardPrint::readPractice(m_store->database()));
        CardPrint::addChart(sheet, shown.teeth, [this](int tooth) { return m_chart->glyphImage(tooth); });
    }
    emit printRequested(reports::cardReport(sheet, QDateTime::currentDateTime()));
}

void PatientCardWindow::printQuestionnaire(bool saveFirst)
{
    if (m_data.isNew())
        return;
    const int patient = m_data.patientId();
    bool written = false;
    if (saveFirst && m_interview->isOpen()) {
        InterviewSheet answers = m_interview->sheet();
        answers.setDoctor(m_doctor);
        QString error;
        written = answers.write(m_store, &error) == InterviewSheet::SaveResult::Saved;
        if (written)
            emit refreshRequested(QStringLiteral("wywiad"));
        else // printed as stored; the answers typed stay on the page for the card's save
            Messages::error(QStringLiteral("Błąd zapisu tabeli WYWIAD") + (error.isEmpty() ? QString() : QStringLiteral("\n") + error), this);
    }
    QString error;
    std::optional<reports::QuestionnaireSheet> sheet;
    {
        BusyCursor busy;
        sheet = CardPrint::readQuestionnaire(m_store->database(), patient, &error);
    }
    if (!sheet)
        Messages::error(QStringLiteral("Błąd odczytu tabeli WYWIAD\n") + error, this);
    // The working copy is built again from what is stored, as when the card opened.
    if (written)
        m_interview->open(m_store, patient, m_data.patient.value(QStringLiteral("PLEC")), m_doctor);
    if (sheet)
        emit printRequested(reports::questionnaireReport(*sheet, QDateTime::currentDateTime()));
}

void PatientCardWindow::showHistory()
{
    if (!m_data.isNew())
        emit historyRequested(m_data.patientId());
}

void PatientCardWindow::updateStatementAction()
{
    m_statementAction->setEnabled(!m_data.isNew() && m_data.patientId() > 0
                                  && isSignalConnected(QMetaMethod::fromSignal(&PatientCardWindow::statementRequested)));
}

} // namespace vortan::chart
