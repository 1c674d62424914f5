#pragma once

#include <QChar>
#include <QString>

namespace vortan::chart {

// A tooth's clinical state: 30 characters, one position per mark. Positions 1-5 carry the surface
// marks, position 3 also the old tooth marker ("Z" healthy, "K" missing), positions 11-30 the
// states 1-20 (state k at position 10 + k). "R" is planned, "B" done, "-" not set.
class ToothState
{
public:
    static constexpr int Length = 30;
    static constexpr QChar Planned = u'R';
    static constexpr QChar Done = u'B';
    static constexpr QChar Unset = u'-';

    // The states the chart's buttons record.
    enum State {
        CariesOrFilling = 1,
        Veneer = 2,
        Crown = 3,
        BridgeCrown = 4,
        BridgePontic = 5,
        Post = 6,
        Implant = 7,
        RootCanal = 8,
        PeriapicalLesion = 9,
        ApexTriangle = 10,
        RootToRebuild = 11,
        Resection = 12,
        Luxation = 13,
        Extraction = 14,
        Healthy = 15,
        Missing = 16,
        CanalRetreatment = 17,
    };
    static constexpr int HighestState = 20;

    // "--Z---------------------------": what every cleared tooth holds.
    static QString cleared();

    // A stored value as the chart works with it: null gives the cleared string; anything shorter
    // than 30 characters is padded with "-" so every position exists (stored strings of other
    // programs are sometimes shorter); a longer one is cut to 30.
    static QString fromStored(const QVariant &stored);
    // A stored tooth type: empty or null is a permanent tooth "S", else its first character.
    static QString typeFromStored(const QVariant &stored);

    // State k (1-20) recorded with the letter "R" or "B". For state 1 the clicked surface (1-5, or
    // 0 for a click that hit none) is marked as well. Extraction, healthy and missing wipe every
    // other mark; any other state removes "root to rebuild" (unless it is that state) and the
    // marks of states 14-20; an implant recorded over an implant starts from a cleared tooth.
    static QString applied(const QString &state, int k, QChar letter, int surface = 0);

    static bool isSet(const QString &state, int k) { return at(state, 10 + k) != Unset; }
    // A tooth that takes part in a bridge: a bridge crown or pontic is set.
    static bool isBridgeElement(const QString &state) { return isSet(state, BridgeCrown) || isSet(state, BridgePontic); }
    // No state at all among positions 11-30: the plain tooth is shown.
    static bool showsPlainTooth(const QString &state);
    // The colour of the caries/filling dot from the surface marks: done when more surfaces are
    // done than planned, planned otherwise; no letter at all when no surface is marked.
    static QChar surfaceDotLetter(const QString &state);

private:
    // The character at a position counted from 1; "-" past the end.
    static QChar at(const QString &state, int position)
    {
        return position >= 1 && position <= state.size() ? state.at(position - 1) : Unset;
    }
};

} // namespace vortan::chart
