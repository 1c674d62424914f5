/*
 * Builds, reads and updates the 30-character tooth state string with static functions that work
 * only on their arguments.
 */
#include "toothstate.h"

#include <QVariant>

namespace vortan::chart {

QString ToothState::cleared()
{
    QString state(Length, Unset);
    // Position 3 holds the healthy marker.
    state[2] = u'Z';
    return state;
}

QString ToothState::fromStored(const QVariant &stored)
{
    if (stored.isNull())
        return cleared();
    const QString state = stored.toString();
    if (state.isEmpty())
        return cleared();
    // Pads with "-" or cuts, so the result is always 30 characters.
    return state.leftJustified(Length, Unset, true);
}

QString ToothState::typeFromStored(const QVariant &stored)
{
    const QString type = stored.toString().trimmed();
    return type.isEmpty() ? QStringLiteral("S") : type.left(1);
}

QString ToothState::applied(const QString &state, int k, QChar letter, int surface)
{
    QString result = state.leftJustified(Length, Unset, true);
    // Out-of-range states or other letters give the padded copy unchanged.
    if (k < 1 || k > HighestState || (letter != Planned && letter != Done))
        return result;
    if (k == CariesOrFilling) {
        if (surface >= 1 && surface <= 5)
            result[surface - 1] = letter;
        // Position 11 is always marked. For example, a done filling on surface 2 sets positions 2
        // and 11 to "B".
        result[10] = letter;
        return result;
    }
    if (k == Extraction || k == Healthy || k == Missing) {
        result = cleared();
    } else {
        // Position 21 is the "root to rebuild" mark.
        if (k != RootToRebuild)
            result[10 + RootToRebuild - 1] = Unset;
        // The incoming state is tested; the size guard covers stored strings that are too short.
        if (k == Implant && state.size() >= 10 + Implant && state.at(10 + Implant - 1) != Unset)
            result = cleared();
        // Positions 24-30, the states 14-20, are cleared.
        for (int position = 10 + Extraction; position <= Length; ++position)
            result[position - 1] = Unset;
    }
    result[10 + k - 1] = letter;
    return result;
}

bool ToothState::showsPlainTooth(const QString &state)
{
    for (int position = 11; position <= Length; ++position)
        if (at(state, position) != Unset)
            return false;
    return true;
}

QChar ToothState::surfaceDotLetter(const QString &state)
{
    int planned = 0, done = 0;
    for (int position = 1; position <= 5; ++position) {
        const QChar mark = at(state, position);
        planned += mark == Planned;
        done += mark == Done;
    }
    if (planned == 0 && done == 0)
        return QChar();
    // A tie goes to planned: two done and two planned give "R".
    return done > planned ? Done : Planned;
}

} // namespace vortan::chart
