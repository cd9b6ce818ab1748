// The output pane light or dark: which one the desktop and COLORSCHEME
// give, and the dark table's colours against its background.
#include "engine/search_run.h"
#include "engine/settings.h"
#include "korvexw.h"
#include "pane_colours.h"
#include "ui_fixture.h"

#include <QApplication>
#include <QImage>
#include <QtTest>

using namespace ui_testing;
using Scheme = engine::Settings::ColourScheme;

namespace {

// Only the Window role differs from a default palette, so a row's outcome can be put down to that
// one colour.
QPalette desktopWith(const QColor& window)
{
    QPalette p;
    p.setColor(QPalette::Window, window);
    return p;
}

void applySetting(const char* line)
{
    // parseIniLine() takes a writable char pointer, so the literal is copied into a buffer of its
    // own first.
    QByteArray text(line);
    parseIniLine(text.data());
}

}  // namespace

// Each data-driven test pairs a _data slot, which fills the table, with a slot of the same name
// that runs once per row. The last test alone opens a window; the others call the colour functions
// directly.
class PaneColoursTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { startApplication(); }

    void theSchemeAndTheDesktopDecide_data()
    {
        QTest::addColumn<int>("scheme");
        QTest::addColumn<QColor>("window");
        QTest::addColumn<bool>("dark");
        QTest::newRow("system, light desktop") << int(Scheme::system) << QColor(239, 239, 239) << false;
        QTest::newRow("system, dark desktop") << int(Scheme::system) << QColor(49, 54, 59) << true;
        // Mid grey counts as light, so under the system scheme the change to dark must lie below
        // 128.
        QTest::newRow("system, mid grey") << int(Scheme::system) << QColor(128, 128, 128) << false;
        QTest::newRow("light on a dark desktop") << int(Scheme::light) << QColor(30, 30, 30) << false;
        QTest::newRow("dark on a light desktop") << int(Scheme::dark) << QColor(250, 250, 250) << true;
    }

    void theSchemeAndTheDesktopDecide()
    {
        QFETCH(int, scheme);
        QFETCH(QColor, window);
        QFETCH(bool, dark);
        // The scheme travels through the table as an int, which spares the enum a metatype
        // declaration, and is cast back here.
        QCOMPARE(panecolours::darkPane(Scheme(scheme), desktopWith(window)), dark);
    }

    // Every colour of the dark table reads as text on its background, and
    // keeps the hue its index has in the classic table.
    void theDarkTableReadsAgainstItsBackground_data()
    {
        QTest::addColumn<int>("index");
        for (int i = 0; i < 16; ++i) QTest::newRow(qPrintable(QStringLiteral("colour %1").arg(i))) << i;
    }

    void theDarkTableReadsAgainstItsBackground()
    {
        QFETCH(int, index);
        const panecolours::PaneColours dark = panecolours::paneColours(true);
        const zColor c = dark.table[std::size_t(index)];
        QVERIFY2(panecolours::contrastRatio(c, dark.background) >= 4.5,
                 qPrintable(QStringLiteral("ratio %1").arg(panecolours::contrastRatio(c, dark.background))));
        // Lightness runs from 0 to 255, so the background must stay in the darkest quarter.
        QVERIFY(dark.background.toQColor().lightness() < 64);
        const QColor classic = zColor(colorx[index]).toQColor();
        // Qt gives a grey the hue -1, which would make the difference below meaningless; greys are
        // therefore tested by saturation instead.
        if (classic.hsvSaturation() > 0) {
            const int shift = std::abs(classic.hsvHue() - c.toQColor().hsvHue());
            // Hue is a circle of 360 degrees, so the shorter way round counts: hues 350 and 10
            // differ by 340, and min(340, 20) = 20 still passes.
            QVERIFY2(std::min(shift, 360 - shift) <= 20,
                     qPrintable(QStringLiteral("hue moved %1").arg(shift)));
        } else {
            QVERIFY(c.toQColor().hsvSaturation() < 16);  // the greys stay grey
        }
    }

    void theLightPaneKeepsTheClassicTable()
    {
        const panecolours::PaneColours light = panecolours::paneColours(false);
        QCOMPARE(light.background, zColor(255, 255, 255));
        for (int i = 0; i < 16; ++i) QCOMPARE(light.table[std::size_t(i)], zColor(colorx[i]));
    }

    void theContrastRatioIsTheGuidelinesOne_data()
    {
        QTest::addColumn<QColor>("a");
        QTest::addColumn<QColor>("b");
        QTest::addColumn<double>("ratio");
        // The ratio is (lighter + 0.05) / (darker + 0.05) of the relative luminances: white on
        // black gives 1.05 / 0.05 = 21, and red, with luminance 0.2126, gives 1.05 / 0.2626 =
        // 3.998 on white.
        QTest::newRow("black on white") << QColor(0, 0, 0) << QColor(255, 255, 255) << 21.0;
        QTest::newRow("the same") << QColor(90, 10, 200) << QColor(90, 10, 200) << 1.0;
        QTest::newRow("red on white") << QColor(255, 0, 0) << QColor(255, 255, 255) << 3.998;
        QTest::newRow("grey on black") << QColor(128, 128, 128) << QColor(0, 0, 0) << 5.317;
    }

    void theContrastRatioIsTheGuidelinesOne()
    {
        QFETCH(QColor, a);
        QFETCH(QColor, b);
        QFETCH(double, ratio);
        const double got = panecolours::contrastRatio(zColor(a.red(), a.green(), a.blue()),
                                                      zColor(b.red(), b.green(), b.blue()));
        // The expected values are rounded to three decimals, so an exact comparison would fail.
        QVERIFY2(std::abs(got - ratio) < 0.01, qPrintable(QString::number(got)));
    }

    // The pane itself, painted under COLORSCHEME=dark: its background dark,
    // a record's text in the dark table's light colour.
    void thePanePaintsDarkUnderTheDarkScheme()
    {
        applySetting("COLORSCHEME=dark");
        openMainWindow(700, 500);
        fillOutput(3, 40);
        openPane();
        QApplication::processEvents();
        const QImage shot = ui::shell().mWin->Pane1->grab().toImage();
        // The setting is put back and the window closed before the first QVERIFY, because a
        // failing check returns from the function at once and would skip both.
        applySetting("COLORSCHEME=system");
        closeMainWindow();
        QVERIFY(!shot.isNull());
        // The point must be free of text and scroll bars, since its colour is compared exactly.
        const QColor corner = shot.pixelColor(shot.width() - 30, shot.height() - 30);
        QCOMPARE(corner, panecolours::paneColours(true).background.toQColor());
        const QColor info =
            panecolours::paneColours(true).table[std::size_t(engine::settings().infoColor)].toQColor();
        bool textSeen = false;
        // One pixel of exactly the text colour is enough; blended edge pixels of the letters don't
        // match. Both loop conditions test textSeen, so the scan ends at the first hit.
        for (int y = 0; y < shot.height() / 2 && !textSeen; ++y)
            for (int x = 0; x < shot.width() / 2 && !textSeen; ++x) textSeen = shot.pixelColor(x, y) == info;
        QVERIFY(textSeen);
    }
};

// The Q_OBJECT class is defined in this source file, so the generated moc code has to be included
// after it.
QTEST_MAIN(PaneColoursTest)
#include "pane_colours_test.moc"
