#include "reports/windows/printpreviewwindow.h"

#include "core/dates.h"
#include "core/widgets/busycursor.h"
#include "core/widgets/messages.h"
#include "reports/reportfile.h"
#include "reports/reportprinter.h"
#include "reports/reportrenderer.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDate>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QMouseEvent>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QProgressDialog>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace vortan::reports {

namespace {

const QString ReportFilter = QStringLiteral("Pliki raportów (*.qrp)");
const QString PdfFilter = QStringLiteral("Pliki PDF (*.pdf)");

// How long the layout of a report runs at a time before the window answers events again.
constexpr std::chrono::milliseconds LayoutSlice{40};

// A file name made of the report's title, for the save dialogs.
QString suggestedName(const QString &title, const QString &suffix)
{
    QString name = title.trimmed();
    static const QString forbidden = QStringLiteral("\\/:*?\"<>|");
    for (QChar &c : name) {
        if (forbidden.contains(c) || c.unicode() < 32)
            c = QLatin1Char('_');
    }
    if (name.isEmpty())
        name = QStringLiteral("raport");
    return QDir::home().filePath(name + QLatin1Char('.') + suffix);
}

QString withSuffix(QString path, const QString &suffix)
{
    if (QFileInfo(path).suffix().isEmpty())
        path += QLatin1Char('.') + suffix;
    return path;
}

} // namespace

PageButtonStates pageButtonStates(int current, int count)
{
    if (count <= 1)
        return {};
    current = std::clamp(current, 0, count - 1);
    const bool notFirst = current > 0;
    const bool notLast = current < count - 1;
    return {notFirst, notFirst, notLast, notLast};
}

QSize pagePixelSize(const QSizeF &pageUnits, int percent, double dpiX, double dpiY)
{
    const double scale = percent / 100.0 / LayoutDpi;
    return QSize(std::max(1, int(std::lround(pageUnits.width() * dpiX * scale))),
                 std::max(1, int(std::lround(pageUnits.height() * dpiY * scale))));
}

int zoomPercentFor(PreviewZoom zoom, const QSizeF &pageUnits, const QSize &viewport, double dpiX, double dpiY, int current)
{
    if (zoom == PreviewZoom::Actual)
        return 100;
    if (zoom == PreviewZoom::Custom || pageUnits.isEmpty() || dpiX <= 0 || dpiY <= 0)
        return std::clamp(current, MinZoomPercent, MaxZoomPercent);

    // The page's size in pixels at 100 %, against the room the view has for it.
    const double fullWidth = pageUnits.width() * dpiX / LayoutDpi;
    const double fullHeight = pageUnits.height() * dpiY / LayoutDpi;
    const double roomWidth = std::max(1, viewport.width() - 2 * PreviewMargin);
    const double roomHeight = std::max(1, viewport.height() - 2 * PreviewMargin);
    double percent = roomWidth * 100 / fullWidth;
    if (zoom == PreviewZoom::WholePage)
        percent = std::min(percent, roomHeight * 100 / fullHeight);
    return std::clamp(int(std::floor(percent)), MinZoomPercent, MaxZoomPercent);
}

// The page on the screen, on a grey margin; larger than the view it is dragged with the hand.
class PreviewPageWidget : public QWidget
{
public:
    PreviewPageWidget(QScrollArea *scroll, QWidget *parent) : QWidget(parent), m_scroll(scroll)
    {
        setAttribute(Qt::WA_OpaquePaintEvent);
        setAccessibleName(QStringLiteral("Strona raportu"));
        for (QScrollBar *bar : {m_scroll->horizontalScrollBar(), m_scroll->verticalScrollBar()})
            connect(bar, &QScrollBar::rangeChanged, this, [this] { updateCursor(); });
    }

    void setPage(const Page *page)
    {
        m_page = page;
        update();
    }

    bool canDrag() const
    {
        return m_scroll->horizontalScrollBar()->maximum() > 0 || m_scroll->verticalScrollBar()->maximum() > 0;
    }

    void updateCursor()
    {
        if (m_dragging)
            return;
        if (canDrag())
            setCursor(Qt::OpenHandCursor);
        else
            unsetCursor();
    }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        QPainter painter(this);
        painter.fillRect(event->rect(), palette().color(QPalette::Dark));
        const QRectF sheet = QRectF(rect()).adjusted(PreviewMargin, PreviewMargin, -PreviewMargin, -PreviewMargin);
        if (!m_page || sheet.isEmpty())
            return;
        painter.fillRect(sheet.translated(2, 2), palette().color(QPalette::Shadow));
        painter.fillRect(sheet, Qt::white);
        renderPage(painter, *m_page, sheet);
    }

    void mousePressEvent(QMouseEvent *event) override
    {
        if (event->button() != Qt::LeftButton || !canDrag())
            return QWidget::mousePressEvent(event);
        m_dragging = true;
        m_dragStart = event->globalPosition().toPoint();
        m_scrollStart = QPoint(m_scroll->horizontalScrollBar()->value(), m_scroll->verticalScrollBar()->value());
        setCursor(Qt::ClosedHandCursor);
        event->accept();
    }

    void mouseMoveEvent(QMouseEvent *event) override
    {
        if (!m_dragging)
            return QWidget::mouseMoveEvent(event);
        const QPoint moved = event->globalPosition().toPoint() - m_dragStart;
        m_scroll->horizontalScrollBar()->setValue(m_scrollStart.x() - moved.x());
        m_scroll->verticalScrollBar()->setValue(m_scrollStart.y() - moved.y());
        event->accept();
    }

    void mouseReleaseEvent(QMouseEvent *event) override
    {
        if (!m_dragging || event->button() != Qt::LeftButton)
            return QWidget::mouseReleaseEvent(event);
        m_dragging = false;
        updateCursor();
        event->accept();
    }

private:
    QScrollArea *m_scroll;
    const Page *m_page = nullptr;
    bool m_dragging = false;
    QPoint m_dragStart;
    QPoint m_scrollStart;
};

PrintPreviewWindow::PrintPreviewWindow(QWidget *parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("TPreviewForm"));
    setWindowTitle(QStringLiteral("Podgląd wydruku"));
    setAttribute(Qt::WA_QuitOnClose, false);
    resize(900, 750);

    // Two rows, so that every command shows without the overflow arrow down to an 800 x 600
    // screen: looking at the report above, doing something with it below.
    m_toolBar = new QToolBar(this);
    m_toolBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    m_toolBar->setAccessibleName(QStringLiteral("Podgląd"));
    m_fileBar = new QToolBar(this);
    m_fileBar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_fileBar->setAccessibleName(QStringLiteral("Wydruk"));

    m_wholePage = addButton(m_toolBar, QStringLiteral("Cała strona"));
    m_actual = addButton(m_toolBar, QStringLiteral("Podgląd 100 %"));
    m_fitWidth = addButton(m_toolBar, QStringLiteral("Dopasuj do szerokości"));
    for (auto [action, mode] : {std::pair{m_wholePage, PreviewZoom::WholePage}, std::pair{m_actual, PreviewZoom::Actual},
                                std::pair{m_fitWidth, PreviewZoom::FitWidth}}) {
        action->setCheckable(true);
        connect(action, &QAction::triggered, this, [this, mode] { setZoomMode(mode); });
    }

    m_zoomBox = new QSpinBox(m_toolBar);
    m_zoomBox->setRange(MinZoomPercent, MaxZoomPercent);
    m_zoomBox->setSingleStep(10);
    m_zoomBox->setSuffix(QStringLiteral(" %"));
    m_zoomBox->setValue(m_zoom);
    m_zoomBox->setAccessibleName(QStringLiteral("Powiększenie"));
    m_zoomBox->setToolTip(QStringLiteral("Powiększenie"));
    m_toolBar->addWidget(m_zoomBox);
    connect(m_zoomBox, &QSpinBox::valueChanged, this, &PrintPreviewWindow::zoomChangedByHand);
    m_toolBar->addSeparator();

    // The page buttons show arrows; their captions stay their names and hints.
    m_first = addButton(m_toolBar, QStringLiteral("Pierwsza strona"), {}, QStyle::SP_MediaSkipBackward);
    m_previous = addButton(m_toolBar, QStringLiteral("Poprzednia strona"), {}, QStyle::SP_ArrowLeft);
    m_next = addButton(m_toolBar, QStringLiteral("Następna strona"), {}, QStyle::SP_ArrowRight);
    m_last = addButton(m_toolBar, QStringLiteral("Ostatnia strona"), {}, QStyle::SP_MediaSkipForward);
    for (QAction *action : {m_first, m_previous, m_next, m_last}) {
        if (auto *button = qobject_cast<QToolButton *>(m_toolBar->widgetForAction(action)))
            button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    }
    m_first->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Home));
    m_previous->setShortcut(QKeySequence(Qt::Key_PageUp));
    m_next->setShortcut(QKeySequence(Qt::Key_PageDown));
    m_last->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_End));
    connect(m_first, &QAction::triggered, this, [this] { setCurrentPage(0); });
    connect(m_previous, &QAction::triggered, this, [this] { setCurrentPage(m_page - 1); });
    connect(m_next, &QAction::triggered, this, [this] { setCurrentPage(m_page + 1); });
    connect(m_last, &QAction::triggered, this, [this] {
        if (completeReport())
            setCurrentPage(pageCount() - 1);
    });

    connect(addButton(m_fileBar, QStringLiteral("Ustawienia"), QStringLiteral("Ustawienia wydruku"),
                      QStyle::SP_FileDialogDetailedView),
            &QAction::triggered, this, &PrintPreviewWindow::printSetup);
    QAction *print = addButton(m_fileBar, QStringLiteral("Drukuj"), {}, QStyle::SP_DialogApplyButton);
    print->setShortcut(QKeySequence::Print);
    connect(print, &QAction::triggered, this, &PrintPreviewWindow::print);
    m_fileBar->addSeparator();
    connect(addButton(m_fileBar, QStringLiteral("Zapisz raport"), {}, QStyle::SP_DialogSaveButton), &QAction::triggered,
            this, &PrintPreviewWindow::chooseSaveReport);
    connect(addButton(m_fileBar, QStringLiteral("Otwórz raport"), {}, QStyle::SP_DialogOpenButton), &QAction::triggered,
            this, &PrintPreviewWindow::chooseOpenReport);
    connect(addButton(m_fileBar, QStringLiteral("Zapisz jako PDF"), {}, QStyle::SP_FileIcon), &QAction::triggered, this,
            &PrintPreviewWindow::chooseSavePdf);
    m_fileBar->addSeparator();
    QAction *close = addButton(m_fileBar, QStringLiteral("Zamknij"), {}, QStyle::SP_DialogCloseButton);
    close->setShortcut(QKeySequence(Qt::Key_Escape));
    connect(close, &QAction::triggered, this, &QWidget::close);

    m_scroll = new QScrollArea(this);
    m_scroll->setBackgroundRole(QPalette::Dark);
    m_scroll->setAlignment(Qt::AlignCenter);
    m_scroll->setWidgetResizable(false);
    m_pageWidget = new PreviewPageWidget(m_scroll, m_scroll);
    m_scroll->setWidget(m_pageWidget);
    m_scroll->installEventFilter(this);

    auto *status = new QStatusBar(this);
    const auto panel = [status](const QString &text) {
        auto *label = new QLabel(text, status);
        status->addWidget(label);
        return label;
    };
    m_date = panel(QString());
    panel(QStringLiteral("Numer bieżącej strony:"));
    m_pageNumber = panel(QString());
    panel(QStringLiteral("Liczba wszystkich stron:"));
    m_pageTotal = panel(QString());
    m_program = panel(QStringLiteral("VORTAN 4.3 "));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_toolBar);
    layout->addWidget(m_fileBar);
    layout->addWidget(m_scroll, 1);
    layout->addWidget(status);

    m_fitTimer = new QTimer(this);
    m_fitTimer->setSingleShot(true);
    m_fitTimer->setInterval(200);
    connect(m_fitTimer, &QTimer::timeout, this, [this] { setZoomMode(PreviewZoom::FitWidth); });

    // A long report is laid out in slices short enough to keep the window answering.
    m_layoutTimer = new QTimer(this);
    m_layoutTimer->setInterval(0);
    connect(m_layoutTimer, &QTimer::timeout, this, &PrintPreviewWindow::layOutMore);

    updateZoomButtons();
    updatePage();
}

PrintPreviewWindow::~PrintPreviewWindow() = default;

PrintPreviewWindow *PrintPreviewWindow::shared()
{
    static QPointer<PrintPreviewWindow> form;
    if (!form) {
        form = new PrintPreviewWindow;
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, form, [f = form.data()] { delete f; });
    }
    return form;
}

void PrintPreviewWindow::preview(const ReportJob &report, bool modal)
{
    shared()->showReport(report, modal);
}

QAction *PrintPreviewWindow::addButton(QToolBar *bar, const QString &caption, const QString &hint,
                                       std::optional<QStyle::StandardPixmap> icon)
{
    QAction *action = bar->addAction(caption);
    if (icon)
        action->setIcon(style()->standardIcon(*icon, nullptr, this));
    action->setToolTip(hint.isEmpty() ? caption : hint);
    if (QWidget *button = bar->widgetForAction(action))
        button->setAccessibleName(caption);
    // The shortcuts work wherever the focus is in the window.
    action->setShortcutContext(Qt::WindowShortcut);
    m_actions.append(action);
    return action;
}

QAction *PrintPreviewWindow::action(const QString &caption) const
{
    for (QAction *action : m_actions) {
        if (action->text() == caption)
            return action;
    }
    return nullptr;
}

void PrintPreviewWindow::showReport(const ReportJob &report, bool modal)
{
    m_layoutTimer->stop();
    m_job = report;
    m_report = RenderedReport();
    m_page = 0;
    m_date->setText(DateText::of(QDate::currentDate()));
    m_program->setText(QStringLiteral("VORTAN DEMO      "));
    if (!layOutMore()) // the first slice: the first page, as a rule
        return;
    // The whole page first; the width of the window once it has its size.
    m_zoomMode = PreviewZoom::WholePage;
    updateZoomButtons();
    updatePage();

    m_fitTimer->start();
    if (!m_sized) {
        fitToScreen();
        m_sized = true;
    }

    const Qt::WindowModality modality = modal ? Qt::ApplicationModal : Qt::NonModal;
    if (isVisible() && windowModality() != modality)
        hide(); // modality takes effect only when the window is shown
    setWindowModality(modality);
    show();
    raise();
    activateWindow();
}

bool PrintPreviewWindow::layOutMore()
{
    if (!m_job.isDone() && m_report.pages.size() >= m_job.completePageCount())
        m_job.run(LayoutSlice);
    if (m_report.title.isEmpty() && !m_job.title().isEmpty()) {
        m_report.title = m_job.title();
        m_report.orientation = m_job.orientation();
    }
    setWindowTitle(m_report.title.isEmpty() ? QStringLiteral("Podgląd wydruku")
                                            : m_report.title + QStringLiteral(" - VORTAN DEMO"));
    if (m_job.isNull()) {
        m_layoutTimer->stop(); // nothing left to lay out
    } else if (m_job.isDone()) {
        m_layoutTimer->stop();
        QString error;
        std::optional<RenderedReport> whole = m_job.finish(&error);
        if (!whole) {
            m_job = ReportJob();
            m_report = RenderedReport();
            m_page = 0;
            updatePage();
            Messages::error(error, isVisible() ? this : parentWidget());
            close();
            return false;
        }
        // The whole report replaces the pages shown so far: the same pages with their page
        // counts filled in.
        m_report = std::move(*whole);
        m_job = ReportJob();
    } else {
        for (int page = int(m_report.pages.size()); page < m_job.completePageCount(); ++page)
            m_report.pages.append(m_job.page(page));
        m_layoutTimer->start();
    }
    // The pages list may have moved in memory: point the page view at the page again.
    m_page = std::clamp(m_page, 0, std::max(0, pageCount() - 1));
    const bool any = pageCount() > 0;
    m_pageWidget->setPage(any ? &m_report.pages[m_page] : nullptr);
    m_pageNumber->setText(any ? QString::number(m_page + 1) : QString());
    updatePageButtons();
    showPageTotal();
    return true;
}

void PrintPreviewWindow::showPageTotal()
{
    // While the layout goes on, the count so far and an ellipsis.
    m_pageTotal->setText(QString::number(pageCount()) + (m_job.isDone() ? QString() : QStringLiteral("…")));
}

bool PrintPreviewWindow::completeReport()
{
    if (!m_job.isDone()) {
        // The rest in slices as before, the window painted between them; a long report shows
        // how far it has come and may be left to finish later.
        QProgressDialog progress(QStringLiteral("Przygotowanie raportu do wydruku..."), QStringLiteral("Anuluj"), 0, 0, this);
        progress.setWindowTitle(QStringLiteral("Podgląd wydruku"));
        progress.setWindowModality(Qt::ApplicationModal);
        progress.setMinimumDuration(500);
        progress.setValue(0); // shown if the rest takes longer than that
        BusyCursor busy;
        while (!m_job.isDone()) {
            if (!layOutMore())
                return false;
            progress.setLabelText(QStringLiteral("Przygotowanie raportu do wydruku...\nGotowe strony: %1").arg(pageCount()));
            QCoreApplication::processEvents();
            if (progress.wasCanceled())
                return false;
        }
    }
    return !m_report.pages.isEmpty();
}

void PrintPreviewWindow::fitToScreen()
{
    // Opened as large as it is useful, never larger than the screen it opens on.
    const QScreen *on = screen() ? screen() : QGuiApplication::primaryScreen();
    if (!on)
        return;
    const QRect room = on->availableGeometry();
    const QSize frame = frameGeometry().size() - geometry().size();
    resize(std::min(1100, room.width() - frame.width()), std::min(900, room.height() - frame.height()));
}

bool PrintPreviewWindow::openReport(const QString &path)
{
    std::optional<RenderedReport> loaded;
    QString error;
    {
        BusyCursor busy;
        loaded = loadReport(path, &error);
    }
    if (!loaded) {
        Messages::error(error, this);
        return false;
    }
    if (loaded->pages.isEmpty()) {
        Messages::error(QStringLiteral("Raport w pliku %1 nie ma żadnej strony.").arg(QDir::toNativeSeparators(path)), this);
        return false;
    }
    showReport(*loaded, windowModality() == Qt::ApplicationModal);
    return true;
}

bool PrintPreviewWindow::saveReportAs(const QString &path)
{
    if (!completeReport())
        return false;
    QString error;
    bool saved = false;
    {
        BusyCursor busy;
        saved = saveReport(m_report, path, &error);
    }
    if (!saved)
        Messages::error(error, this);
    return saved;
}

bool PrintPreviewWindow::savePdfAs(const QString &path)
{
    if (!completeReport())
        return false;
    QString error;
    bool saved = false;
    {
        BusyCursor busy;
        saved = writePdf(m_report, path, &error);
    }
    if (!saved)
        Messages::error(error, this);
    return saved;
}

void PrintPreviewWindow::setCurrentPage(int index)
{
    if (pageCount() == 0)
        return;
    index = std::clamp(index, 0, pageCount() - 1);
    if (index == m_page)
        return;
    m_page = index;
    updatePage();
    m_scroll->verticalScrollBar()->setValue(0);
}

void PrintPreviewWindow::updatePage()
{
    const bool any = pageCount() > 0;
    m_pageWidget->setPage(any ? &m_report.pages[m_page] : nullptr);
    m_pageNumber->setText(any ? QString::number(m_page + 1) : QString());
    updatePageButtons();
    rezoom(); // pages of one report may differ in size
}

void PrintPreviewWindow::updatePageButtons()
{
    PageButtonStates states = pageButtonStates(m_page, pageCount());
    // The last page is reached by laying out the rest.
    states.last = states.last || (!m_job.isDone() && pageCount() > 0);
    m_first->setEnabled(states.first);
    m_previous->setEnabled(states.previous);
    m_next->setEnabled(states.next);
    m_last->setEnabled(states.last);
}

void PrintPreviewWindow::setZoomMode(PreviewZoom mode)
{
    m_fitTimer->stop();
    m_zoomMode = mode;
    updateZoomButtons();
    rezoom();
}

void PrintPreviewWindow::rezoom()
{
    if (pageCount() == 0)
        return;
    const QSizeF page = m_report.pages[m_page].size;
    QSize room = m_scroll->maximumViewportSize();
    // Fitted to the width a portrait page is taller than the view: leave room for its scroll bar.
    if (m_zoomMode == PreviewZoom::FitWidth)
        room.rwidth() -= m_scroll->verticalScrollBar()->sizeHint().width();
    applyZoom(zoomPercentFor(m_zoomMode, page, room, logicalDpiX(), logicalDpiY(), m_zoom));
}

void PrintPreviewWindow::applyZoom(int percent)
{
    m_zoom = std::clamp(percent, MinZoomPercent, MaxZoomPercent);
    {
        const QSignalBlocker blocker(m_zoomBox);
        m_zoomBox->setValue(m_zoom);
    }
    if (pageCount() == 0)
        return;
    const QSize page = pagePixelSize(m_report.pages[m_page].size, m_zoom, logicalDpiX(), logicalDpiY());
    m_pageWidget->setFixedSize(page + QSize(2 * PreviewMargin, 2 * PreviewMargin));
    m_pageWidget->update();
    m_pageWidget->updateCursor();
}

void PrintPreviewWindow::updateZoomButtons()
{
    m_wholePage->setChecked(m_zoomMode == PreviewZoom::WholePage);
    m_actual->setChecked(m_zoomMode == PreviewZoom::Actual);
    m_fitWidth->setChecked(m_zoomMode == PreviewZoom::FitWidth);
}

void PrintPreviewWindow::zoomChangedByHand(int percent)
{
    m_fitTimer->stop();
    m_zoomMode = PreviewZoom::Custom;
    updateZoomButtons();
    applyZoom(percent);
}

bool PrintPreviewWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_scroll && event->type() == QEvent::Resize && m_zoomMode != PreviewZoom::Custom
        && m_zoomMode != PreviewZoom::Actual)
        QTimer::singleShot(0, this, [this] { rezoom(); });
    return QWidget::eventFilter(watched, event);
}

void PrintPreviewWindow::closeEvent(QCloseEvent *event)
{
    m_fitTimer->stop();
    m_layoutTimer->stop();
    m_job = ReportJob();
    m_report = RenderedReport();
    m_page = 0;
    m_pageWidget->setPage(nullptr);
    event->accept();
    QWidget::closeEvent(event);
    emit closed();
}

QPrinter &PrintPreviewWindow::printer()
{
    if (!m_printer)
        m_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    m_printer->setPageOrientation(m_report.orientation);
    if (m_paper.isValid())
        m_printer->setPageSize(m_paper);
    return *m_printer;
}

void PrintPreviewWindow::setPaper(const QPageSize &paper)
{
    m_paper = paper;
}

void PrintPreviewWindow::printSetup()
{
    QPrinter &device = printer();
    QPageSetupDialog dialog(&device, this);
    dialog.setWindowTitle(QStringLiteral("Ustawienia wydruku"));
    if (dialog.exec() != QDialog::Accepted)
        return;
    // The paper chosen here is what every print takes from now on.
    setPaper(device.pageLayout().pageSize());
    device.setCopyCount(1);
}

bool PrintPreviewWindow::printPages(QPrinter &device, int from, int to)
{
    if (!completeReport())
        return false;
    // Choosing another printer in the print dialog brings that printer's own paper back.
    if (m_paper.isValid())
        device.setPageSize(m_paper);
    BusyCursor busy;
    QString error;
    if (printReport(m_report, device, &error, from, to))
        return true;
    Messages::error(error, this);
    return false;
}

void PrintPreviewWindow::print()
{
    if (!completeReport())
        return;
    QPrinter &device = printer();
    QPrintDialog dialog(&device, this);
    dialog.setWindowTitle(QStringLiteral("Drukuj"));
    // The paper is chosen in "Ustawienia"; the print dialog picks the printer, pages and copies.
    dialog.setOptions(QAbstractPrintDialog::PrintPageRange | QAbstractPrintDialog::PrintCurrentPage
                      | QAbstractPrintDialog::PrintToFile);
    dialog.setMinMax(1, pageCount());
    if (dialog.exec() != QDialog::Accepted)
        return;

    int from = 0;
    int to = pageCount() - 1;
    if (device.printRange() == QPrinter::PageRange) {
        from = std::clamp(device.fromPage() - 1, 0, pageCount() - 1);
        to = std::clamp(device.toPage() - 1, from, pageCount() - 1);
    } else if (device.printRange() == QPrinter::CurrentPage) {
        from = to = m_page;
    }
    printPages(device, from, to);
}

void PrintPreviewWindow::chooseSaveReport()
{
    if (!completeReport())
        return;
    const QString path = QFileDialog::getSaveFileName(this, QStringLiteral("Zapisz raport jako"),
                                                      suggestedName(m_report.title, QStringLiteral("qrp")), ReportFilter);
    if (!path.isEmpty())
        saveReportAs(withSuffix(path, QStringLiteral("qrp")));
}

void PrintPreviewWindow::chooseOpenReport()
{
    const QString path =
        QFileDialog::getOpenFileName(this, QStringLiteral("Otwórz raport"), QDir::homePath(), ReportFilter);
    if (!path.isEmpty())
        openReport(path);
}

void PrintPreviewWindow::chooseSavePdf()
{
    if (!completeReport())
        return;
    const QString path = QFileDialog::getSaveFileName(this, QStringLiteral("Zapisz jako PDF"),
                                                      suggestedName(m_report.title, QStringLiteral("pdf")), PdfFilter);
    if (!path.isEmpty())
        savePdfAs(withSuffix(path, QStringLiteral("pdf")));
}

} // namespace vortan::reports
