#pragma once

#include "reports/pagecommands.h"
#include "reports/reportjob.h"

#include <QPageSize>
#include <QPointer>
#include <QSize>
#include <QSizeF>
#include <QStyle>
#include <QWidget>

#include <memory>
#include <optional>

class QAction;
class QLabel;
class QPrinter;
class QScrollArea;
class QSpinBox;
class QTimer;
class QToolBar;

namespace vortan::reports {

class PreviewPageWidget;

// Which page buttons can be pressed on page `current` (0-based) of `count`.
struct PageButtonStates
{
    bool first = false;
    bool previous = false;
    bool next = false;
    bool last = false;
    bool operator==(const PageButtonStates &) const = default;
};
PageButtonStates pageButtonStates(int current, int count);

enum class PreviewZoom { WholePage, Actual, FitWidth, Custom };

constexpr int MinZoomPercent = 10;
constexpr int MaxZoomPercent = 500;
// Room left around the page in the preview, in pixels on each side.
constexpr int PreviewMargin = 10;

// The page's size on the screen at `percent`: 100 % is its real size for a screen of the given
// resolution (dots per inch).
QSize pagePixelSize(const QSizeF &pageUnits, int percent, double dpiX, double dpiY);
// The percentage a zoom button stands for, for a page of `pageUnits` in a view of `viewport`
// pixels; "by hand" keeps `current`.
int zoomPercentFor(PreviewZoom zoom, const QSizeF &pageUnits, const QSize &viewport, double dpiX, double dpiY,
                   int current = 100);

// "Podgląd wydruku": every report of the program is shown here before it is printed, saved as a
// file or as a PDF.
class PrintPreviewWindow : public QWidget
{
    Q_OBJECT

public:
    explicit PrintPreviewWindow(QWidget *parent = nullptr);
    ~PrintPreviewWindow() override;

    // The one preview window of the program; a new report replaces the one shown.
    static PrintPreviewWindow *shared();
    static void preview(const ReportJob &report, bool modal = false);

    // Shows the report from its first page and brings the window up. Modal blocks the rest of the
    // program until the window is closed; closed() tells the caller when. A report still being
    // laid out goes on between events: its pages appear as they are complete, and printing or
    // saving it first lays out the rest.
    void showReport(const ReportJob &report, bool modal = false);
    // Whether the report shown is still being laid out.
    bool isLayingOut() const { return !m_job.isDone(); }
    // Lays out the rest of the report shown, with a progress window that may cancel it (false);
    // a failure is shown, the window closed and false.
    bool completeReport();
    // Loads a saved report into the window; a bad file is reported to the user, and false.
    bool openReport(const QString &path);
    bool saveReportAs(const QString &path);
    bool savePdfAs(const QString &path);

    // The report shown: the pages laid out so far.
    const RenderedReport &report() const { return m_report; }
    int currentPage() const { return m_page; } // 0-based
    int pageCount() const { return int(m_report.pages.size()); }
    void setCurrentPage(int index);

    PreviewZoom zoomMode() const { return m_zoomMode; }
    int zoomPercent() const { return m_zoom; }
    void setZoomMode(PreviewZoom mode);

    QAction *action(const QString &caption) const;

    // The paper every print takes: what "Ustawienia" chose (empty: the printer's own).
    QPageSize paper() const { return m_paper; }
    void setPaper(const QPageSize &paper);
    // Prints pages from..to (0-based) of the report on `device`, on the chosen paper, scaled
    // alike in both directions; a failure is shown. True when the printer took them.
    bool printPages(QPrinter &device, int from = 0, int to = -1);

signals:
    void closed();

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QAction *addButton(QToolBar *bar, const QString &caption, const QString &hint = {},
                       std::optional<QStyle::StandardPixmap> icon = std::nullopt);
    void fitToScreen();
    void rezoom();
    void applyZoom(int percent);
    void updateZoomButtons();
    void updatePage();
    void updatePageButtons();
    // Lays out the next slice of the report and shows what is new; false when the layout failed
    // (the window then closes).
    bool layOutMore();
    void showPageTotal();
    void zoomChangedByHand(int percent);
    void printSetup();
    void print();
    void chooseSaveReport();
    void chooseOpenReport();
    void chooseSavePdf();
    QPrinter &printer();

    RenderedReport m_report;
    ReportJob m_job; // the report's layout while it goes on
    QTimer *m_layoutTimer = nullptr;
    int m_page = 0;
    PreviewZoom m_zoomMode = PreviewZoom::WholePage;
    int m_zoom = 100;

    QToolBar *m_toolBar = nullptr; // zoom and pages
    QToolBar *m_fileBar = nullptr; // print, files, close
    QPageSize m_paper;
    bool m_sized = false;
    QList<QAction *> m_actions;
    QAction *m_wholePage = nullptr;
    QAction *m_actual = nullptr;
    QAction *m_fitWidth = nullptr;
    QAction *m_first = nullptr;
    QAction *m_previous = nullptr;
    QAction *m_next = nullptr;
    QAction *m_last = nullptr;
    QSpinBox *m_zoomBox = nullptr;
    QScrollArea *m_scroll = nullptr;
    PreviewPageWidget *m_pageWidget = nullptr;
    QLabel *m_date = nullptr;
    QLabel *m_pageNumber = nullptr;
    QLabel *m_pageTotal = nullptr;
    QLabel *m_program = nullptr;
    QTimer *m_fitTimer = nullptr;
    std::unique_ptr<QPrinter> m_printer;
};

} // namespace vortan::reports
