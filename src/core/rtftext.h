#pragma once

#include <QList>
#include <QString>
#include <Qt>

namespace vortan {

// The plain part of formatted (RTF) text as the configuration keeps it: paragraphs of runs with
// bold, italic, underline and size, and each paragraph's alignment. Tables, pictures, fonts and
// colours are left out; no control word ever reaches the text. Text that is not RTF at all is
// taken as plain lines.
namespace Rtf {

struct Run
{
    QString text;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    double pointSize = 0; // 0: the printout's own size

    bool sameFormat(const Run &other) const
    {
        return bold == other.bold && italic == other.italic && underline == other.underline
               && pointSize == other.pointSize;
    }
};

struct Paragraph
{
    QList<Run> runs;
    Qt::Alignment alignment = Qt::AlignLeft;

    QString text() const;
};

QList<Paragraph> read(const QString &rtf);
// Paragraphs joined by line breaks, for a quick look or a plain printout.
QString plainText(const QString &rtf);
// The paragraphs as RTF in Windows-1250, the form the printouts read back with read().
QString write(const QList<Paragraph> &paragraphs);

} // namespace Rtf

} // namespace vortan
