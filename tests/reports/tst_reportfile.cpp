#include "reports/reportfile.h"

#include <QBuffer>
#include <QDataStream>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/resource.h>

using namespace vortan::reports;

namespace {

RenderedReport sampleReport()
{
    RenderedReport report;
    report.title = QStringLiteral("Grafik przyjęć – źdźbło ŻÓŁĆ");
    report.orientation = QPageLayout::Landscape;

    QImage logo(7, 5, QImage::Format_ARGB32);
    logo.fill(Qt::transparent);
    logo.setPixel(0, 0, qRgba(200, 10, 20, 255));
    logo.setPixel(6, 4, qRgba(1, 2, 3, 128));

    Page first;
    first.size = a4PageSize(QPageLayout::Landscape);
    TextCommand text;
    text.rect = QRectF(100.5, 200.25, 1500, 60);
    text.text = QStringLiteral("Kowalski Jan - kontrola\ndruga linia");
    text.font = FontSpec{QStringLiteral("Times New Roman"), 11.5, true, false, true};
    text.color = QColor(10, 20, 30);
    text.alignment = Qt::AlignRight | Qt::AlignBottom;
    text.wrap = true;
    first.commands << text << LineCommand{QPointF(0, 5), QPointF(2970, 5), 3.5, Qt::darkGray}
                   << BoxCommand{QRectF(10, 10, 100, 100), 1, Qt::red} << FillCommand{QRectF(1, 2, 3, 4), QColor(0, 0, 255, 100)}
                   << PictureCommand{QRectF(50, 50, 700, 500), logo} << PictureCommand{QRectF(0, 0, 1, 1), QImage()};
    Page empty;
    empty.size = QSizeF(1000, 500);
    report.pages << first << empty;
    return report;
}

void compareCommands(const PageCommand &actual, const PageCommand &expected)
{
    QCOMPARE(actual.index(), expected.index());
    if (const auto *e = std::get_if<TextCommand>(&expected)) {
        const auto &a = std::get<TextCommand>(actual);
        QCOMPARE(a.rect, e->rect);
        QCOMPARE(a.text, e->text);
        QCOMPARE(a.font.family, e->font.family);
        QCOMPARE(a.font.pointSize, e->font.pointSize);
        QCOMPARE(a.font.bold, e->font.bold);
        QCOMPARE(a.font.italic, e->font.italic);
        QCOMPARE(a.font.underline, e->font.underline);
        QCOMPARE(a.color, e->color);
        QCOMPARE(a.alignment, e->alignment);
        QCOMPARE(a.wrap, e->wrap);
    } else if (const auto *e = std::get_if<LineCommand>(&expected)) {
        const auto &a = std::get<LineCommand>(actual);
        QCOMPARE(a.from, e->from);
        QCOMPARE(a.to, e->to);
        QCOMPARE(a.width, e->width);
        QCOMPARE(a.color, e->color);
    } else if (const auto *e = std::get_if<BoxCommand>(&expected)) {
        const auto &a = std::get<BoxCommand>(actual);
        QCOMPARE(a.rect, e->rect);
        QCOMPARE(a.width, e->width);
        QCOMPARE(a.color, e->color);
    } else if (const auto *e = std::get_if<FillCommand>(&expected)) {
        const auto &a = std::get<FillCommand>(actual);
        QCOMPARE(a.rect, e->rect);
        QCOMPARE(a.color.rgba(), e->color.rgba());
    } else if (const auto *e = std::get_if<PictureCommand>(&expected)) {
        const auto &a = std::get<PictureCommand>(actual);
        QCOMPARE(a.rect, e->rect);
        QCOMPARE(a.image.isNull(), e->image.isNull());
        if (!e->image.isNull())
            QCOMPARE(a.image.convertToFormat(QImage::Format_ARGB32), e->image.convertToFormat(QImage::Format_ARGB32));
    }
}

// The start of a file as saveReport writes it, up to the page count: for making hostile files.
QByteArray header(quint32 version, quint32 titleLength, const QByteArray &title)
{
    QByteArray bytes = "VORTANRP";
    QDataStream out(&bytes, QIODevice::Append);
    out << version << titleLength;
    out.writeRawData(title.constData(), int(title.size()));
    return bytes;
}

QByteArray withPages(quint32 pageCount)
{
    QByteArray bytes = header(ReportFileVersion, 3, "abc");
    QDataStream out(&bytes, QIODevice::Append);
    out << quint8(0) << pageCount;
    return bytes;
}

} // namespace

class TestReportFile : public QObject
{
    Q_OBJECT

private slots:
    void roundTrip();
    void damagedFiles_data();
    void damagedFiles();
    void saveIntoAMissingFolderFails();
    void picturesOverTheTotalLimitAreRefusedUndecoded();

private:
    QTemporaryDir m_dir;
};

void TestReportFile::roundTrip()
{
    const RenderedReport report = sampleReport();
    const QString path = m_dir.filePath(QStringLiteral("raport.qrp"));
    QString error;
    QVERIFY2(saveReport(report, path, &error), qPrintable(error));

    const std::optional<RenderedReport> loaded = loadReport(path, &error);
    QVERIFY2(loaded, qPrintable(error));
    QCOMPARE(loaded->title, report.title);
    QCOMPARE(loaded->orientation, report.orientation);
    QCOMPARE(loaded->pages.size(), report.pages.size());
    for (qsizetype p = 0; p < report.pages.size(); ++p) {
        QCOMPARE(loaded->pages[p].size, report.pages[p].size);
        QCOMPARE(loaded->pages[p].commands.size(), report.pages[p].commands.size());
        for (qsizetype c = 0; c < report.pages[p].commands.size(); ++c) {
            compareCommands(loaded->pages[p].commands[c], report.pages[p].commands[c]);
            if (QTest::currentTestFailed())
                return;
        }
    }
}

void TestReportFile::damagedFiles_data()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("x.qrp"));
    QVERIFY(saveReport(sampleReport(), path));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray good = file.readAll();
    QVERIFY(good.size() > 200);

    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("expected"); // a part of the message

    QTest::newRow("empty") << QByteArray() << QStringLiteral("nie jest zapisanym raportem");
    QTest::newRow("wrong magic") << QByteArray("VORTANRX").append(good.mid(8)) << QStringLiteral("nie jest zapisanym raportem");
    QTest::newRow("PDF instead") << QByteArray("%PDF-1.4\n%garbage") << QStringLiteral("nie jest zapisanym raportem");
    QTest::newRow("other version") << header(ReportFileVersion + 1, 0, {}) + good.mid(16) << QStringLiteral("w wersji 2");
    for (const qsizetype at : {qsizetype(4), qsizetype(10), qsizetype(14), qsizetype(40), good.size() / 2, good.size() - 1})
        QTest::addRow("truncated at %lld", qlonglong(at)) << good.left(at) << QString();
    QTest::newRow("trailing bytes") << good + QByteArray(3, 'x') << QStringLiteral("nieznane dane");
    QTest::newRow("2^31 pages") << withPages(0x80000000u) << QStringLiteral("liczba stron");
    QTest::newRow("huge title") << header(ReportFileVersion, 0xfffffff0u, "abc") << QStringLiteral("długość");
    QTest::newRow("title longer than file") << header(ReportFileVersion, 1000, "abc") << QStringLiteral("niekompletny");

    QByteArray hugeCommands = withPages(1);
    {
        QDataStream out(&hugeCommands, QIODevice::Append);
        out << 2100.0 << 2970.0 << quint32(0xffffffffu);
    }
    QTest::newRow("commands count 2^32-1") << hugeCommands << QStringLiteral("liczba elementów");

    QByteArray unknownKind = withPages(1);
    {
        QDataStream out(&unknownKind, QIODevice::Append);
        out << 2100.0 << 2970.0 << quint32(1) << quint8(99) << 0.0 << 0.0 << 0.0 << 0.0;
    }
    QTest::newRow("unknown command") << unknownKind << QStringLiteral("nieznany rodzaj");

    QByteArray badSize = withPages(1);
    {
        QDataStream out(&badSize, QIODevice::Append);
        out << std::numeric_limits<double>::quiet_NaN() << 2970.0 << quint32(0);
    }
    QTest::newRow("NaN page width") << badSize << QStringLiteral("niedozwolona liczba");

    QByteArray badPicture = withPages(1);
    {
        QDataStream out(&badPicture, QIODevice::Append);
        out << 2100.0 << 2970.0 << quint32(1) << quint8(5) << 0.0 << 0.0 << 10.0 << 10.0 << quint32(8);
        out.writeRawData("notapng!", 8);
    }
    QTest::newRow("picture not a PNG") << badPicture << QStringLiteral("obraz");
}

void TestReportFile::damagedFiles()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, expected);

    const QString path = m_dir.filePath(QStringLiteral("uszkodzony.qrp"));
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }
    QString error;
    const std::optional<RenderedReport> loaded = loadReport(path, &error);
    QVERIFY(!loaded);
    QVERIFY2(error.contains(QStringLiteral("uszkodzony.qrp")), qPrintable(error));
    QVERIFY2(error.contains(expected), qPrintable(error));
}

void TestReportFile::saveIntoAMissingFolderFails()
{
    const QString path = m_dir.filePath(QStringLiteral("nie/ma/katalogu.qrp"));
    QString error;
    QVERIFY(!saveReport(sampleReport(), path, &error));
    QVERIFY2(error.startsWith(QStringLiteral("Nie można zapisać raportu")), qPrintable(error));
}

// Peak resident memory of this process so far, in MB.
static qint64 peakMemoryMb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
}

// Twenty copies of a one-colour 5 792 x 5 792 picture: each is under the per-picture limit and
// only a few kilobytes of PNG, but together they would decode to 670 Mpx.
void TestReportFile::picturesOverTheTotalLimitAreRefusedUndecoded()
{
    QByteArray png;
    {
        QImage picture(5792, 5792, QImage::Format_Indexed8);
        picture.setColorTable({qRgb(255, 255, 255)});
        picture.fill(0);
        QBuffer buffer(&png);
        QVERIFY(buffer.open(QIODevice::WriteOnly));
        QVERIFY(picture.save(&buffer, "PNG"));
    }
    QVERIFY(png.size() < 256 * 1024);

    QByteArray bytes = withPages(1);
    {
        QDataStream out(&bytes, QIODevice::Append);
        out << 2100.0 << 2970.0 << quint32(20);
        for (int copy = 0; copy < 20; ++copy) {
            out << quint8(5) << 0.0 << 0.0 << 100.0 << 100.0 << quint32(png.size());
            out.writeRawData(png.constData(), int(png.size()));
        }
    }
    const QString path = m_dir.filePath(QStringLiteral("obrazy.qrp"));
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }

    const qint64 peakBefore = peakMemoryMb();
    QString error;
    const std::optional<RenderedReport> loaded = loadReport(path, &error);
    QVERIFY(!loaded);
    QVERIFY2(error.contains(QStringLiteral("obrazy.qrp")) && error.contains(QStringLiteral("zbyt duże")),
             qPrintable(error));
    // Decoding them would take 34 MB a copy, far above the peak reached while making the file.
    QVERIFY2(peakMemoryMb() - peakBefore < 30,
             qPrintable(QStringLiteral("%1 MB more").arg(peakMemoryMb() - peakBefore)));
}

QTEST_MAIN(TestReportFile)
#include "tst_reportfile.moc"

