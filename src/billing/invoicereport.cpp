#include "billing/invoicereport.h"

#include "reports/reportbuilder.h"
#include "reports/reporttable.h"

#include "billing/amountinwords.h"
#include "core/dates.h"
#include "core/money.h"
#include "core/rtftext.h"

#include <QFontMetricsF>
#include <QRegularExpression>

#include <cmath>

namespace vortan::reports {

namespace {

const QColor Silver(192, 192, 192);
const QColor PaleYellow(255, 255, 204);
const QColor StampBlue(0, 0, 150);
constexpr double Shadow = 6; // how far the silver shadow sits down and to the right
constexpr double Gap = 20;   // between the three boxes of the title block

const FontSpec Base{QStringLiteral("Arial CE"), 10};

// Text with the silver shadow the title and the number stand on.
void shadowedText(BandCanvas &canvas, const QRectF &rect, const QString &text, const FontSpec &font,
                  Qt::Alignment alignment)
{
    canvas.text(rect.translated(Shadow, Shadow), text, font, alignment, Silver);
    canvas.text(rect, text, font, alignment);
}

// The stored logo: a picture file, or one saved with its graphic class name in front (a length
// byte and a name such as "TBitmap").
QImage logoOf(const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return {};
    QImage image = QImage::fromData(bytes);
    const int nameLength = static_cast<unsigned char>(bytes.at(0));
    if (image.isNull() && nameLength > 0 && nameLength < 64 && bytes.size() > nameLength + 1) {
        image = QImage::fromData(bytes.mid(1 + nameLength));
        if (image.isNull() && bytes.size() > nameLength + 5)
            image = QImage::fromData(bytes.mid(1 + nameLength + 4)); // a size before the data
    }
    return image;
}

QRectF fitted(const QSizeF &size, const QRectF &room)
{
    if (size.isEmpty())
        return {};
    const double scale = std::min(room.width() / size.width(), room.height() / size.height());
    const QSizeF placed = size * scale;
    return QRectF(room.left() + (room.width() - placed.width()) / 2, room.top(), placed.width(), placed.height());
}

struct MarkStyle
{
    FontSpec font;
    QColor color;
};

std::pair<MarkStyle, MarkStyle> markStyles(InvoicePass pass)
{
    const FontSpec layout = Base.withSize(12).withBold().withItalic();
    const MarkStyle marked{layout, Qt::black};
    const MarkStyle struck{layout.withStrikeOut(), Silver};
    switch (pass) {
    case InvoicePass::Original: return {marked, struck};
    case InvoicePass::Copy: return {struck, marked};
    case InvoicePass::Neutral: return {marked, marked};
    case InvoicePass::Preview: break;
    }
    const MarkStyle plain{Base.withSize(12).withItalic(), Qt::black};
    return {plain, plain};
}

Band titleBand(const billing::InvoicePrintout &p, const InvoiceReportOptions &options)
{
    return [&p, options](BandCanvas &canvas) {
        const double boxWidth = (canvas.width() - 2 * Gap) / 3;
        const double boxHeight = 360;
        const double inner = boxWidth - 20;
        const FontSpec heading = Base.withBold().withItalic().withUnderline();

        // Seller.
        double x = 0;
        canvas.box(QRectF(x, 0, boxWidth, boxHeight), 2);
        canvas.text(QRectF(x + 10, 10, inner, 45), QStringLiteral("Sprzedawca"), heading);
        canvas.text(QRectF(x + 10, 60, inner, 140), p.seller.owner, Base.withBold(), Qt::AlignHCenter | Qt::AlignTop,
                    Qt::black, true);
        canvas.text(QRectF(x + 10, 205, inner, 45), p.seller.line2, Base.withItalic(), Qt::AlignHCenter | Qt::AlignVCenter,
                    Qt::black, true);
        canvas.text(QRectF(x + 10, 250, inner, 45), p.seller.line3, Base.withItalic().withUnderline(),
                    Qt::AlignHCenter | Qt::AlignVCenter, Qt::black, true);
        canvas.text(QRectF(x + 10, 300, inner, 45), QStringLiteral("NIP: ") + p.seller.nip, Base.withBold());

        // Centre: logo, title, marks.
        x = boxWidth + Gap;
        double y = 20;
        if (p.seller.printLogo) {
            const QImage logo = logoOf(p.seller.logo);
            if (!logo.isNull()) {
                const QRectF rect = fitted(QSizeF(logo.size()), QRectF(x + 10, 10, inner, 150));
                canvas.picture(rect, logo);
                y = rect.bottom() + 10;
            }
        }
        shadowedText(canvas, QRectF(x, y, boxWidth, 90), p.title(), Base.withSize(18).withBold().withItalic(),
                     Qt::AlignCenter);
        y += 100;
        const auto [original, copy] = markStyles(options.pass);
        const double half = boxWidth / 2;
        canvas.text(QRectF(x, y, half - 25, 55), QStringLiteral("oryginał"), original.font,
                    Qt::AlignRight | Qt::AlignVCenter, original.color);
        canvas.text(QRectF(x + half - 25, y, 50, 55), QStringLiteral(" / "), Base.withSize(12).withBold().withItalic(),
                    Qt::AlignCenter);
        canvas.text(QRectF(x + half + 25, y, half - 25, 55), QStringLiteral("kopia"), copy.font,
                    Qt::AlignLeft | Qt::AlignVCenter, copy.color);
        canvas.text(QRectF(x, y + 60, boxWidth, 55), QStringLiteral("DUPLIKAT"), Base.withSize(12).withBold().withItalic(),
                    Qt::AlignCenter, options.duplicate ? QColor(Qt::black) : QColor(Qt::white));

        // Buyer.
        x = 2 * (boxWidth + Gap);
        canvas.box(QRectF(x, 0, boxWidth, boxHeight), 2);
        canvas.text(QRectF(x + 10, 10, inner, 45), QStringLiteral("Nabywca"), heading);
        canvas.text(QRectF(x + 10, 60, inner, 45), p.buyer.surname, Base.withBold(), Qt::AlignLeft | Qt::AlignVCenter,
                    Qt::black, true);
        canvas.text(QRectF(x + 10, 105, inner, 45), p.buyer.firstName, Base.withBold(), Qt::AlignLeft | Qt::AlignVCenter,
                    Qt::black, true);
        canvas.text(QRectF(x + 10, 155, inner, 90), p.buyer.address, Base.withItalic(), Qt::AlignLeft | Qt::AlignTop,
                    Qt::black, true);
        canvas.text(QRectF(x + 10, 250, inner, 45), QString(p.buyer.postcode + QLatin1Char(' ') + p.buyer.town).trimmed(),
                    Base.withItalic().withUnderline());
        canvas.text(QRectF(x + 10, 300, inner, 45), QStringLiteral("NIP: ") + p.buyer.nip, Base.withBold());

        // Bank, dates, number, payment.
        y = boxHeight + 20;
        const double rowHeight = 45;
        const QString bank = QString(p.seller.bank + QLatin1Char(' ') + p.seller.account).trimmed();
        canvas.text(QRectF(0, y, 620, rowHeight), QStringLiteral("Rachunek Bankowy Sprzedawcy"), Base.withBold());
        y += canvas.growingText(QRectF(640, y, canvas.width() - 640, rowHeight), bank, Base) + 10;
        const double valueX = 330;
        const QList<std::pair<QString, QString>> rows = {
            {QStringLiteral("Data Sprzedaży"), DateText::of(p.invoice.saleDate)},
            {QStringLiteral("Data Wystawienia"), DateText::of(p.invoice.issueDate)},
            {QStringLiteral("Termin zapłaty:"), DateText::of(p.invoice.dueDate)},
            {QStringLiteral("Forma Płatności:"), p.paymentText()},
        };
        const double numberTop = y;
        for (const auto &[label, value] : rows) {
            canvas.text(QRectF(0, y, valueX - 10, rowHeight), label, Base);
            canvas.text(QRectF(valueX, y, 500, rowHeight), value, Base.withBold());
            y += rowHeight;
        }
        const double numberLeft = 950;
        const QRectF numberRect(numberLeft + 180, numberTop, canvas.width() - numberLeft - 180 - Shadow, 70);
        canvas.text(QRectF(numberLeft, numberTop, 170, 70), QStringLiteral("Numer:"), Base.withSize(12).withBold().withItalic(),
                    Qt::AlignRight | Qt::AlignVCenter);
        canvas.fill(numberRect.translated(Shadow, Shadow), Silver);
        canvas.fill(numberRect, PaleYellow);
        canvas.text(numberRect, p.invoice.number.trimmed(), Base.withSize(12).withBold().withItalic(), Qt::AlignCenter);
        canvas.setHeight(y + 20);
    };
}

// A paint device at the layout resolution, to measure the pieces of formatted text.
const QImage &layoutDevice()
{
    static const QImage device = [] {
        QImage image(1, 1, QImage::Format_RGB32);
        const int dotsPerMeter = int(std::lround(UnitsPerMm * 1000));
        image.setDotsPerMeterX(dotsPerMeter);
        image.setDotsPerMeterY(dotsPerMeter);
        return image;
    }();
    return device;
}

FontSpec fontOf(const Rtf::Run &run)
{
    FontSpec font = Base;
    font.bold = run.bold;
    font.italic = run.italic;
    font.underline = run.underline;
    if (run.pointSize > 0)
        font.pointSize = std::clamp(run.pointSize, 4.0, 48.0);
    return font;
}

// The practice's formatted text, paragraph by paragraph: words flow into lines across the width,
// each piece in its own run's font, and each line placed by its paragraph's alignment.
void formattedText(BandCanvas &canvas, double top, const QList<Rtf::Paragraph> &paragraphs)
{
    struct Piece
    {
        QString text;
        FontSpec font;
        double width;
        double height;
        double trailing; // width of the blanks at its end
    };
    static const QRegularExpression words(QStringLiteral("\\S+\\s*|\\s+"));
    double y = top;
    const double width = canvas.width();
    for (const Rtf::Paragraph &paragraph : paragraphs) {
        QList<QList<Piece>> lines(1);
        double lineWidth = 0;
        for (const Rtf::Run &run : paragraph.runs) {
            const FontSpec font = fontOf(run);
            const QFontMetricsF metrics(font.font(), const_cast<QImage *>(&layoutDevice()));
            const QStringList parts = QString(run.text).split(u'\n');
            for (qsizetype part = 0; part < parts.size(); ++part) {
                if (part > 0) {
                    lines.append(QList<Piece>());
                    lineWidth = 0;
                }
                auto it = words.globalMatch(parts.at(part));
                while (it.hasNext()) {
                    const QString text = it.next().captured();
                    const QString bare = QString(text).remove(QRegularExpression(QStringLiteral("\\s+$")));
                    const double pieceWidth = metrics.horizontalAdvance(text);
                    const double bareWidth = metrics.horizontalAdvance(bare);
                    if (lineWidth + bareWidth > width && !lines.back().isEmpty()) {
                        lines.append(QList<Piece>());
                        lineWidth = 0;
                        if (bare.isEmpty())
                            continue; // blanks at a break are not carried to the next line
                    }
                    lines.back().append({text, font, pieceWidth, metrics.height(), pieceWidth - bareWidth});
                    lineWidth += pieceWidth;
                }
            }
        }
        const double baseHeight = QFontMetricsF(Base.font(), const_cast<QImage *>(&layoutDevice())).height();
        for (const QList<Piece> &line : lines) {
            double used = 0, height = line.isEmpty() ? baseHeight : 0;
            for (const Piece &piece : line) {
                used += piece.width;
                height = std::max(height, piece.height);
            }
            if (!line.isEmpty())
                used -= line.back().trailing;
            double x = 0;
            if (paragraph.alignment & Qt::AlignHCenter)
                x = (width - used) / 2;
            else if (paragraph.alignment & Qt::AlignRight)
                x = width - used;
            for (const Piece &piece : line) {
                canvas.text(QRectF(x, y, piece.width + 2, height), piece.text, piece.font, Qt::AlignLeft | Qt::AlignBottom);
                x += piece.width;
            }
            canvas.setHeight(y + height);
            y += height;
        }
    }
}

Band summaryBand(const billing::InvoicePrintout &p, const ReportTable &table)
{
    return [&p, &table](BandCanvas &canvas) {
        // "Razem" and "W tym" stand under the amount columns.
        const QList<int> spans{5, 1, 1, 1, 1};
        TableRowStyle total;
        total.bold = true;
        total.lineAbove = true;
        const QList<billing::RateRow> rates = p.rateRows();
        Money net, vat;
        for (const billing::RateRow &row : rates) {
            net += row.net;
            vat += row.vat;
        }
        canvas.band(table.rowSpans({QStringLiteral("Razem"), moneyText(net), QStringLiteral("X"), moneyText(vat),
                                    moneyText(p.linesGross())},
                                   spans, total));
        bool first = true;
        for (const billing::RateRow &row : rates) {
            canvas.band(table.rowSpans({first ? QStringLiteral("W tym") : QString(), moneyText(row.net), row.rate,
                                        moneyText(row.vat), moneyText(row.gross)},
                                       spans));
            first = false;
        }

        canvas.band([&p](BandCanvas &c) {
            const double amountLeft = c.width() * 0.62;
            const QRectF amount(amountLeft, 20, c.width() - amountLeft, 70);
            c.text(QRectF(0, 20, amountLeft - 20, 70), QStringLiteral("Do zapłaty:"), Base.withSize(12).withBold(),
                   Qt::AlignRight | Qt::AlignVCenter);
            c.fill(amount, Silver);
            c.text(amount.adjusted(10, 0, -10, 0), moneyText(p.invoice.gross), Base.withSize(12).withBold(),
                   Qt::AlignRight | Qt::AlignVCenter);

            const double stampLeft = c.width() - 560;
            const double wordsTop = 120;
            c.text(QRectF(0, wordsTop, 170, 50), QStringLiteral("Słownie:"), Base.withBold());
            c.growingText(QRectF(180, wordsTop, stampLeft - 220, 50), billing::amountInWords(p.invoice.gross),
                          Base.withItalic());
            if (p.invoice.paid == QLatin1String("T") && p.paidInCash()) {
                const QRectF stamp(stampLeft, wordsTop - 10, 520, 150);
                c.box(stamp, 6, StampBlue);
                c.box(stamp.adjusted(12, 12, -12, -12), 2, StampBlue);
                c.text(stamp.adjusted(12, 12, -12, -12), QStringLiteral("ZAPŁACONO\nGOTÓWKĄ"),
                       Base.withSize(14).withBold(), Qt::AlignCenter, StampBlue, true);
            }
            c.setHeight(wordsTop + 170);
        });

        canvas.band([&p](BandCanvas &c) {
            const double side = c.width() * 0.4;
            const double right = c.width() - side;
            const FontSpec heading = Base.withBold();
            c.text(QRectF(0, 40, side, 45), QStringLiteral("SPRZEDAWCA"), heading, Qt::AlignCenter);
            c.text(QRectF(right, 40, side, 45), QStringLiteral("NABYWCA"), heading, Qt::AlignCenter);
            c.text(QRectF(0, 130, side, 45), p.seller.issuedBy, Base, Qt::AlignCenter);
            for (double left : {0.0, right}) {
                c.text(QRectF(left, 175, side, 40), QString(60, u'.'), Base, Qt::AlignCenter);
                c.text(QRectF(left, 215, side, 40), QStringLiteral("podpis"), Base.withSize(8).withItalic(), Qt::AlignCenter);
            }
            c.setHeight(280);
        });

        const QList<Rtf::Paragraph> extra = Rtf::read(p.seller.extraText);
        if (!extra.isEmpty())
            canvas.band([&extra](BandCanvas &c) { formattedText(c, 10, extra); });
    };
}

Band footerBand(const billing::InvoicePrintout &p, const QDate &printed)
{
    return [&p, printed](BandCanvas &canvas) {
        const double third = canvas.width() / 3;
        canvas.line(QPointF(0, 5), QPointF(canvas.width(), 5), 1);
        canvas.text(QRectF(0, 15, third, 45), QStringLiteral("Wydruk z dnia: ") + DateText::of(printed), Base.withItalic());
        canvas.text(QRectF(third, 15, third, 45), p.seller.programInfo, Base.withSize(7).withBold().withItalic(),
                    Qt::AlignCenter);
        canvas.text(QRectF(2 * third, 15, third, 45), QStringLiteral("Strona ") + QString::number(canvas.pageNumber()),
                    Base.withItalic(), Qt::AlignRight | Qt::AlignVCenter);
    };
}

} // namespace

RenderedReport invoiceReport(const billing::InvoicePrintout &printout, const InvoiceReportOptions &options,
                             const QDate &printed)
{
    ReportBuilder report(QString(printout.title() + QLatin1Char(' ') + printout.invoice.number.trimmed()).trimmed());
    const ReportTable table(
        {{QStringLiteral("Nazwa towaru lub usługi"), 3.4}, {QStringLiteral("PKWiU"), 1.1},
         TableColumn::centred(QStringLiteral("J.m."), 0.6), TableColumn::money(QStringLiteral("Ilość"), 0.7),
         TableColumn::money(QStringLiteral("Cena jedn. Netto (zł)"), 1.2),
         TableColumn::money(QStringLiteral("Wartość towaru lub usługi  Netto (zł)"), 1.3),
         TableColumn::centred(QStringLiteral("Stawka podatku (%)"), 0.9),
         TableColumn::money(QStringLiteral("Kwota podatku (zł)"), 1.2),
         TableColumn::money(QStringLiteral("Wartość towaru lub usługi  Brutto (zł)"), 1.3)},
        report.bodyWidth(), Base.withSize(8));
    report.setTitleBand(titleBand(printout, options));
    report.setPageFooter(footerBand(printout, printed));
    report.setSummary(summaryBand(printout, table));
    table.begin(report);
    for (const billing::InvoiceLine &line : printout.lines)
        report.addDetail(table.row({line.name, line.pkwiu, line.unit, line.quantity, moneyText(line.netPrice),
                                    moneyText(line.netValue), line.rate.trimmed(), moneyText(line.vat),
                                    moneyText(line.grossValue)}));
    table.end(report);
    return report.finish();
}

RenderedReport invoicePrintJob(const billing::InvoicePrintout &printout, bool neutralMarks, bool duplicate,
                               const QDate &printed)
{
    RenderedReport job;
    for (InvoicePass pass : {InvoicePass::Original, InvoicePass::Copy}) {
        const RenderedReport one = invoiceReport(printout, {neutralMarks ? InvoicePass::Neutral : pass, duplicate}, printed);
        job.title = one.title;
        job.orientation = one.orientation;
        job.pages += one.pages;
    }
    return job;
}

std::optional<QList<InvoicePass>> invoicePassesNamed(const QString &name)
{
    if (name.isEmpty())
        return QList<InvoicePass>{InvoicePass::Preview};
    if (name == QLatin1String("original"))
        return QList<InvoicePass>{InvoicePass::Original};
    if (name == QLatin1String("copy"))
        return QList<InvoicePass>{InvoicePass::Copy};
    if (name == QLatin1String("both"))
        return QList<InvoicePass>{InvoicePass::Original, InvoicePass::Copy};
    return std::nullopt;
}

} // namespace vortan::reports
