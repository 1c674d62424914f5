#pragma once

#include "reports/pagecommands.h"

#include <QDate>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QTextStream>

#include <functional>
#include <optional>

namespace vortan::admin {

// The options of one "report NAME" call, checked against what the report accepts.
class ReportOptions
{
public:
    QString database;                // resolved the way every command resolves it
    QHash<QString, QString> values;  // "--patient" -> "12"

    bool has(const QString &name) const { return values.contains(name); }
    QString value(const QString &name) const { return values.value(name); }
    // A positive record number; on a bad or missing value `problem` says why.
    std::optional<int> id(const QString &name, QString *problem) const;
    // "2026-12-08" or "08.12.2026"; `fallback` when the option is absent.
    std::optional<QDate> date(const QString &name, const QDate &fallback, QString *problem) const;
};

// A printout or report reachable without a window: its name after "report", the options it
// accepts besides --database (those in `required` must be given), a line of help, and what runs it.
// `run` returns the process's exit status: 0 done, 1 failed, 2 wrong call.
struct ReportCommand
{
    QString name;
    QString usage;        // "--patient ID --pdf PLIK"
    QString description;  // Polish, for "report --help"
    QStringList options;
    QStringList required;
    std::function<int(const ReportOptions &options, QTextStream &out, QTextStream &err)> run;
    QStringList flags;    // options given alone, without a value ("--new"); has() tells them
};

// Every report of the tool, in the order "report --help" lists them.
const QList<ReportCommand> &reportCommands();

// "report NAME [OPTIONS]" with the arguments after "report"; "report --help" lists the reports.
int reportCommand(const QStringList &args, QTextStream &out, QTextStream &err);
QString reportUsage();

// Writes a laid-out report as a PDF and says so; the exit status.
int writeReportPdf(const reports::RenderedReport &report, const QString &path, QTextStream &out, QTextStream &err);

} // namespace vortan::admin
