#include "cfgeditor.h"

#include "cfgstore.h"

#include "store/recordstore.h"

namespace vortan::config {

CfgEditor::CfgEditor(store::RecordStore *store) : m_store(store) {}

bool CfgEditor::load(QString *error)
{
    CfgStore cfg(m_store);
    if (!cfg.complete(error))
        return false;
    const std::optional<QVariantMap> row = cfg.read(error);
    if (!row)
        return false;
    m_row = *row;
    m_changes.clear();
    m_vatRates = ConfigFields::vatRates(m_store->database()).value_or(QStringList());
    return true;
}

QVariant CfgEditor::value(const QString &column) const
{
    const QString name = column.toUpper();
    return m_changes.contains(name) ? m_changes.value(name) : m_row.value(name);
}

bool CfgEditor::set(const QString &column, const QVariant &value)
{
    const ConfigField *field = ConfigFields::find(column);
    if (!field)
        return false;
    if (ConfigFields::sameValue(*field, value, m_row.value(field->column)))
        m_changes.remove(field->column);
    else
        m_changes.insert(field->column, value);
    return true;
}

CfgEditor::SaveResult CfgEditor::save()
{
    SaveResult result;
    if (m_changes.isEmpty())
        return result;
    if (const QString problem = ConfigFields::rowProblem(m_row, m_changes, m_vatRates); !problem.isEmpty()) {
        result.outcome = Saved::Refused;
        result.message = problem;
        return result;
    }
    QString error;
    switch (CfgStore(m_store).write(m_changes, m_row.value(QStringLiteral("STAMP")), &error)) {
    case CfgStore::WriteResult::Written:
        break;
    case CfgStore::WriteResult::ChangedElsewhere:
        result.outcome = Saved::ChangedElsewhere;
        result.message = error;
        return result;
    case CfgStore::WriteResult::Failed:
        result.outcome = Saved::Failed;
        result.message = error;
        return result;
    }
    for (const char *column : {"TIMESLICE", "STARTHOUR", "ENDHOUR"})
        result.dayChanged = result.dayChanged || m_changes.contains(QString::fromLatin1(column));
    result.outcome = Saved::Written;
    m_changes.clear();
    if (const std::optional<QVariantMap> row = CfgStore(m_store).read())
        m_row = *row;
    return result;
}

} // namespace vortan::config
