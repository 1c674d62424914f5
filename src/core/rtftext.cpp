#include "rtftext.h"

#include "win1250.h"

#include <QSet>

namespace vortan::Rtf {

namespace {

struct State
{
    bool bold = false;
    bool italic = false;
    bool underline = false;
    double pointSize = 0;
    Qt::Alignment alignment = Qt::AlignLeft;
    int unicodeSkip = 1;
    bool skip = false; // inside a destination whose text is not printed
};

// Destinations that hold no printed text.
bool isHiddenDestination(const QString &word)
{
    static const QSet<QString> hidden = {
        QStringLiteral("fonttbl"),    QStringLiteral("colortbl"),  QStringLiteral("stylesheet"),
        QStringLiteral("info"),       QStringLiteral("pict"),      QStringLiteral("object"),
        QStringLiteral("header"),     QStringLiteral("headerl"),   QStringLiteral("headerr"),
        QStringLiteral("headerf"),    QStringLiteral("footer"),    QStringLiteral("footerl"),
        QStringLiteral("footerr"),    QStringLiteral("footerf"),   QStringLiteral("footnote"),
        QStringLiteral("fldinst"),    QStringLiteral("listtable"), QStringLiteral("listoverridetable"),
        QStringLiteral("rsidtbl"),    QStringLiteral("generator"), QStringLiteral("pntext"),
        QStringLiteral("themedata"),  QStringLiteral("datastore"), QStringLiteral("latentstyles"),
        QStringLiteral("xmlnstbl"),   QStringLiteral("filetbl"),   QStringLiteral("revtbl"),
        QStringLiteral("bkmkstart"),  QStringLiteral("bkmkend"),   QStringLiteral("nonshppict"),
    };
    return hidden.contains(word);
}

class Reader
{
public:
    explicit Reader(const QString &rtf) : m_text(rtf) {}

    QList<Paragraph> read()
    {
        m_states.push_back(State{});
        const qsizetype n = m_text.size();
        qsizetype i = 0;
        while (i < n) {
            const QChar c = m_text.at(i);
            if (c == u'{') {
                m_states.push_back(m_states.back());
                ++i;
                continue;
            }
            if (c == u'}') {
                if (m_states.size() > 1)
                    m_states.pop_back();
                ++i;
                continue;
            }
            if (c == u'\\') {
                i = control(i + 1);
                continue;
            }
            ++i;
            if (c == u'\r' || c == u'\n')
                continue;
            addText(c == u'\t' ? QStringLiteral(" ") : QString(c));
        }
        // What follows the last \par is a paragraph too.
        if (!m_paragraph.runs.isEmpty())
            closeParagraph();
        // A document ends with \par: no empty paragraph after it.
        while (!m_paragraphs.isEmpty() && m_paragraphs.back().text().trimmed().isEmpty())
            m_paragraphs.pop_back();
        return m_paragraphs;
    }

private:
    State &state() { return m_states.back(); }

    // A control word or symbol starting after the backslash at `i`; returns where reading goes on.
    qsizetype control(qsizetype i)
    {
        const qsizetype n = m_text.size();
        if (i >= n)
            return i;
        const QChar c = m_text.at(i);
        if (!c.isLetter()) {
            switch (c.unicode()) {
            case u'\\': case u'{': case u'}':
                addText(QString(c));
                return i + 1;
            case u'~':
                addText(QString(QChar(0x00A0)));
                return i + 1;
            case u'_':
                addText(QStringLiteral("-"));
                return i + 1;
            case u'-': // optional hyphen
                return i + 1;
            case u'*': // an optional destination this reader does not know
                state().skip = true;
                return i + 1;
            case u'\'': {
                bool ok = false;
                const int byte = m_text.mid(i + 1, 2).toInt(&ok, 16);
                if (ok)
                    addText(Win1250::decode(QByteArray(1, char(byte))));
                return i + 3;
            }
            case u'\r': case u'\n': // "\" before a line end is \par
                closeParagraph();
                return i + 1;
            default:
                return i + 1;
            }
        }
        qsizetype end = i;
        while (end < n && m_text.at(end).isLetter() && m_text.at(end).unicode() < 128)
            ++end;
        const QString word = m_text.mid(i, end - i);
        qsizetype numberEnd = end;
        if (numberEnd < n && m_text.at(numberEnd) == u'-')
            ++numberEnd;
        while (numberEnd < n && m_text.at(numberEnd).isDigit())
            ++numberEnd;
        bool hasNumber = false;
        const int number = m_text.mid(end, numberEnd - end).toInt(&hasNumber);
        qsizetype next = numberEnd;
        if (next < n && m_text.at(next) == u' ') // the delimiter belongs to the word
            ++next;
        apply(word, hasNumber, number);
        return next;
    }

    void apply(const QString &word, bool hasNumber, int number)
    {
        State &s = state();
        const bool on = !hasNumber || number != 0;
        if (isHiddenDestination(word)) {
            s.skip = true;
        } else if (word == QLatin1String("par") || word == QLatin1String("sect") || word == QLatin1String("page")) {
            closeParagraph();
        } else if (word == QLatin1String("line")) {
            addText(QStringLiteral("\n"));
        } else if (word == QLatin1String("tab")) {
            addText(QStringLiteral(" "));
        } else if (word == QLatin1String("emdash")) {
            addText(QString(QChar(0x2014)));
        } else if (word == QLatin1String("endash")) {
            addText(QString(QChar(0x2013)));
        } else if (word == QLatin1String("bullet")) {
            addText(QString(QChar(0x2022)));
        } else if (word == QLatin1String("lquote") || word == QLatin1String("rquote")) {
            addText(QString(QChar(word == QLatin1String("lquote") ? 0x2018 : 0x2019)));
        } else if (word == QLatin1String("ldblquote") || word == QLatin1String("rdblquote")) {
            addText(QString(QChar(word == QLatin1String("ldblquote") ? 0x201C : 0x201D)));
        } else if (word == QLatin1String("b")) {
            s.bold = on;
        } else if (word == QLatin1String("i")) {
            s.italic = on;
        } else if (word == QLatin1String("ul")) {
            s.underline = on;
        } else if (word == QLatin1String("ulnone")) {
            s.underline = false;
        } else if (word == QLatin1String("fs")) {
            s.pointSize = hasNumber && number > 0 ? number / 2.0 : 0;
        } else if (word == QLatin1String("plain")) {
            s.bold = s.italic = s.underline = false;
            s.pointSize = 0;
        } else if (word == QLatin1String("pard")) {
            s.alignment = Qt::AlignLeft;
        } else if (word == QLatin1String("ql") || word == QLatin1String("qj")) {
            s.alignment = Qt::AlignLeft;
        } else if (word == QLatin1String("qc")) {
            s.alignment = Qt::AlignHCenter;
        } else if (word == QLatin1String("qr")) {
            s.alignment = Qt::AlignRight;
        } else if (word == QLatin1String("uc")) {
            s.unicodeSkip = hasNumber ? std::max(0, number) : 1;
        } else if (word == QLatin1String("u") && hasNumber) {
            addText(QString(QChar(char16_t(number < 0 ? number + 65536 : number))));
            m_pendingSkip = s.unicodeSkip;
        }
    }

    void addText(const QString &text)
    {
        if (m_pendingSkip > 0) { // the stand-in characters after \u
            --m_pendingSkip;
            return;
        }
        const State &s = state();
        if (s.skip)
            return;
        Run run{text, s.bold, s.italic, s.underline, s.pointSize};
        if (!m_paragraph.runs.isEmpty() && m_paragraph.runs.back().sameFormat(run))
            m_paragraph.runs.back().text += text;
        else
            m_paragraph.runs.append(run);
    }

    void closeParagraph()
    {
        m_pendingSkip = 0;
        if (state().skip)
            return;
        m_paragraph.alignment = state().alignment;
        m_paragraphs.append(m_paragraph);
        m_paragraph = Paragraph{};
    }

    QString m_text;
    QList<State> m_states;
    QList<Paragraph> m_paragraphs;
    Paragraph m_paragraph;
    int m_pendingSkip = 0;
};

} // namespace

QString Paragraph::text() const
{
    QString result;
    for (const Run &run : runs)
        result += run.text;
    return result;
}

QList<Paragraph> read(const QString &rtf)
{
    if (!rtf.trimmed().startsWith(QLatin1String("{\\rtf"))) {
        QList<Paragraph> plain;
        QString text = rtf;
        text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
        const QStringList lines = text.split(u'\n');
        for (const QString &line : lines)
            plain.append(Paragraph{{Run{line}}, Qt::AlignLeft});
        while (!plain.isEmpty() && plain.back().text().trimmed().isEmpty())
            plain.pop_back();
        return plain;
    }
    return Reader(rtf).read();
}

QString plainText(const QString &rtf)
{
    QStringList lines;
    for (const Paragraph &paragraph : read(rtf))
        lines << paragraph.text();
    return lines.join(u'\n');
}

QString write(const QList<Paragraph> &paragraphs)
{
    QString rtf = QStringLiteral("{\\rtf1\\ansi\\ansicpg1250\\deff0{\\fonttbl{\\f0\\fswiss Arial;}}\\f0 ");
    for (const Paragraph &paragraph : paragraphs) {
        rtf += QStringLiteral("\\pard");
        if (paragraph.alignment & Qt::AlignHCenter)
            rtf += QStringLiteral("\\qc");
        else if (paragraph.alignment & Qt::AlignRight)
            rtf += QStringLiteral("\\qr");
        else if (paragraph.alignment & Qt::AlignJustify)
            rtf += QStringLiteral("\\qj");
        for (const Run &run : paragraph.runs) {
            rtf += QStringLiteral("{");
            const qsizetype plain = rtf.size();
            if (run.bold)
                rtf += QStringLiteral("\\b");
            if (run.italic)
                rtf += QStringLiteral("\\i");
            if (run.underline)
                rtf += QStringLiteral("\\ul");
            if (run.pointSize > 0)
                rtf += QStringLiteral("\\fs") + QString::number(qRound(run.pointSize * 2));
            if (rtf.size() > plain)
                rtf += u' '; // ends the last control word
            for (const QChar c : run.text) {
                const ushort code = c.unicode();
                if (c == u'\\' || c == u'{' || c == u'}') {
                    rtf += u'\\';
                    rtf += c;
                } else if (code == u'\t') {
                    rtf += QStringLiteral("\\tab ");
                } else if (code >= 0x20 && code < 0x80) {
                    rtf += c;
                } else if (code >= 0x80 && Win1250::canEncode(QString(c))) {
                    rtf += QStringLiteral("\\'") + QString::number(quint8(Win1250::encode(QString(c)).at(0)), 16);
                } else if (code >= 0x20) {
                    // Outside the code page: its Unicode number, with '?' for readers that skip it.
                    rtf += QStringLiteral("\\u") + QString::number(qint16(code)) + QStringLiteral("?");
                }
            }
            rtf += u'}';
        }
        rtf += QStringLiteral("\\par\n");
    }
    return rtf + u'}';
}

} // namespace vortan::Rtf
