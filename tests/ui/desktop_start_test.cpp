// KORVEXW as the desktop sees it: the name of its desktop entry, which lets
// the desktop match its windows to the launcher, and its icon.
#include <QApplication>
#include <QIcon>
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
