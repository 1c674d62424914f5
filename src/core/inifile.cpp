#include "inifile.h"

#include "win1250.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>

namespace vortan {

namespace {

const QByteArray Utf8Bom("\xEF\xBB\xBF");
const QByteArray LineEnd("\r\n");

enum class Encoding { Win1250, Utf8, Utf8WithBom };

// The file as lines of raw bytes, so that a write can splice in its lines and leave the others as
// they were, byte for byte.
struct Document
{
    Encoding encoding = Encoding::Win1250;
    QList<QByteArray> rawLines; // each with its own line end; the last may have none
    QStringList lines;          // decoded, without line ends
    bool readFailed = false;
};

// Windows trims blanks and tabs only; a no-break space is part of the text.
QStringView trimBlanks(QStringView text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && (text[begin] == u' ' || text[begin] == u'\t'))
        ++begin;
    while (end > begin && (text[end - 1] == u' ' || text[end - 1] == u'\t'))
        --end;
    return text.sliced(begin, end - begin);
}

bool sameName(QStringView a, QStringView b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Length of the line end at the end of `raw`: CRLF, LF or a bare CR (old Macintosh files and
// hand edits); zero for a last line without one.
qsizetype lineEndLength(QByteArrayView raw)
{
    if (raw.endsWith("\r\n"))
        return 2;
    return raw.endsWith('\n') || raw.endsWith('\r') ? 1 : 0;
}

QString decodeLine(const QByteArray &raw, Encoding encoding)
{
    QByteArrayView bytes(raw);
    bytes.chop(lineEndLength(bytes));
    return encoding == Encoding::Win1250 ? Win1250::decode(bytes.toByteArray())
                                         : QString::fromUtf8(bytes);
}

// How a file without a BOM is decoded. Windows-1250 Polish letters can form valid UTF-8 by chance
// ("KÓŁKO" is 4B D3 A3 4B 4F, and D3 A3 is the UTF-8 of Cyrillic "ӣ"), so "valid UTF-8" alone
// would read our own Windows-1250 writes back wrongly. Such chance sequences always decode to
// letters the practice's code page cannot hold (Cyrillic, Armenian, private use ...), while a
// UTF-8 file edited by a person holds Polish text, dashes and quotes. Hence: UTF-8 when the bytes
// are valid UTF-8 and every character they decode to also exists in Windows-1250; otherwise
// Windows-1250. Pure ASCII counts as Windows-1250, like a new file, so the first Polish letter we
// write does not turn a Windows program's file into UTF-8. A write re-checks the result with this
// same rule and is refused when the file would read back differently (see IniFile::setValue).
Encoding detectEncoding(QByteArrayView bytes)
{
    if (bytes.startsWith(Utf8Bom))
        return Encoding::Utf8WithBom;
    const bool hasHighBytes = std::any_of(bytes.cbegin(), bytes.cend(),
                                          [](char c) { return uchar(c) >= 0x80; });
    if (hasHighBytes && bytes.isValidUtf8() && Win1250::canEncode(QString::fromUtf8(bytes)))
        return Encoding::Utf8;
    return Encoding::Win1250;
}

Document parse(QByteArray bytes)
{
    Document document;
    document.encoding = detectEncoding(bytes);
    if (document.encoding == Encoding::Utf8WithBom)
        bytes.remove(0, Utf8Bom.size());
    qsizetype start = 0;
    while (start < bytes.size()) {
        qsizetype end = start;
        while (end < bytes.size() && bytes[end] != '\n' && bytes[end] != '\r')
            ++end;
        if (end < bytes.size())
            end += bytes[end] == '\r' && end + 1 < bytes.size() && bytes[end + 1] == '\n' ? 2 : 1;
        document.rawLines.append(bytes.sliced(start, end - start));
        document.lines.append(decodeLine(document.rawLines.last(), document.encoding));
        start = end;
    }
    return document;
}

Document load(const QString &path)
{
    QFile file(path);
    if (!file.exists())
        return {};
    if (!file.open(QIODevice::ReadOnly)) {
        Document document;
        document.readFailed = true;
        return document;
    }
    return parse(file.readAll());
}

struct LineInfo
{
    enum Kind { Other, Section, Key } kind = Other;
    QString name;
    QString value;
    qsizetype valueStart = 0; // where the value begins in the line, after "=" and blanks
};

LineInfo parseLine(const QString &line)
{
    LineInfo info;
    const QStringView text = trimBlanks(line);
    if (text.startsWith(u'[')) {
        const qsizetype close = text.indexOf(u']');
        info.kind = LineInfo::Section;
        info.name = trimBlanks(close < 0 ? text.sliced(1) : text.sliced(1, close - 1)).toString();
        return info;
    }
    if (text.startsWith(u';'))
        return info;
    const qsizetype equals = line.indexOf(u'=');
    if (equals < 0)
        return info;
    const QStringView name = trimBlanks(QStringView(line).first(equals));
    if (name.isEmpty())
        return info;
    info.kind = LineInfo::Key;
    info.name = name.toString();
    const QStringView afterEquals = QStringView(line).sliced(equals + 1);
    QStringView value = trimBlanks(afterEquals);
    info.valueStart = value.isEmpty() ? line.size() : value.data() - line.constData();
    if (value.size() >= 2 && value.front() == value.back()
        && (value.front() == u'"' || value.front() == u'\'')) {
        value = value.sliced(1, value.size() - 2);
    }
    info.value = value.toString();
    return info;
}

// Lines [first, end) of the first section of that name: first is the header; first < 0 when the
// file has no such section.
struct SectionRange
{
    qsizetype first = -1;
    qsizetype end = -1;
};

SectionRange findSection(const Document &document, const QString &section)
{
    SectionRange range;
    for (qsizetype i = 0; i < document.lines.size(); ++i) {
        const LineInfo info = parseLine(document.lines[i]);
        if (info.kind != LineInfo::Section)
            continue;
        if (range.first >= 0) {
            range.end = i;
            return range;
        }
        if (sameName(info.name, trimBlanks(section)))
            range.first = i;
    }
    if (range.first >= 0)
        range.end = document.lines.size();
    return range;
}

// Index of the first line of the key within the section, or -1.
qsizetype findKey(const Document &document, SectionRange range, const QString &key)
{
    for (qsizetype i = range.first + 1; i < range.end; ++i) {
        const LineInfo info = parseLine(document.lines[i]);
        if (info.kind == LineInfo::Key && sameName(info.name, trimBlanks(key)))
            return i;
    }
    return -1;
}

// A value that the reader would trim or unquote is written in quotes so it reads back unchanged.
QString storedForm(const QString &value)
{
    if (value.isEmpty())
        return value;
    const QChar first = value.front();
    const QChar last = value.back();
    const bool blankAtEdge = first == u' ' || first == u'\t' || last == u' ' || last == u'\t';
    const bool looksQuoted = value.size() >= 2 && first == last && (first == u'"' || first == u'\'');
    return blankAtEdge || looksQuoted ? u'"' + value + u'"' : value;
}

QByteArray joined(const Document &document)
{
    QByteArray bytes = document.encoding == Encoding::Utf8WithBom ? Utf8Bom : QByteArray();
    for (const QByteArray &raw : document.rawLines)
        bytes += raw;
    return bytes;
}

bool hasLineBreak(const QString &text)
{
    return text.contains(u'\n') || text.contains(u'\r');
}

} // namespace

IniFile::IniFile(QString path)
    : m_path(std::move(path))
{
}

IniFile IniFile::inFolder(const QString &folder, const QString &fileName)
{
    const QDir dir(folder);
    if (!dir.exists(fileName)) {
        const QStringList names = dir.entryList(QDir::Files | QDir::Hidden | QDir::System);
        for (const QString &name : names) {
            if (sameName(name, fileName))
                return IniFile(dir.filePath(name));
        }
    }
    return IniFile(dir.filePath(fileName));
}

bool IniFile::exists() const
{
    return QFileInfo(m_path).isFile();
}

QString IniFile::value(const QString &section, const QString &key,
                       const QString &defaultValue) const
{
    const Document document = load(m_path);
    const SectionRange range = findSection(document, section);
    if (range.first < 0)
        return defaultValue;
    const qsizetype line = findKey(document, range, key);
    return line < 0 ? defaultValue : parseLine(document.lines[line]).value;
}

int IniFile::intValue(const QString &section, const QString &key, int defaultValue) const
{
    const QString text = value(section, key);
    bool ok = false;
    int number = 0;
    if (text.startsWith(u'$'))
        number = text.sliced(1).toInt(&ok, 16);
    else if (text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        number = text.sliced(2).toInt(&ok, 16);
    else
        number = text.toInt(&ok, 10);
    return ok ? number : defaultValue;
}

bool IniFile::contains(const QString &section, const QString &key) const
{
    const Document document = load(m_path);
    const SectionRange range = findSection(document, section);
    return range.first >= 0 && findKey(document, range, key) >= 0;
}

QStringList IniFile::sectionKeys(const QString &section) const
{
    const Document document = load(m_path);
    const SectionRange range = findSection(document, section);
    QStringList keys;
    for (qsizetype i = range.first + 1; range.first >= 0 && i < range.end; ++i) {
        const LineInfo info = parseLine(document.lines[i]);
        if (info.kind == LineInfo::Key && !keys.contains(info.name, Qt::CaseInsensitive))
            keys.append(info.name);
    }
    return keys;
}

QStringList IniFile::lines() const
{
    return load(m_path).lines;
}

bool IniFile::setValue(const QString &section, const QString &key, const QString &value)
{
    m_errorString.clear();
    const QString sectionName = trimBlanks(section).toString();
    const QString keyName = trimBlanks(key).toString();
    if (sectionName.isEmpty() || sectionName.contains(u']') || hasLineBreak(sectionName)
        || keyName.isEmpty() || keyName.contains(u'=') || hasLineBreak(keyName)
        || hasLineBreak(value)) {
        return fail(QStringLiteral("Nieprawidłowa nazwa lub wartość ustawienia [%1] %2.")
                            .arg(section, key));
    }

    Document document = load(m_path);
    if (document.readFailed)
        return fail(QStringLiteral("Nie można odczytać pliku %1.").arg(m_path));

    // Lines to put in place of lines [first, first + replaced).
    qsizetype first = 0;
    qsizetype replaced = 0;
    QStringList newLines;
    const SectionRange range = findSection(document, sectionName);
    const qsizetype keyLine = range.first < 0 ? -1 : findKey(document, range, keyName);
    if (keyLine >= 0) {
        const QString &line = document.lines[keyLine];
        const LineInfo info = parseLine(line);
        if (info.value == value)
            return true; // nothing to change: leave the file and its date alone
        first = keyLine;
        replaced = 1;
        newLines << line.first(info.valueStart) + storedForm(value);
    } else if (range.first >= 0) {
        first = range.first + 1;
        for (qsizetype i = range.first + 1; i < range.end; ++i) {
            if (parseLine(document.lines[i]).kind == LineInfo::Key)
                first = i + 1;
        }
        newLines << keyName + u'=' + storedForm(value);
    } else {
        first = document.lines.size();
        if (!document.lines.isEmpty() && !trimBlanks(document.lines.last()).isEmpty())
            newLines << QString();
        newLines << u'[' + sectionName + u']' << keyName + u'=' + storedForm(value);
    }

    QList<QByteArray> encoded;
    for (const QString &line : std::as_const(newLines)) {
        if (document.encoding == Encoding::Win1250) {
            if (!Win1250::canEncode(line)) {
                return fail(QStringLiteral("Znaku „%1” nie można zapisać w pliku %2 "
                                           "(kodowanie Windows-1250).")
                                    .arg(Win1250::firstUnencodable(line), m_path));
            }
            encoded << Win1250::encode(line) + LineEnd;
        } else {
            encoded << line.toUtf8() + LineEnd;
        }
    }
    // A last line without a line end gets one before anything follows it.
    if (first == document.rawLines.size() && first > 0
        && lineEndLength(document.rawLines.last()) == 0) {
        document.rawLines.last().append(LineEnd);
    }
    document.rawLines.remove(first, replaced);
    for (qsizetype i = 0; i < encoded.size(); ++i)
        document.rawLines.insert(first + i, encoded[i]);

    // The file must read back the way it was written: Windows-1250 bytes that happen to form
    // UTF-8 of Polish-looking text, or a character outside Windows-1250 in a UTF-8 file without
    // a BOM, would change how the whole file is decoded.
    const QByteArray bytes = joined(document);
    if (detectEncoding(bytes) != document.encoding) {
        const QString encodingName = document.encoding == Encoding::Win1250
                ? QStringLiteral("Windows-1250") : QStringLiteral("UTF-8 bez znacznika BOM");
        return fail(QStringLiteral("Wartości „%1” nie można zapisać w pliku %2 tak, by odczytała "
                                   "się bez zmian (kodowanie %3).")
                            .arg(value, m_path, encodingName));
    }
    return save(bytes);
}

bool IniFile::removeKey(const QString &section, const QString &key)
{
    m_errorString.clear();
    Document document = load(m_path);
    if (document.readFailed)
        return fail(QStringLiteral("Nie można odczytać pliku %1.").arg(m_path));
    const SectionRange range = findSection(document, section);
    bool removed = false;
    for (qsizetype i = range.end - 1; range.first >= 0 && i > range.first; --i) {
        const LineInfo info = parseLine(document.lines[i]);
        if (info.kind == LineInfo::Key && sameName(info.name, trimBlanks(key))) {
            document.rawLines.removeAt(i);
            removed = true;
        }
    }
    if (!removed)
        return true;
    // Taking away the only bytes that are not UTF-8 could let the rest read as UTF-8.
    const QByteArray bytes = joined(document);
    if (detectEncoding(bytes) != document.encoding && document.encoding != Encoding::Utf8)
        return fail(QStringLiteral("Nie można usunąć ustawienia [%1] %2 z pliku %3 tak, by reszta "
                                   "pliku odczytała się bez zmian.")
                            .arg(section, key, m_path));
    return save(bytes);
}

bool IniFile::save(const QByteArray &bytes)
{
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        return fail(QStringLiteral("Nie można zapisać pliku %1: %2.")
                            .arg(m_path, file.errorString()));
    }
    return true;
}

bool IniFile::fail(const QString &message)
{
    m_errorString = message;
    return false;
}

} // namespace vortan
