#pragma once

#include <QString>
#include <QStringList>

namespace vortan {

// One INI file read and written by the rules of Windows' profile functions, because the files are
// shared with the Windows programs and their users edit them by hand (QSettings would escape
// backslashes, match names by case and write UTF-8 only):
//  - section and key names match without regard to case; the first match wins (a key is looked up
//    in the first section of that name only);
//  - blanks around names and values are trimmed and one pair of enclosing quotes ("..." or '...')
//    is removed; there are no escapes, so "C:\TW\" stays as written;
//  - lines without "=" and lines starting with ";" are ignored;
//  - lines end with CRLF, LF or a bare CR;
//  - text is UTF-8 when the file starts with a BOM, or when it is valid UTF-8 whose every character
//    also exists in Windows-1250 (our own Windows-1250 writes can form valid UTF-8 of Cyrillic
//    letters by chance: "KÓŁKO"); else Windows-1250.
// Every read goes to the file, so a change made by another program is seen at once; a missing file
// reads as empty and is never created by reading.
//
// A write touches only the line it changes: comments, order, spelling and every byte of the other
// lines stay as they were. It keeps the file's encoding (a file with no bytes above ASCII counts as
// Windows-1250, like a new file, so the Windows programs can still read it), ends the lines it writes
// with CRLF, and replaces the file atomically: a failed
// write leaves the old file whole. A write after which the file would be decoded differently is
// refused, so every key reads back as it was written.
class IniFile
{
public:
    explicit IniFile(QString path);
    // The file `fileName` in `folder`, matched without regard to case as Windows would
    // ("vortan.ini" finds "VORTAN.INI"); the name as given when there is no such file.
    static IniFile inFolder(const QString &folder, const QString &fileName);

    QString path() const { return m_path; }
    bool exists() const;

    QString value(const QString &section, const QString &key,
                  const QString &defaultValue = {}) const;
    // A decimal number, or hexadecimal after "0x" or "$"; the default when absent or not a number.
    int intValue(const QString &section, const QString &key, int defaultValue) const;
    bool contains(const QString &section, const QString &key) const;
    // Key names of the section in file order and spelling, each name once.
    QStringList sectionKeys(const QString &section) const;
    // Every line decoded, without line ends; for the few files that are not sectioned.
    QStringList lines() const;

    // False when the file cannot be written, or the value cannot be held in the file's encoding
    // (Windows-1250 has no emoji or Cyrillic; a UTF-8 file without a BOM holds only what
    // Windows-1250 holds), or the file would then read back differently, or a name contains "=",
    // "]" or a line break.
    bool setValue(const QString &section, const QString &key, const QString &value);
    // Removes every line of the key in its section; true also when there was none.
    bool removeKey(const QString &section, const QString &key);
    // Why the last setValue() or removeKey() failed.
    QString errorString() const { return m_errorString; }

private:
    bool save(const QByteArray &bytes);
    bool fail(const QString &message);

    QString m_path;
    QString m_errorString;
};

} // namespace vortan
