// The About box: its size and place on the screen, the stacking of its
// parts, the pictures, and the text lines centred in their areas.
#include "about_box.h"
#include "engine/settings.h"
#include "korvex.h"

#include <QApplication>
#include <QtTest>

#include <memory>

namespace {

// Columns and rows of an image that differ from its background colour.
QRect inkExtent(const QImage& image, QColor background, int top = 0, int bottom = -1)
{
    // Rows run from top up to but not including bottom, so bands that share a border never count a
    // row twice.
    if (bottom < 0) bottom = image.height();
    int left = image.width(), right = -1, first = -1, last = -1;
    for (int y = top; y < bottom; ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y) != background) {
                left = std::min(left, x);
                right = std::max(right, x);
                if (first < 0) first = y;
                last = y;
            }
    // Both corners are inclusive: ink in columns 3 to 10 gives left() 3, right() 10 and width 8.
    // Without ink, right is still -1 and the result is a null rectangle, which callers test with
    // isNull().
    return right < 0 ? QRect() : QRect(QPoint(left, first), QPoint(right, last));
}

}  // namespace

// Qt Test calls init() and cleanup() around each test, so each one measures a newly built box,
// while the application and the screen metrics are set once and shared.
class AboutBoxTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void isCentredOnTheScreenAndAsWideAsItsWidestPart();
    void stacksItsPartsCentredWithoutGaps();
    void showsBothPictures();
    void centresEachTextLineOnItsOwnWidth();
    void drawsTheTextAgainWhenUncovered();

private:
    std::unique_ptr<zApp> app_;
    DAbout* box_ = nullptr;
};

void AboutBoxTest::initTestCase()
{
    // Qt keeps referring to argc and argv for as long as the application object lives, so they
    // must outlast this function.
    static int argc = 1;
    static char name[] = "about_box_test";
    static char* argv[] = {name, nullptr};
    app_ = std::make_unique<zApp>(argc, argv);
    QString error;
    QVERIFY2(app_->loadResources(zApp::defaultResources(), &error), qPrintable(error));
    for (int i = 0; i < 16; ++i) ui::shell().colors[i] = zColor(colorx[i]);
    // The metrics the main window would measure.
    ui::shell().fcharwidth = 9;
    ui::shell().fcharheight = 17;
    ui::shell().scrwidth = 1280;
    ui::shell().scrheight = 1024;
}

void AboutBoxTest::init()
{
    box_ = new DAbout(nullptr, 501);
    QVERIFY(box_->valid());
    QVERIFY(box_->isVisible());
    QApplication::processEvents();
}

void AboutBoxTest::cleanup()
{
    delete box_;
    box_ = nullptr;
}

void AboutBoxTest::isCentredOnTheScreenAndAsWideAsItsWidestPart()
{
    // The two numbers are the picture widths; a text area may be wider, so the widest part is
    // worked out here.
    const int widest = std::max({166, 165, box_->aboutPane1Rect.width(), box_->aboutPane2Rect.width()});
    QCOMPARE(box_->width(), widest + 2 * ui::shell().fcharwidth);
    const int h = 4 * ui::shell().fcharheight + 103 + 95 + box_->aboutPane1Rect.height() +
                  box_->aboutPane2Rect.height() + box_->okRect.height();
    QCOMPARE(box_->height(), h);
    QCOMPARE(box_->x(), (ui::shell().scrwidth - box_->width()) / 2);
    QCOMPARE(box_->y(), (ui::shell().scrheight - h) / 2);
}

void AboutBoxTest::stacksItsPartsCentredWithoutGaps()
{
    const int wi = box_->getInterior().width();
    const QWidget* parts[] = {box_->titlePicture, box_->pAboutPane1, box_->makerLogo, box_->pAboutPane2,
                              box_->pOk->widget()};
    const QSize sizes[] = {QSize(166, 103), box_->aboutPane1Rect.size(), QSize(165, 95),
                           box_->aboutPane2Rect.size(), box_->okRect.size()};
    // y runs down the stack: it starts at 17, the title picture ends at 17 + 103 = 120, and the
    // first text area must begin at exactly 120.
    int y = ui::shell().fcharheight;
    for (int i = 0; i < 5; ++i) {
        const QRect g = parts[i]->geometry();
        QCOMPARE(g.size(), sizes[i]);
        QCOMPARE(g.x(), (wi - sizes[i].width()) / 2);
        QCOMPARE(g.y(), y);
        y += sizes[i].height();
    }
    // The text areas keep the size of their template units (122 by 37 and 120 by 32).
    QVERIFY(box_->aboutPane1Rect.width() > box_->aboutPane2Rect.width());
    QVERIFY(box_->aboutPane1Rect.height() > box_->aboutPane2Rect.height());
}

void AboutBoxTest::showsBothPictures()
{
    // Two QImages are equal only if their formats match too, so both sides are converted to RGB32
    // first.
    const QImage title = box_->titlePicture->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QImage logo = box_->makerLogo->grab().toImage().convertToFormat(QImage::Format_RGB32);
    // Each picture at its own size, filling its pane.
    QCOMPARE(title, QImage(QStringLiteral(":/app/about_title.png")).convertToFormat(QImage::Format_RGB32));
    QCOMPARE(logo, QImage(QStringLiteral(":/app/about_maker.png")).convertToFormat(QImage::Format_RGB32));
}

void AboutBoxTest::centresEachTextLineOnItsOwnWidth()
{
    const QColor back = ui::shell().colors[engine::settings().aboutBackColor].toQColor();
    for (zPane* pane : {box_->pAboutPane1, box_->pAboutPane2}) {
        const QImage image = pane->grab().toImage();
        const int h = QFontMetrics(ui::shell().variableFont.qfont()).height();
        for (int k = 0; k < 3; ++k) {
            // Line k sits at y = k * h + h / 2.
            const QRect ink =
                inkExtent(image, back, k * h + h / 2, std::min(image.height(), (k + 1) * h + h / 2));
            QVERIFY2(!ink.isNull(), qPrintable(QStringLiteral("line %1 is missing").arg(k)));
            // right() is the last inked column, hence the - 1: in a pane 200 wide with ink in
            // columns 40 to 158 the margins are 40 and 41.
            const int leftMargin = ink.left(), rightMargin = image.width() - 1 - ink.right();
            // The ink of a glyph need not fill its advance width, so text centred by its width can
            // look slightly off when judged by its ink.
            QVERIFY2(qAbs(leftMargin - rightMargin) <= 3,
                     qPrintable(QStringLiteral("line %1: %2 | %3").arg(k).arg(leftMargin).arg(rightMargin)));
            QVERIFY(image.pixelColor(ink.center().x(), ink.center().y()).isValid());
        }
        // The text is in the About text colour.
        bool textColour = false;
        // One exact match is enough: smoothed glyph edges mix the text and background colours, so
        // not all inked pixels can be expected to match.
        for (int y = 0; y < image.height() && !textColour; ++y)
            for (int x = 0; x < image.width() && !textColour; ++x)
                textColour = image.pixelColor(x, y) ==
                             ui::shell().colors[engine::settings().aboutTextColor].toQColor();
        QVERIFY(textColour);
    }
}

void AboutBoxTest::drawsTheTextAgainWhenUncovered()
{
    const QImage before = box_->pAboutPane1->grab().toImage();
    box_->pAboutPane1->repaint();  // as after another window moved away
    const QImage after = box_->pAboutPane1->grab().toImage();
    QCOMPARE(after, before);
    // Two blank images would be equal as well, so the comparison needs this proof that there is
    // text.
    QVERIFY(!inkExtent(after, ui::shell().colors[engine::settings().aboutBackColor].toQColor()).isNull());
}

QTEST_APPLESS_MAIN(AboutBoxTest)
#include "about_box_test.moc"
