#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace vortan {

// The registry values the program reads and writes (those of the database server and of the imaging
// programs) live in registry.ini in the program folder: one section per key, written in full
// ("HKEY_CURRENT_USER\Software\Gendex\VixWin32\Patient"), names without regard to case. Strings
// are stored as they are, numbers as "dword:0000000a", bytes as "hex:00,f0,...". A key whose
// section is missing cannot be opened.
class Registry
{
public:
    static const QString LocalMachine; // "HKEY_LOCAL_MACHINE\"
    static const QString CurrentUser;  // "HKEY_CURRENT_USER\"

    static QString filePath();
    static bool keyExists(const QString &key);
    static std::optional<QString> string(const QString &key, const QString &name);
    static std::optional<quint32> dword(const QString &key, const QString &name);
    static std::optional<QByteArray> binary(const QString &key, const QString &name);
    static bool setString(const QString &key, const QString &name, const QString &value);
    static bool setDword(const QString &key, const QString &name, quint32 value);
    static bool setBinary(const QString &key, const QString &name, const QByteArray &value);
};

} // namespace vortan
