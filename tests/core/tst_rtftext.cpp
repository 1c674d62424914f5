#include "core/rtftext.h"

#include <QTest>

using namespace vortan;

class TestRtfText : public QObject
{
    Q_OBJECT

private slots:
    void plainText_data()
    {
        QTest::addColumn<QString>("rtf");
        QTest::addColumn<QString>("plain");
        const QString head = QStringLiteral("{\\rtf1\\ansi\\ansicpg1250\\deff0{\\fonttbl{\\f0\\fnil\\fcharset238 Arial CE;}}"
                                            "{\\colortbl ;\\red255\\green0\\blue0;}\\viewkind4\\uc1\\pard\\f0\\fs20 ");
        QTest::newRow("tables and fonts stay out") << head + QStringLiteral("Dzi\\'eakujemy\\par}") << QStringLiteral("Dziękujemy");
        QTest::newRow("code page 1250 letters")
            << head + QStringLiteral("\\'af\\'f3\\'b3\\'e6 \\'9c\\'b9\\par}") << QStringLiteral("Żółć śą");
        QTest::newRow("unicode with its stand-in skipped")
            << head + QStringLiteral("Zap\\u322?ata \\uc2\\u8364 xxEUR\\par}") << QStringLiteral("Zapłata €EUR");
        QTest::newRow("negative unicode") << head + QStringLiteral("\\u-3913?\\par}") << QString(QChar(0xF0B7));
        QTest::newRow("paragraphs, line break, trailing par")
            << head + QStringLiteral("Pierwszy\\par Drugi\\line trzeci\\par\\par}")
            << QStringLiteral("Pierwszy\nDrugi\ntrzeci");
        QTest::newRow("escaped braces and backslash")
            << head + QStringLiteral("a\\{b\\}c\\\\d\\par}") << QStringLiteral("a{b}c\\d");
        QTest::newRow("unknown optional destination")
            << head + QStringLiteral("{\\*\\generator Msftedit 5.41;}{\\*\\xyz ukryte}widoczne\\par}")
            << QStringLiteral("widoczne");
        QTest::newRow("source line ends are not text")
            << head + QStringLiteral("jeden\r\ndwa\\par}") << QStringLiteral("jedendwa");
        QTest::newRow("not rtf: plain lines") << QStringLiteral("Konto: 123\r\nDziękujemy") << QStringLiteral("Konto: 123\nDziękujemy");
        QTest::newRow("empty") << QString() << QString();
        QTest::newRow("unterminated") << QStringLiteral("{\\rtf1 tekst \\b pogrubiony") << QStringLiteral("tekst pogrubiony");
    }
    void plainText()
    {
        QFETCH(QString, rtf);
        QFETCH(QString, plain);
        QCOMPARE(Rtf::plainText(rtf), plain);
    }

    void formatting()
    {
        const QList<Rtf::Paragraph> paragraphs = Rtf::read(QStringLiteral(
            "{\\rtf1\\ansi\\pard\\qc\\fs28 Tytu\\'b3\\par\\pard zwyk\\'b3y {\\b gruby} \\i kursywa\\i0  koniec\\par"
            "\\pard\\qr\\ul podkre\\'9clony\\ulnone\\par}"));
        QCOMPARE(paragraphs.size(), 3);
        QCOMPARE(paragraphs[0].alignment, Qt::AlignHCenter);
        QCOMPARE(paragraphs[0].runs.size(), 1);
        QCOMPARE(paragraphs[0].runs[0].pointSize, 14.0);
        QCOMPARE(paragraphs[0].runs[0].text, QStringLiteral("Tytuł"));

        const Rtf::Paragraph &mixed = paragraphs[1];
        QCOMPARE(mixed.alignment, Qt::AlignLeft);
        QCOMPARE(mixed.text(), QStringLiteral("zwykły gruby kursywa koniec"));
        QStringList bold, italic;
        for (const Rtf::Run &run : mixed.runs) {
            if (run.bold)
                bold << run.text;
            if (run.italic)
                italic << run.text;
            QCOMPARE(run.pointSize, 14.0); // \pard keeps the character format
        }
        QCOMPARE(bold, QStringList{QStringLiteral("gruby")});
        QCOMPARE(italic, QStringList{QStringLiteral("kursywa")});

        QCOMPARE(paragraphs[2].alignment, Qt::AlignRight);
        QVERIFY(paragraphs[2].runs[0].underline);
    }

    void writtenTextReadsBackTheSame()
    {
        Rtf::Paragraph title;
        title.alignment = Qt::AlignHCenter;
        title.runs = {{QStringLiteral("Dziękujemy {za} wizytę\\"), true, false, false, 12}};
        Rtf::Paragraph body;
        body.runs = {{QStringLiteral("Konto: "), false, false, false, 0},
                     {QStringLiteral("PL 61 € ☺"), false, true, true, 0}};
        const QString rtf = Rtf::write({title, body});
        QVERIFY(rtf.startsWith(QLatin1String("{\\rtf1")));
        const QList<Rtf::Paragraph> back = Rtf::read(rtf);
        QCOMPARE(back.size(), 2);
        QCOMPARE(back[0].alignment, Qt::AlignHCenter);
        QCOMPARE(back[0].text(), title.runs[0].text);
        QVERIFY(back[0].runs[0].bold);
        QCOMPARE(back[0].runs[0].pointSize, 12.0);
        QCOMPARE(back[1].text(), QStringLiteral("Konto: PL 61 € ☺"));
        QVERIFY(back[1].runs.last().italic && back[1].runs.last().underline);
        QVERIFY(!back[1].runs.first().italic);
    }
};

QTEST_GUILESS_MAIN(TestRtfText)
#include "tst_rtftext.moc"
