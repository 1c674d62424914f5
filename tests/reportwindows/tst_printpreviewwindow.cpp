#include "messagelog.h"

#include "core/dates.h"
#include "reports/reportbuilder.h"
#include "reports/windows/printpreviewwindow.h"

#include <QAction>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QPrinter>
#include <QProgressDialog>
#include <QProcess>
#include <QStandardPaths>
#include <QToolBar>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

using namespace vortan;
using namespace vortan::reports;

namespace {

RenderedReport reportOf(int pages, const QString &title = QStringLiteral("Grafik pracy"))
{
    RenderedReport report;
    report.title = title;
    for (int i = 0; i < pages; ++i) {
        Page page;
        TextCommand text;
        text.rect = QRectF(100, 100, 1000, 60);
        text.text = QStringLiteral("Strona: %1").arg(i + 1);
        page.commands << text << LineCommand{QPointF(100, 200), QPointF(2000, 200)};
        report.pages << page;
    }
    return report;
}

// A report whose every page takes `stepMs` to lay out, so the preview shows it before it is
// done; at page `failAt` the read fails.
ReportJob slowReport(int pages, int stepMs, int failAt = -1)
{
    ReportBuilder report(QStringLiteral("Długi raport"));
    for (int page = 0; page < pages; ++page) {
        if (page == failAt)
            co_return QStringLiteral("Nie można odczytać wizyt.");
        QThread::msleep(stepMs);
        report.beginGroup({}, {}, {.forceNewPage = true});
        report.addDetail([page](BandCanvas &c) { c.text(QRectF(0, 0, c.width(), 60), QStringLiteral("Strona: %1").arg(page + 1)); });
        report.endGroup();
        co_yield report;
    }
    co_return report.finish();
}

QToolButton *button(const QWidget &form, const QString &caption)
{
    for (QToolButton *b : form.findChildren<QToolButton *>()) {
        if (b->accessibleName() == caption)
            return b;
    }
    return nullptr;
}

QWidget *pageArea(const QWidget &form)
{
    for (QWidget *w : form.findChildren<QWidget *>()) {
        if (w->accessibleName() == QLatin1String("Strona raportu"))
            return w;
    }
    return nullptr;
}

QStringList panelTexts(const QWidget &form)
{
    QStringList texts;
    for (const QLabel *label : form.findChildren<QLabel *>())
        texts << label->text();
    return texts;
}

// "FPNL" for the four page buttons, "-" where one is disabled.
QString pageButtonPattern(const QWidget &form)
{
    QString pattern;
    const QList<std::pair<QString, QChar>> buttons = {{QStringLiteral("Pierwsza strona"), u'F'},
                                                      {QStringLiteral("Poprzednia strona"), u'P'},
                                                      {QStringLiteral("Następna strona"), u'N'},
                                                      {QStringLiteral("Ostatnia strona"), u'L'}};
    for (const auto &[caption, letter] : buttons) {
        QToolButton *b = button(form, caption);
        pattern += b && b->isEnabled() ? letter : u'-';
    }
    return pattern;
}

void sendMouse(QWidget *widget, QEvent::Type type, const QPoint &pos, Qt::MouseButtons buttons)
{
    QMouseEvent event(type, QPointF(pos), widget->mapToGlobal(QPointF(pos)),
                      type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &event);
}

} // namespace

class TestPreviewForm : public QObject
{
    Q_OBJECT

private slots:
    void zoomMaths_data();
    void zoomMaths();
    void pageButtons_data();
    void pageButtons();
    void titleAndStatusPanels_data();
    void titleAndStatusPanels();
    void zoomByHandReleasesTheZoomButtons();
    void draggingScrollsALargePage();
    void savedReportReopens();
    void damagedFileIsReportedAndKeepsTheReport();
    void everyButtonIsReachableByItsCaption();
    void everyCommandShowsWithoutOverflow_data();
    void everyCommandShowsWithoutOverflow();
    void printingTakesThePaperChosen();
    void pageSetupKeepsThePaperChosen();
    void longReportShowsItsFirstPagesAtOnce();
    void lastPageAndSavingLayOutTheRest_data();
    void lastPageAndSavingLayOutTheRest();
    void failedLayoutIsShownAndClosesThePreview();
    void cancelledCompletionPrintsNothing();
};

void TestPreviewForm::zoomMaths_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QSizeF>("page");
    QTest::addColumn<QSize>("viewport");
    QTest::addColumn<int>("expected");

    const QSizeF portrait = a4PageSize(QPageLayout::Portrait);   // 793.7 x 1122.5 px at 96 dpi
    const QSizeF landscape = a4PageSize(QPageLayout::Landscape); // 1122.5 x 793.7 px
    QTest::newRow("fit width, twice the page") << int(PreviewZoom::FitWidth) << portrait << QSize(1608, 300) << 200;
    QTest::newRow("fit width ignores height") << int(PreviewZoom::FitWidth) << portrait << QSize(813, 50) << 99;
    QTest::newRow("whole page, height limits") << int(PreviewZoom::WholePage) << portrait << QSize(1608, 600) << 51;
    QTest::newRow("whole page, width limits") << int(PreviewZoom::WholePage) << landscape << QSize(583, 2000) << 50;
    QTest::newRow("100 % whatever the view") << int(PreviewZoom::Actual) << portrait << QSize(100, 100) << 100;
    QTest::newRow("tiny view stops at 10 %") << int(PreviewZoom::WholePage) << portrait << QSize(5, 5) << MinZoomPercent;
    QTest::newRow("huge view stops at 500 %") << int(PreviewZoom::FitWidth) << portrait << QSize(20000, 100) << MaxZoomPercent;
    QTest::newRow("by hand keeps its value") << int(PreviewZoom::Custom) << portrait << QSize(1608, 600) << 137;
}

void TestPreviewForm::zoomMaths()
{
    QFETCH(int, mode);
    QFETCH(QSizeF, page);
    QFETCH(QSize, viewport);
    QFETCH(int, expected);

    const int percent = zoomPercentFor(PreviewZoom(mode), page, viewport, 96, 96, 137);
    QCOMPARE(percent, expected);
    // The page drawn at that zoom fits the room it was fitted to.
    if (PreviewZoom(mode) == PreviewZoom::FitWidth && expected > MinZoomPercent && expected < MaxZoomPercent)
        QVERIFY(pagePixelSize(page, percent, 96, 96).width() <= viewport.width() - 2 * PreviewMargin);
    if (PreviewZoom(mode) == PreviewZoom::WholePage && expected > MinZoomPercent) {
        const QSize shown = pagePixelSize(page, percent, 96, 96);
        QVERIFY(shown.width() <= viewport.width() - 2 * PreviewMargin);
        QVERIFY(shown.height() <= viewport.height() - 2 * PreviewMargin);
    }
}

void TestPreviewForm::pageButtons_data()
{
    QTest::addColumn<int>("pages");
    QTest::addColumn<QStringList>("pressed");
    QTest::addColumn<int>("expectedPage"); // 1-based, as the status bar shows it
    QTest::addColumn<QString>("expectedButtons");

    const QString first = QStringLiteral("Pierwsza strona");
    const QString previous = QStringLiteral("Poprzednia strona");
    const QString next = QStringLiteral("Następna strona");
    const QString last = QStringLiteral("Ostatnia strona");
    QTest::newRow("one page") << 1 << QStringList() << 1 << "----";
    QTest::newRow("one page, next pressed") << 1 << QStringList{next, last} << 1 << "----";
    QTest::newRow("three pages, opened") << 3 << QStringList() << 1 << "--NL";
    QTest::newRow("three pages, next") << 3 << QStringList{next} << 2 << "FPNL";
    QTest::newRow("three pages, next past the end") << 3 << QStringList{next, next, next} << 3 << "FP--";
    QTest::newRow("three pages, last") << 3 << QStringList{last} << 3 << "FP--";
    QTest::newRow("three pages, last, previous") << 3 << QStringList{last, previous} << 2 << "FPNL";
    QTest::newRow("three pages, last, first") << 3 << QStringList{last, first} << 1 << "--NL";
}

void TestPreviewForm::pageButtons()
{
    QFETCH(int, pages);
    QFETCH(QStringList, pressed);
    QFETCH(int, expectedPage);
    QFETCH(QString, expectedButtons);

    // The rule itself at its edges: no report at all, a page past the end.
    QCOMPARE(pageButtonStates(0, 0), PageButtonStates{});
    QCOMPARE(pageButtonStates(5, 3), (PageButtonStates{true, true, false, false}));

    PrintPreviewWindow form;
    form.showReport(reportOf(pages));
    for (const QString &caption : pressed) {
        QToolButton *b = button(form, caption);
        QVERIFY2(b, qPrintable(caption));
        QTest::mouseClick(b, Qt::LeftButton);
    }
    QCOMPARE(form.currentPage() + 1, expectedPage);
    QCOMPARE(pageButtonPattern(form), expectedButtons);
    QVERIFY(panelTexts(form).contains(QString::number(expectedPage)));
}

void TestPreviewForm::titleAndStatusPanels_data()
{
    QTest::addColumn<QString>("reportTitle");
    QTest::addColumn<QString>("windowTitle");
    QTest::newRow("titled") << QStringLiteral("Grafik pracy na tydzień") << QStringLiteral("Grafik pracy na tydzień - VORTAN DEMO");
    QTest::newRow("untitled") << QString() << QStringLiteral("Podgląd wydruku");
}

void TestPreviewForm::titleAndStatusPanels()
{
    QFETCH(QString, reportTitle);
    QFETCH(QString, windowTitle);

    PrintPreviewWindow form;
    form.showReport(reportOf(7, reportTitle));
    QCOMPARE(form.windowTitle(), windowTitle);
    const QStringList panels = panelTexts(form);
    for (const QString &text : {DateText::of(QDate::currentDate()), QStringLiteral("Numer bieżącej strony:"),
                                QStringLiteral("1"), QStringLiteral("Liczba wszystkich stron:"), QStringLiteral("7")})
        QVERIFY2(panels.contains(text), qPrintable(text + QLatin1String(" in ") + panels.join(u'|')));
}

void TestPreviewForm::zoomByHandReleasesTheZoomButtons()
{
    PrintPreviewWindow form;
    form.showReport(reportOf(2));
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    auto *spin = form.findChild<QSpinBox *>();
    QVERIFY(spin);

    QTest::mouseClick(button(form, QStringLiteral("Podgląd 100 %")), Qt::LeftButton);
    QCOMPARE(form.zoomMode(), PreviewZoom::Actual);
    QCOMPARE(spin->value(), 100);
    QVERIFY(button(form, QStringLiteral("Podgląd 100 %"))->isChecked());
    const QSize atHundred = pageArea(form)->size();

    spin->setValue(200);
    QCOMPARE(form.zoomMode(), PreviewZoom::Custom);
    for (const QString &caption : {QStringLiteral("Cała strona"), QStringLiteral("Podgląd 100 %"), QStringLiteral("Dopasuj do szerokości")})
        QVERIFY2(!button(form, caption)->isChecked(), qPrintable(caption));
    const QSize atTwoHundred = pageArea(form)->size() - QSize(2 * PreviewMargin, 2 * PreviewMargin);
    QVERIFY(qAbs(atTwoHundred.width() - 2 * (atHundred.width() - 2 * PreviewMargin)) <= 1);

    // A zoom button pressed again takes over, and only it is down.
    QTest::mouseClick(button(form, QStringLiteral("Dopasuj do szerokości")), Qt::LeftButton);
    QCOMPARE(form.zoomMode(), PreviewZoom::FitWidth);
    QVERIFY(button(form, QStringLiteral("Dopasuj do szerokości"))->isChecked());
    QVERIFY(!button(form, QStringLiteral("Cała strona"))->isChecked());
    QCOMPARE(spin->value(), form.zoomPercent());
}

void TestPreviewForm::draggingScrollsALargePage()
{
    PrintPreviewWindow form;
    form.resize(600, 500);
    form.showReport(reportOf(1));
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QWidget *page = pageArea(form);
    auto *scroll = form.findChild<QScrollArea *>();

    form.setZoomMode(PreviewZoom::WholePage);
    QCoreApplication::processEvents();
    QCOMPARE(page->cursor().shape(), Qt::ArrowCursor);

    form.findChild<QSpinBox *>()->setValue(300);
    QCoreApplication::processEvents();
    QCOMPARE(page->cursor().shape(), Qt::OpenHandCursor);
    scroll->horizontalScrollBar()->setValue(200);
    scroll->verticalScrollBar()->setValue(300);

    const QPoint start = page->mapFromGlobal(scroll->viewport()->mapToGlobal(QPoint(100, 100)));
    sendMouse(page, QEvent::MouseButtonPress, start, Qt::LeftButton);
    QCOMPARE(page->cursor().shape(), Qt::ClosedHandCursor);
    sendMouse(page, QEvent::MouseMove, start + QPoint(-40, 25), Qt::LeftButton);
    // The page follows the hand: dragged left and down, the view moves right and up.
    QCOMPARE(scroll->horizontalScrollBar()->value(), 240);
    QCOMPARE(scroll->verticalScrollBar()->value(), 275);
    sendMouse(page, QEvent::MouseButtonRelease, start + QPoint(-40, 25), Qt::NoButton);
    QCOMPARE(page->cursor().shape(), Qt::OpenHandCursor);
}

void TestPreviewForm::savedReportReopens()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("grafik.qrp"));
    test::MessageLog messages;
    {
        PrintPreviewWindow form;
        form.showReport(reportOf(3, QStringLiteral("Grafik – źdźbło")));
        QVERIFY(form.saveReportAs(path));
    }
    PrintPreviewWindow form;
    form.showReport(reportOf(1, QStringLiteral("Inny")));
    QTest::mouseClick(button(form, QStringLiteral("Następna strona")), Qt::LeftButton);
    QVERIFY(form.openReport(path));
    QCOMPARE(form.pageCount(), 3);
    QCOMPARE(form.currentPage(), 0);
    QCOMPARE(form.windowTitle(), QStringLiteral("Grafik – źdźbło - VORTAN DEMO"));
    QCOMPARE(pageButtonPattern(form), QStringLiteral("--NL"));
    QVERIFY(panelTexts(form).contains(QStringLiteral("3")));
    QVERIFY2(messages.shown.isEmpty(), qPrintable(messages.shown.join(u'\n')));
}

void TestPreviewForm::damagedFileIsReportedAndKeepsTheReport()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("zly.qrp"));
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("VORTANRP\0\0\0\1\xff\xff\xff\xff", 16);
    }
    test::MessageLog messages;
    PrintPreviewWindow form;
    form.showReport(reportOf(2, QStringLiteral("Dobry")));
    QVERIFY(!form.openReport(path));
    QCOMPARE(messages.shown.size(), 1);
    QVERIFY2(messages.shown.first().contains(QStringLiteral("zly.qrp")), qPrintable(messages.shown.first()));
    QCOMPARE(form.pageCount(), 2);
    QCOMPARE(form.windowTitle(), QStringLiteral("Dobry - VORTAN DEMO"));
}

void TestPreviewForm::everyButtonIsReachableByItsCaption()
{
    PrintPreviewWindow form;
    form.showReport(reportOf(2));
    for (const char *caption : {"Cała strona", "Podgląd 100 %", "Dopasuj do szerokości", "Pierwsza strona", "Poprzednia strona",
                                "Następna strona", "Ostatnia strona", "Ustawienia", "Drukuj", "Zapisz raport",
                                "Otwórz raport", "Zapisz jako PDF", "Zamknij"})
        QVERIFY2(button(form, QString::fromUtf8(caption)), caption);
    QCOMPARE(button(form, QStringLiteral("Ustawienia"))->toolTip(), QStringLiteral("Ustawienia wydruku"));
    QVERIFY(pageArea(form));

    QSignalSpy closed(&form, &PrintPreviewWindow::closed);
    QTest::mouseClick(button(form, QStringLiteral("Zamknij")), Qt::LeftButton);
    QCOMPARE(closed.size(), 1);
    QVERIFY(!form.isVisible());
}

void TestPreviewForm::everyCommandShowsWithoutOverflow_data()
{
    QTest::addColumn<QSize>("size");
    QTest::newRow("800 x 600") << QSize(800, 600);
    QTest::newRow("1366 x 768") << QSize(1366, 768);
}

// No command hides behind a tool bar's overflow arrow: each one's button is shown, whole, inside
// the window.
void TestPreviewForm::everyCommandShowsWithoutOverflow()
{
    QFETCH(QSize, size);
    PrintPreviewWindow form;
    form.showReport(reportOf(3));
    // It opens within the screen, whatever the screen.
    QVERIFY(form.screen());
    QVERIFY(form.width() <= form.screen()->availableGeometry().width());
    QVERIFY(form.height() <= form.screen()->availableGeometry().height());
    form.resize(size);
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QCoreApplication::processEvents();
    QVERIFY2(form.width() <= size.width(), qPrintable(QString::number(form.width())));

    int checked = 0;
    for (QToolBar *bar : form.findChildren<QToolBar *>()) {
        for (QAction *action : bar->actions()) {
            QWidget *widget = bar->widgetForAction(action);
            if (!widget || action->isSeparator())
                continue;
            const QString name = action->text().isEmpty() ? widget->accessibleName() : action->text();
            QVERIFY2(widget->isVisible(), qPrintable(name));
            const QRect inWindow(widget->mapTo(&form, QPoint(0, 0)), widget->size());
            QVERIFY2(form.rect().contains(inWindow), qPrintable(name));
            ++checked;
        }
    }
    QCOMPARE(checked, 14); // thirteen buttons and the zoom box
    QVERIFY(!form.grab().isNull());
    if (!qEnvironmentVariableIsEmpty("VORTAN_SCREENSHOTS"))
        form.grab().save(qEnvironmentVariable("VORTAN_SCREENSHOTS") + QStringLiteral("/preview-%1.png").arg(size.width()));
}

// The paper chosen in "Ustawienia" is the paper printed on: an A4 report on A5 keeps its shape.
void TestPreviewForm::printingTakesThePaperChosen()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a5.pdf"));
    test::MessageLog messages;
    PrintPreviewWindow form;
    form.showReport(reportOf(2));
    form.setPaper(QPageSize(QPageSize::A5));

    QPrinter device(QPrinter::HighResolution);
    device.setOutputFormat(QPrinter::PdfFormat);
    device.setOutputFileName(path);
    device.setPageSize(QPageSize(QPageSize::Letter)); // what another printer would bring
    QVERIFY(form.printPages(device));
    QVERIFY2(messages.shown.isEmpty(), qPrintable(messages.shown.join(u'\n')));
    QCOMPARE(device.pageLayout().pageSize().id(), QPageSize::A5);

    if (QStandardPaths::findExecutable(QStringLiteral("pdfinfo")).isEmpty())
        QSKIP("pdfinfo (poppler-utils) is not installed");
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {path});
    QVERIFY(info.waitForFinished(30000));
    const QString text = QString::fromUtf8(info.readAllStandardOutput());
    QVERIFY2(text.contains(QRegularExpression(QStringLiteral("Page size:\\s+420 x 595 pts \\(A5\\)"))), qPrintable(text));
    QVERIFY2(text.contains(QRegularExpression(QStringLiteral("Pages:\\s+2\\n"))), qPrintable(text));
}

// "Ustawienia" as a person uses it: A5 picked in the page set-up dialog stays the paper.
void TestPreviewForm::pageSetupKeepsThePaperChosen()
{
    PrintPreviewWindow form;
    form.showReport(reportOf(1));
    bool picked = false;
    QTimer::singleShot(0, &form, [&] {
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        for (QComboBox *box : dialog->findChildren<QComboBox *>()) {
            const int a5 = box->findText(QStringLiteral("A5"), Qt::MatchStartsWith);
            if (a5 >= 0 && !picked) {
                box->setCurrentIndex(a5);
                picked = true;
            }
        }
        dialog->accept();
    });
    form.action(QStringLiteral("Ustawienia"))->trigger();
    if (!picked)
        QSKIP("the page set-up dialog offers no paper sizes here");
    QCOMPARE(form.paper().id(), QPageSize::A5);
}

// The first pages show while the rest is laid out between events; the page total says the count
// is not final yet.
void TestPreviewForm::longReportShowsItsFirstPagesAtOnce()
{
    PrintPreviewWindow form;
    form.showReport(slowReport(20, 15));
    QVERIFY(form.isLayingOut());
    QVERIFY(form.pageCount() >= 1 && form.pageCount() < 20);
    QCOMPARE(form.currentPage(), 0);
    QVERIFY2(panelTexts(form).contains(QString::number(form.pageCount()) + QStringLiteral("…")),
             qPrintable(panelTexts(form).join(u'|')));
    QVERIFY(button(form, QStringLiteral("Ostatnia strona"))->isEnabled());
    QTRY_VERIFY_WITH_TIMEOUT(!form.isLayingOut(), 20000);
    QCOMPARE(form.pageCount(), 20);
    QVERIFY(panelTexts(form).contains(QStringLiteral("20")));
    QCOMPARE(form.currentPage(), 0);
}

void TestPreviewForm::lastPageAndSavingLayOutTheRest_data()
{
    QTest::addColumn<QString>("command");
    QTest::newRow("last page") << QStringLiteral("Ostatnia strona");
    QTest::newRow("PDF") << QStringLiteral("pdf");
}

void TestPreviewForm::lastPageAndSavingLayOutTheRest()
{
    QFETCH(QString, command);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("raport.pdf"));
    PrintPreviewWindow form;
    form.showReport(slowReport(20, 15));
    QVERIFY(form.isLayingOut());
    if (command == QLatin1String("pdf"))
        QVERIFY(form.savePdfAs(path));
    else
        button(form, command)->click();
    QVERIFY(!form.isLayingOut());
    QCOMPARE(form.pageCount(), 20);
    QCOMPARE(form.currentPage(), command == QLatin1String("pdf") ? 0 : 19);
    QCOMPARE(QFileInfo::exists(path), command == QLatin1String("pdf"));
}

void TestPreviewForm::failedLayoutIsShownAndClosesThePreview()
{
    test::MessageLog messages;
    PrintPreviewWindow form;
    form.showReport(slowReport(20, 15, 8));
    QVERIFY(form.isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(!form.isVisible(), 20000);
    QCOMPARE(messages.shown, QStringList{QStringLiteral("Nie można odczytać wizyt.")});
    QCOMPARE(form.pageCount(), 0);
}

// Laying out the rest shows its progress; "Anuluj" leaves the report as it was, still being laid
// out, and saves nothing.
void TestPreviewForm::cancelledCompletionPrintsNothing()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("raport.pdf"));
    PrintPreviewWindow form;
    form.showReport(slowReport(200, 15));
    bool cancelled = false;
    QTimer cancel;
    connect(&cancel, &QTimer::timeout, &form, [&] {
        if (auto *progress = form.findChild<QProgressDialog *>(); progress && progress->isVisible()) {
            progress->cancel();
            cancelled = true;
        }
    });
    cancel.start(50);
    QVERIFY(!form.savePdfAs(path));
    QVERIFY(cancelled);
    QVERIFY(!QFileInfo::exists(path));
    QVERIFY(form.isLayingOut());
    QVERIFY(form.pageCount() < 200);
    QTRY_VERIFY_WITH_TIMEOUT(!form.isLayingOut(), 30000);
    QCOMPARE(form.pageCount(), 200);
}

QTEST_MAIN(TestPreviewForm)
#include "tst_printpreviewwindow.moc"
