#pragma once

#include <QList>
#include <QString>
#include <QVariantMap>

namespace vortan::chart {

// The 32 teeth of one chart while it is open: each tooth's state string and type, by FDI number
// (11-18, 21-28, 31-38, 41-48), read from and written to the chart row's Z<t>STAN and Z<t>TYP.
// Only the teeth changed since loading are written back, so two workstations marking different
// teeth of one chart keep both changes.
class ChartStates
{
public:
    // The 32 tooth numbers, quadrant by quadrant.
    static const QList<int> &teeth();
    static bool isTooth(int tooth);
    static QString stateColumn(int tooth) { return QStringLiteral("Z%1STAN").arg(tooth); }
    static QString typeColumn(int tooth) { return QStringLiteral("Z%1TYP").arg(tooth); }
    // Quadrant 1-4 and position 1-8 of a tooth number.
    static int quadrant(int tooth) { return tooth / 10; }
    static int position(int tooth) { return tooth % 10; }

    ChartStates();
    static ChartStates fromRow(const QVariantMap &chartRow);

    QString state(int tooth) const;
    QString type(int tooth) const;
    void setState(int tooth, const QString &state);
    void setType(int tooth, const QString &type);

    // The columns of the teeth changed since loading, for the chart row's update.
    QVariantMap changedColumns() const;
    bool isChanged() const { return !changedColumns().isEmpty(); }
    // After a save: what is held now counts as loaded.
    void markSaved();

private:
    static int index(int tooth);

    QList<QString> m_states, m_types;
    QList<QString> m_loadedStates, m_loadedTypes;
};

} // namespace vortan::chart
