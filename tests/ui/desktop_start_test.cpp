// KORVEXW as the desktop sees it: the name of its desktop entry, which lets
// the desktop match its windows to the launcher, its icon, and its start
// where there is no desktop.
#include <QApplication>
#include <QIcon>
#include <QProcess>
#include <QtTest>

#include "desktop_start.h"
#include "korvex_icon.h"

class DesktopStartTest : public QObject {
    Q_OBJECT

private slots:
    void theApplicationNamesItsEntryAndShowsItsIcon()
    {
        QVERIFY(joinDesktop());
        QCOMPARE(QGuiApplication::desktopFileName(), QString("org.korvex.KORVEX"));
        const QIcon icon = QGuiApplication::windowIcon();
        QVERIFY(!icon.isNull());
        // Without an installed theme copy the drawn icon serves, at each size.
        const QImage small = icon.pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32);
        QCOMPARE(small.size(), QSize(16, 16));
        QCOMPARE(small, drawKorvexIcon(16).convertToFormat(QImage::Format_ARGB32));
    }

    // Without a display the program says so in one line and ends with 1,
    // rather than aborting with the desktop layer's advice to reinstall it.
    void withoutADisplayTheProgramSaysSoAndEnds_data()
    {
        QTest::addColumn<QString>("platform");  // QT_QPA_PLATFORM; empty: not set
        QTest::newRow("no platform named") << "";
        QTest::newRow("X11 named") << "xcb";
    }

    void withoutADisplayTheProgramSaysSoAndEnds()
    {
        QFETCH(QString, platform);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove("DISPLAY");
        env.remove("WAYLAND_DISPLAY");
        env.remove("QT_QPA_PLATFORM");
        if (!platform.isEmpty()) env.insert("QT_QPA_PLATFORM", platform);
        QProcess korvexw;
        korvexw.setProcessEnvironment(env);
        korvexw.start(KVW_KORVEXW_PROGRAM, {});
        QVERIFY(korvexw.waitForFinished(60000));
        QCOMPARE(korvexw.exitStatus(), QProcess::NormalExit);
        QCOMPARE(korvexw.exitCode(), 1);
        const QByteArray said = korvexw.readAllStandardError();
        QCOMPARE(said.count('\n'), 1);
        QVERIFY2(said.startsWith("KORVEXW needs a graphical desktop, and none could be reached"),
                 said.constData());
    }

    void theScalablePictureHasTheShapesOfThePixels()
    {
        const QString svg = korvexIconSvg();
        QVERIFY(svg.startsWith("<?xml"));
        QCOMPARE(svg.count("<line"), 8);  // six records, the match, the handle
        QCOMPARE(svg.count("<circle"), 1);
        QCOMPARE(svg.count("<rect"), 2);
        QVERIFY(svg.contains("stroke=\"#ff0000\""));  // the match in red
        // The corners are transparent, the middle of the page is not.
        const QImage big = drawKorvexIcon(256);
        QCOMPARE(qAlpha(big.pixel(0, 0)), 0);
        QCOMPARE(qAlpha(big.pixel(60, 190)), 255);
    }
};

QTEST_MAIN(DesktopStartTest)
#include "desktop_start_test.moc"
