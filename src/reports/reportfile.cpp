#include "reports/reportfile.h"

#include <QBuffer>
#include <QDataStream>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QSaveFile>

#include <cmath>

namespace vortan::reports {

namespace {

const QByteArray Magic = QByteArrayLiteral("VORTANRP");
constexpr QDataStream::Version StreamVersion = QDataStream::Qt_6_0;

// Limits on what a file may ask for. Real reports stay far below them.
constexpr quint32 MaxPages = 2000;
constexpr quint32 MaxCommandsPerPage = 100000;
constexpr quint32 MaxStringBytes = 1024 * 1024;
constexpr quint32 MaxPictureBytes = 256 * 1024 * 1024;
constexpr qint64 MaxPicturePixels = 32LL * 1024 * 1024;
// All pictures of one file together, counted from their headers before any is decoded. A 200-page
// report with a letterhead logo of 800 x 300 px on every page needs 48 Mpx, and one picture may
// take the whole per-picture limit; 64 Mpx is 256 MB at 32 bits a pixel, so a made-up file of many
// large pictures (a few kilobytes of PNG each) cannot take gigabytes and minutes to open.
constexpr qint64 MaxTotalPixels = 64LL * 1024 * 1024;
constexpr double MaxCoordinate = 100000; // ten metres in layout units

enum class Kind : quint8 { Text = 1, Line = 2, Box = 3, Fill = 4, Picture = 5 };

bool fail(QString *error, const QString &message)
{
    if (error)
        *error = message;
    return false;
}

// ---- writing

void writeString(QDataStream &out, const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    out << quint32(bytes.size());
    out.writeRawData(bytes.constData(), int(bytes.size()));
}

void writeRect(QDataStream &out, const QRectF &rect)
{
    out << rect.x() << rect.y() << rect.width() << rect.height();
}

void writePoint(QDataStream &out, const QPointF &point)
{
    out << point.x() << point.y();
}

void writeColor(QDataStream &out, const QColor &color)
{
    out << quint32(color.rgba());
}

void writeCommand(QDataStream &out, const PageCommand &command)
{
    if (const auto *text = std::get_if<TextCommand>(&command)) {
        out << quint8(Kind::Text);
        writeRect(out, text->rect);
        writeString(out, text->text);
        writeString(out, text->font.family);
        out << text->font.pointSize;
        out << quint8((text->font.bold ? 1 : 0) | (text->font.italic ? 2 : 0) | (text->font.underline ? 4 : 0)
                       | (text->font.strikeOut ? 8 : 0));
        writeColor(out, text->color);
        out << quint32(text->alignment.toInt()) << quint8(text->wrap ? 1 : 0);
    } else if (const auto *line = std::get_if<LineCommand>(&command)) {
        out << quint8(Kind::Line);
        writePoint(out, line->from);
        writePoint(out, line->to);
        out << line->width;
        writeColor(out, line->color);
    } else if (const auto *box = std::get_if<BoxCommand>(&command)) {
        out << quint8(Kind::Box);
        writeRect(out, box->rect);
        out << box->width;
        writeColor(out, box->color);
    } else if (const auto *fill = std::get_if<FillCommand>(&command)) {
        out << quint8(Kind::Fill);
        writeRect(out, fill->rect);
        writeColor(out, fill->color);
    } else if (const auto *picture = std::get_if<PictureCommand>(&command)) {
        out << quint8(Kind::Picture);
        writeRect(out, picture->rect);
        QByteArray png;
        if (!picture->image.isNull()) {
            QBuffer buffer(&png);
            buffer.open(QIODevice::WriteOnly);
            picture->image.save(&buffer, "PNG");
        }
        out << quint32(png.size());
        out.writeRawData(png.constData(), int(png.size()));
    }
}

// ---- reading

// Reads with every length checked before it is trusted; the first problem stops the reading and
// is kept as the reason.
class Reader
{
public:
    explicit Reader(QIODevice *device) : m_device(device), m_in(device) { m_in.setVersion(StreamVersion); }

    bool ok() const { return m_problem.isEmpty() && m_in.status() == QDataStream::Ok; }
    QString problem() const
    {
        if (!m_problem.isEmpty())
            return m_problem;
        return m_in.status() == QDataStream::ReadPastEnd ? QStringLiteral("plik jest niekompletny")
                                                          : QStringLiteral("dane są nieczytelne");
    }
    void setProblem(const QString &problem)
    {
        if (m_problem.isEmpty())
            m_problem = problem;
    }
    qint64 remaining() const { return m_device->bytesAvailable(); }
    bool atEnd() const { return m_device->atEnd(); }

    quint8 u8()
    {
        quint8 value = 0;
        if (ok())
            m_in >> value;
        return value;
    }
    quint32 u32()
    {
        quint32 value = 0;
        if (ok())
            m_in >> value;
        return value;
    }
    double number()
    {
        double value = 0;
        if (ok())
            m_in >> value;
        if (ok() && (!std::isfinite(value) || std::abs(value) > MaxCoordinate))
            setProblem(QStringLiteral("niedozwolona liczba w opisie strony"));
        return ok() ? value : 0;
    }
    QByteArray bytes(quint32 limit, const QString &what)
    {
        const quint32 size = u32();
        if (!ok())
            return {};
        if (size > limit) {
            setProblem(QStringLiteral("%1 ma niedozwoloną długość (%2 bajtów)").arg(what).arg(size));
            return {};
        }
        if (qint64(size) > remaining()) {
            setProblem(QStringLiteral("plik jest niekompletny"));
            return {};
        }
        QByteArray data(qsizetype(size), Qt::Uninitialized);
        if (size > 0 && m_in.readRawData(data.data(), int(size)) != int(size)) {
            setProblem(QStringLiteral("plik jest niekompletny"));
            return {};
        }
        return data;
    }
    QString string() { return QString::fromUtf8(bytes(MaxStringBytes, QStringLiteral("Tekst"))); }
    QRectF rect()
    {
        const double x = number(), y = number(), w = number(), h = number();
        return QRectF(x, y, w, h);
    }
    QPointF point()
    {
        const double x = number(), y = number();
        return QPointF(x, y);
    }
    QColor color() { return QColor::fromRgba(u32()); }

private:
    QIODevice *m_device;
    QDataStream m_in;
    QString m_problem;
};

// A picture's PNG as read from the file, decoded only once the whole file has been checked.
struct PendingPicture
{
    qsizetype page = 0;
    qsizetype command = 0;
    QByteArray png;
};

// Reads a picture's PNG and checks its size from the header alone; adds its pixels to `totalPixels`.
QByteArray readPicture(Reader &in, qint64 &totalPixels)
{
    const QByteArray png = in.bytes(MaxPictureBytes, QStringLiteral("Obraz"));
    if (!in.ok() || png.isEmpty())
        return {};
    QBuffer buffer;
    buffer.setData(png);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "PNG");
    const QSize size = reader.size();
    if (!size.isValid() || qint64(size.width()) * size.height() > MaxPicturePixels) {
        in.setProblem(QStringLiteral("obraz na stronie jest nieczytelny lub zbyt duży"));
        return {};
    }
    totalPixels += qint64(size.width()) * size.height();
    if (totalPixels > MaxTotalPixels) {
        in.setProblem(QStringLiteral("obrazy w pliku są razem zbyt duże, by je otworzyć "
                                             "(ponad %1 mln punktów)")
                              .arg(MaxTotalPixels / 1000000));
        return {};
    }
    return png;
}

QImage decodePicture(const QByteArray &png)
{
    QBuffer buffer;
    buffer.setData(png);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "PNG");
    return reader.read();
}

std::optional<PageCommand> readCommand(Reader &in, qint64 &totalPixels, QByteArray &png)
{
    const quint8 kind = in.u8();
    if (!in.ok())
        return std::nullopt;
    switch (Kind(kind)) {
    case Kind::Text: {
        TextCommand text;
        text.rect = in.rect();
        text.text = in.string();
        text.font.family = in.string();
        text.font.pointSize = in.number();
        const quint8 style = in.u8();
        text.font.bold = style & 1;
        text.font.italic = style & 2;
        text.font.underline = style & 4;
        text.font.strikeOut = style & 8;
        text.color = in.color();
        text.alignment = Qt::Alignment::fromInt(int(in.u32() & 0xffff));
        text.wrap = in.u8() != 0;
        if (in.ok() && (text.font.pointSize <= 0 || text.font.pointSize > 1000))
            in.setProblem(QStringLiteral("niedozwolony rozmiar czcionki"));
        return text;
    }
    case Kind::Line: {
        LineCommand line;
        line.from = in.point();
        line.to = in.point();
        line.width = in.number();
        line.color = in.color();
        return line;
    }
    case Kind::Box: {
        BoxCommand box;
        box.rect = in.rect();
        box.width = in.number();
        box.color = in.color();
        return box;
    }
    case Kind::Fill: {
        FillCommand fill;
        fill.rect = in.rect();
        fill.color = in.color();
        return fill;
    }
    case Kind::Picture: {
        PictureCommand picture;
        picture.rect = in.rect();
        png = readPicture(in, totalPixels);
        return picture;
    }
    }
    in.setProblem(QStringLiteral("nieznany rodzaj elementu strony (%1)").arg(kind));
    return std::nullopt;
}

} // namespace

bool saveReport(const RenderedReport &report, const QString &path, QString *error)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return fail(error, QStringLiteral("Nie można zapisać raportu do pliku %1:\n%2").arg(path, file.errorString()));

    file.write(Magic);
    QDataStream out(&file);
    out.setVersion(StreamVersion);
    out << ReportFileVersion;
    writeString(out, report.title);
    out << quint8(report.orientation == QPageLayout::Landscape ? 1 : 0);
    out << quint32(report.pages.size());
    for (const Page &page : report.pages) {
        out << page.size.width() << page.size.height();
        out << quint32(page.commands.size());
        for (const PageCommand &command : page.commands)
            writeCommand(out, command);
    }

    if (out.status() != QDataStream::Ok || !file.commit())
        return fail(error, QStringLiteral("Nie można zapisać raportu do pliku %1:\n%2").arg(path, file.errorString()));
    return true;
}

std::optional<RenderedReport> loadReport(const QString &path, QString *error)
{
    const auto failed = [&](const QString &message) -> std::optional<RenderedReport> {
        fail(error, message);
        return std::nullopt;
    };
    const QString name = QFileInfo(path).fileName();

    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return failed(QStringLiteral("Nie można otworzyć pliku %1:\n%2").arg(path, file.errorString()));
    if (file.read(Magic.size()) != Magic)
        return failed(QStringLiteral("Plik %1 nie jest zapisanym raportem programu VORTAN.").arg(name));

    Reader in(&file);
    const quint32 version = in.u32();
    if (!in.ok())
        return failed(QStringLiteral("Plik raportu %1 jest uszkodzony: %2.").arg(name, in.problem()));
    if (version != ReportFileVersion)
        return failed(QStringLiteral("Plik raportu %1 zapisano w wersji %2 formatu, której ten program nie odczytuje "
                                     "(odczytuje wersję %3).")
                          .arg(name)
                          .arg(version)
                          .arg(ReportFileVersion));

    RenderedReport report;
    report.title = in.string();
    const quint8 orientation = in.u8();
    if (in.ok() && orientation > 1)
        in.setProblem(QStringLiteral("nieznane ułożenie strony"));
    report.orientation = orientation == 1 ? QPageLayout::Landscape : QPageLayout::Portrait;

    qint64 totalPixels = 0;
    QList<PendingPicture> pictures;
    const quint32 pageCount = in.u32();
    if (in.ok() && pageCount > MaxPages)
        in.setProblem(QStringLiteral("niedozwolona liczba stron (%1)").arg(pageCount));
    for (quint32 p = 0; in.ok() && p < pageCount; ++p) {
        Page page;
        const double width = in.number();
        const double height = in.number();
        if (in.ok() && (width <= 0 || height <= 0))
            in.setProblem(QStringLiteral("niedozwolony rozmiar strony %1").arg(p + 1));
        page.size = QSizeF(width, height);
        const quint32 commandCount = in.u32();
        if (in.ok() && commandCount > MaxCommandsPerPage)
            in.setProblem(QStringLiteral("niedozwolona liczba elementów na stronie %1 (%2)").arg(p + 1).arg(commandCount));
        // Each command takes at least a few bytes of the file: a count the rest of the file cannot
        // hold is refused before anything is reserved for it.
        if (in.ok() && qint64(commandCount) > in.remaining())
            in.setProblem(QStringLiteral("plik jest niekompletny"));
        if (in.ok())
            page.commands.reserve(qsizetype(commandCount));
        for (quint32 c = 0; in.ok() && c < commandCount; ++c) {
            QByteArray png;
            std::optional<PageCommand> command = readCommand(in, totalPixels, png);
            if (!command || !in.ok())
                continue;
            if (!png.isEmpty())
                pictures.append({report.pages.size(), page.commands.size(), png});
            page.commands.append(std::move(*command));
        }
        if (in.ok())
            report.pages.append(std::move(page));
    }
    if (in.ok() && !in.atEnd())
        in.setProblem(QStringLiteral("za danymi raportu są nieznane dane"));
    for (const PendingPicture &pending : std::as_const(pictures)) {
        if (!in.ok())
            break;
        auto &picture = std::get<PictureCommand>(report.pages[pending.page].commands[pending.command]);
        picture.image = decodePicture(pending.png);
        if (picture.image.isNull())
            in.setProblem(QStringLiteral("obraz na stronie jest nieczytelny"));
    }
    if (!in.ok())
        return failed(QStringLiteral("Plik raportu %1 jest uszkodzony: %2.").arg(name, in.problem()));
    return report;
}

} // namespace vortan::reports
