#include "cardreportcommand.h"

#include "toolstore.h"

#include "chart/cardprint.h"
#include "chart/chartpainter.h"
#include "chart/texturecache.h"
#include "chart/toothdictionary.h"
#include "chart/toothdrawings.h"
#include "core/programfolder.h"
#include "core/workstationsettings.h"
#include "reports/cardreport.h"

#include <QDir>
#include <QTemporaryDir>

namespace vortan::admin {

namespace {

// Where the program keeps its pictures: the folder set for the workstation, else the one beside a
// database kept in the program folder.
QString imagesFolder()
{
    const QString set = WorkstationSettings::text(Setting::ImagesPath);
    if (!set.trimmed().isEmpty())
        return set;
    const QString beside = ProgramFolder::path() + QStringLiteral("/DANE/IMG/");
    return QDir(beside).exists() ? beside : QString();
}

} // namespace

int cardReport(const ReportOptions &options, QTextStream &out, QTextStream &err)
{
    QString problem;
    const std::optional<int> patient = options.id(QStringLiteral("--patient"), &problem);
    if (!patient) {
        err << problem << "\n";
        return 2;
    }
    ToolConnection connection(QStringLiteral("vortan-admin-card"), options.database);
    if (!connection.isOpen()) {
        err << connection.failure() << "\n";
        return 2;
    }
    const QSqlDatabase db = connection.database();
    // A database the program has not opened yet lacks the tooth pictures it installs: the
    // delivered ones are drawn instead (a report writes nothing).
    chart::ToothDictionary dictionary = chart::ToothDictionary::load(db);
    const bool delivered = !dictionary.missingTeeth().isEmpty();
    if (delivered)
        dictionary = chart::ToothDictionary::drawn();
    QTemporaryDir cache;
    chart::TextureCache textures(cache.path(), delivered ? chart::TextureCache::Source([](const QString &name) {
                                                               return chart::ToothDrawings::texture(name);
                                                           })
                                                         : chart::TextureCache::configurationOf(db));
    const chart::ChartPainter painter(&dictionary, &textures);
    QString error;
    const std::optional<reports::CardSheet> sheet = chart::CardPrint::read(
        db, *patient, imagesFolder(), [&](int tooth, const chart::ChartStates &teeth) { return painter.glyph(tooth, teeth); },
        &error);
    if (!sheet) {
        err << error << "\n";
        return 1;
    }
    return writeReportPdf(reports::cardReport(*sheet, QDateTime::currentDateTime()), options.value(QStringLiteral("--pdf")),
                          out, err);
}

int questionnaireReport(const ReportOptions &options, QTextStream &out, QTextStream &err)
{
    QString problem;
    const std::optional<int> patient = options.id(QStringLiteral("--patient"), &problem);
    if (!patient) {
        err << problem << "\n";
        return 2;
    }
    ToolConnection connection(QStringLiteral("vortan-admin-questionnaire"), options.database);
    if (!connection.isOpen()) {
        err << connection.failure() << "\n";
        return 2;
    }
    QString error;
    const std::optional<reports::QuestionnaireSheet> sheet = chart::CardPrint::readQuestionnaire(connection.database(), *patient, &error);
    if (!sheet) {
        err << error << "\n";
        return 1;
    }
    return writeReportPdf(reports::questionnaireReport(*sheet, QDateTime::currentDateTime()),
                          options.value(QStringLiteral("--pdf")), out, err);
}

} // namespace vortan::admin
