#pragma once

#include <QObject>

namespace vortan::schedule {

// The doctor this workstation works for and the permission level in force. The level comes only
// from the current doctor: opening someone else's record never changes it.
class CurrentDoctor : public QObject
{
    Q_OBJECT
public:
    static CurrentDoctor &instance();

    int lid() const { return m_lid; }
    int level() const { return m_level; }
    bool isSet() const { return m_lid != 0; }

    void set(int lid, int level);
    void clear() { set(0, 0); }

signals:
    void changed();

private:
    int m_lid = 0;
    int m_level = 0;
};

// Who may do what in the doctors window: levels 1 "Administrator", 2 "Lekarz", 3 "Personel";
// 0 none chosen.
namespace Permissions {
constexpr int Administrator = 1;
constexpr int Doctor = 2;
constexpr int Staff = 3;

inline bool canAdd(int level) { return level == Administrator; }
inline bool canDelete(int level) { return level == Administrator; }
inline bool canEdit(int level, bool ownRecord) { return level == Administrator || (level == Doctor && ownRecord); }
inline bool canSetPassword(int level, bool ownRecord)
{
    return ownRecord && (level == Administrator || level == Doctor);
}
} // namespace Permissions

} // namespace vortan::schedule
