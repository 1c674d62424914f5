#pragma once

#include "reports/pagecommands.h"

#include <QDate>
#include <QDateTime>
#include <QMarginsF>
#include <QVariantMap>

#include <functional>

namespace vortan::reports {

// What a band draws on: a strip as wide as the page's body, starting at y = 0, as tall as what is
// drawn on it (or more, with setHeight). All coordinates are layout units.
class BandCanvas
{
public:
    explicit BandCanvas(double width, int pageNumber = 1);

    double width() const { return m_width; }
    double height() const { return m_height; }
    // Makes the band at least this tall.
    void setHeight(double height);

    // The page the band lands on, for page headers and footers.
    int pageNumber() const { return m_pageNumber; }
    // Stands for the report's page count in any text; replaced once the whole report is laid out.
    static QString pageCountText() { return QStringLiteral(u"\uE000"); }

    // Text in a fixed rectangle; with `wrap` it breaks into lines there and is cut off below.
    // Text in white is meant to be hidden and draws nothing.
    void text(const QRectF &rect, const QString &text, const FontSpec &font = {},
              Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter, const QColor &color = Qt::black,
              bool wrap = false);
    // Text that breaks into lines at the rectangle's width and grows downwards as far as it needs;
    // rect.height() is the least it takes. Returns the height taken. Each line is its own command,
    // so a band of long text can be split between pages at a line.
    double growingText(const QRectF &rect, const QString &text, const FontSpec &font = {},
                       Qt::Alignment alignment = Qt::AlignLeft, const QColor &color = Qt::black);
    void line(const QPointF &from, const QPointF &to, double width = 2, const QColor &color = Qt::black);
    void box(const QRectF &rect, double width = 2, const QColor &color = Qt::black);
    void fill(const QRectF &rect, const QColor &color);
    void picture(const QRectF &rect, const QImage &image);
    // Draws another band below everything drawn so far.
    void band(const std::function<void(BandCanvas &)> &band);

    // The height wrapped text takes at `width`, measured at the layout resolution.
    static double textHeight(const QString &text, const FontSpec &font, double width);
    // The width one line of the text takes, measured at the layout resolution.
    static double textWidth(const QString &text, const FontSpec &font);

    const QList<PageCommand> &commands() const { return m_commands; }

private:
    void add(PageCommand command, double bottom);

    double m_width;
    int m_pageNumber;
    double m_height = 0;
    double m_originY = 0;
    QList<PageCommand> m_commands;
};

using Band = std::function<void(BandCanvas &)>;

struct GroupOptions
{
    // The group's last band ends its page: the next band starts a new one.
    bool forceNewPage = false;
    // The group header is drawn again at the top of every page the group continues on.
    bool repeatHeader = false;
};

// Lays a report out into pages, band by band. Set the page bands first, then feed the body:
//
//     ReportBuilder report(QStringLiteral("Terminarz"), QPageLayout::Landscape);
//     report.setPageFooter(practiceFooter(practice, QDate::currentDate()));
//     report.beginGroup(headerBand, {}, {.forceNewPage = true});
//     for (...) report.addDetail([&](BandCanvas &c) { ... });
//     report.endGroup();
//     RenderedReport pages = report.finish();
//
// The title band comes once, on the first page below the page header; the summary once, after
// the last body band; the page header and footer on every page, the footer at the bottom. A band
// that does not fit in what is left of a page moves to the next page; a band taller than a whole
// page is split between pages (text at its lines). A group header is kept with the group's first
// band: when that does not fit below the header, both start the next page. Bands are drawn when
// added, so they may capture the current row by reference.
class ReportBuilder
{
public:
    explicit ReportBuilder(const QString &title, QPageLayout::Orientation orientation = QPageLayout::Portrait);

    // Page margins in layout units; 10 mm all round unless set.
    void setMargins(const QMarginsF &margins) { m_margins = margins; }
    void setTitleBand(Band band) { m_title = std::move(band); }
    void setPageHeader(Band band) { m_pageHeader = std::move(band); }
    void setPageFooter(Band band) { m_pageFooter = std::move(band); }
    void setSummary(Band band) { m_summary = std::move(band); }

    // The width bands are drawn at.
    double bodyWidth() const;

    void beginGroup(Band header = {}, Band footer = {}, GroupOptions options = {});
    void addDetail(const Band &detail);
    void endGroup();

    // Closes the last page and fills in the page count. The builder is spent afterwards.
    RenderedReport finish();

    // The report so far: its title and orientation, and its pages, the last of them perhaps still
    // open. The page count is filled in only by finish().
    const RenderedReport &laidOut() const { return m_report; }
    // How many of those pages are complete (nothing more will be drawn on them).
    int completePageCount() const { return int(m_report.pages.size()) - (m_pageOpen ? 1 : 0); }

private:
    BandCanvas draw(const Band &band) const;
    void ensurePage();
    void newPage();
    void closePage();
    // mayMove: a band that does not fit starts the next page instead of being split here.
    void place(const BandCanvas &canvas, bool mayMove = true);
    void emitAt(const QList<PageCommand> &commands, double y);
    double remaining() const { return m_bodyBottom - m_cursor; }

    RenderedReport m_report;
    QSizeF m_pageSize;
    QMarginsF m_margins{100, 100, 100, 100};
    Band m_title, m_pageHeader, m_pageFooter, m_summary;

    struct Group
    {
        Band header, footer;
        GroupOptions options;
        bool headerPlaced = false; // false while it waits for the group's first band
    };
    // Places the headers still waiting for their first band, keeping them on one page with `next`.
    // False when none was waiting.
    bool placeWaitingHeaders(const BandCanvas *next);
    QList<Group> m_groups;

    bool m_pageOpen = false;
    bool m_breakPending = false;
    bool m_bodyOnPage = false;
    double m_cursor = 0;
    double m_bodyBottom = 0;
};

// The practice as its printouts name it: OWNER, OWNERL2, OWNERL3 and PROGINFO of the settings.
struct Practice
{
    QString owner;
    QString ownerLine2;
    QString ownerLine3;
    QString programInfo;

    // From the configuration row's OWNER, OWNERL2, OWNERL3 and PROGINFO.
    static Practice fromCfg(const QVariantMap &cfg);
};

// The practice letterhead: the name in bold, the second line in italics, the third in italics
// underlined; empty lines take no room.
Band letterheadBand(const Practice &practice, const FontSpec &font = {});
// The program line in bold italics, the print date (with the time, given a QDateTime) and
// "Strona: " with the page number.
Band programInfoBand(const Practice &practice, const QDate &printed, const FontSpec &font = {});
Band programInfoBand(const Practice &practice, const QDateTime &printed, const FontSpec &font = {});
// The footer most printouts end their pages with: the letterhead, then the program line.
Band practiceFooterBand(const Practice &practice, const QDate &printed, const FontSpec &font = {});
Band practiceFooterBand(const Practice &practice, const QDateTime &printed, const FontSpec &font = {});

} // namespace vortan::reports
