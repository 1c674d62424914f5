/*
 * Keeps two copies of each tooth's state string and type: the working one the card edits, and the
 * one last loaded or saved. The 32 slots run quadrant by quadrant: 11 → 0, 18 → 7, 21 → 8, 48 →
 * 31. Any other number gives index -1, which setters ignore and getters read as an empty string.
 * changedColumns compares the two copies tooth by tooth, and markSaved makes them equal again.
 */
#include "chartstates.h"

#include "toothstate.h"

namespace vortan::chart {

const QList<int> &ChartStates::teeth()
{
    static const QList<int> numbers = [] {
        QList<int> list;
        for (int quadrant = 1; quadrant <= 4; ++quadrant)
            for (int position = 1; position <= 8; ++position)
                list << quadrant * 10 + position;
        return list;
    }();
    return numbers;
}

bool ChartStates::isTooth(int tooth)
{
    // Rejects numbers such as 10, 19 or 50, and negatives, whose quadrant falls below 1.
    return quadrant(tooth) >= 1 && quadrant(tooth) <= 4 && position(tooth) >= 1 && position(tooth) <= 8;
}

int ChartStates::index(int tooth)
{
    return isTooth(tooth) ? (quadrant(tooth) - 1) * 8 + position(tooth) - 1 : -1;
}

// Both copies start equal, so a fresh chart reports no change until a tooth is set.
ChartStates::ChartStates()
    : m_states(32, ToothState::cleared()), m_types(32, QStringLiteral("S")), m_loadedStates(m_states),
      m_loadedTypes(m_types)
{
}

ChartStates ChartStates::fromRow(const QVariantMap &chartRow)
{
    ChartStates chart;
    for (int tooth : teeth()) {
        const int i = index(tooth);
        chart.m_states[i] = ToothState::fromStored(chartRow.value(stateColumn(tooth)));
        chart.m_types[i] = ToothState::typeFromStored(chartRow.value(typeColumn(tooth)));
        // What the row held, so a string merely padded on loading is not written back unasked.
        chart.m_loadedStates[i] = chart.m_states[i];
        chart.m_loadedTypes[i] = chart.m_types[i];
    }
    return chart;
}

QString ChartStates::state(int tooth) const
{
    const int i = index(tooth);
    return i < 0 ? QString() : m_states.at(i);
}

QString ChartStates::type(int tooth) const
{
    const int i = index(tooth);
    return i < 0 ? QString() : m_types.at(i);
}

void ChartStates::setState(int tooth, const QString &state)
{
    // The string is padded with Unset or cut to exactly ToothState::Length characters.
    if (const int i = index(tooth); i >= 0)
        m_states[i] = state.leftJustified(ToothState::Length, ToothState::Unset, true);
}

void ChartStates::setType(int tooth, const QString &type)
{
    if (const int i = index(tooth); i >= 0)
        m_types[i] = type.isEmpty() ? QStringLiteral("S") : type.left(1);
}

QVariantMap ChartStates::changedColumns() const
{
    QVariantMap columns;
    for (int tooth : teeth()) {
        const int i = index(tooth);
        if (m_states.at(i) != m_loadedStates.at(i))
            columns.insert(stateColumn(tooth), m_states.at(i));
        if (m_types.at(i) != m_loadedTypes.at(i))
            columns.insert(typeColumn(tooth), m_types.at(i));
    }
    return columns;
}

void ChartStates::markSaved()
{
    m_loadedStates = m_states;
    m_loadedTypes = m_types;
}

} // namespace vortan::chart
