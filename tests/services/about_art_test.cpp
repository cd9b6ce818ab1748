// The About box pictures: their sizes, and that the committed copies are
// what the drawing code draws (so nobody edits one and forgets the other).
#include "about_art.h"

#include <QtTest>

#include <cstdlib>

class AboutArtTest : public QObject {
    Q_OBJECT
private slots:
    void picturesMatchTheirSource_data();
    void picturesMatchTheirSource();
};

void AboutArtTest::picturesMatchTheirSource_data()
{
    QTest::addColumn<QImage>("drawn");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QSize>("size");
    QTest::newRow("506 title") << drawTitleArt() << "about_title.png" << QSize(166, 103);
    QTest::newRow("507 maker") << drawMakerLogo() << "about_maker.png" << QSize(165, 95);
}

void AboutArtTest::picturesMatchTheirSource()
{
    QFETCH(QImage, drawn);
    QFETCH(QString, file);
    QFETCH(QSize, size);
    QCOMPARE(drawn.size(), size);
    const QImage committed =
        QImage(QStringLiteral(KORVEXW_RESOURCES "/") + file).convertToFormat(drawn.format());
    QCOMPARE(committed.size(), size);

    // Anti-aliasing may differ by a shade between Qt versions; a changed
    // drawing differs by far more.
    int differing = 0;
    QSet<QRgb> colours;
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x) {
            const QRgb a = drawn.pixel(x, y), b = committed.pixel(x, y);
            colours.insert(a);
            if (std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) +
                    std::abs(qBlue(a) - qBlue(b)) >
                24)
                ++differing;
        }
    QVERIFY2(differing * 200 < size.width() * size.height(),
             qPrintable(QStringLiteral("%1 pixels differ; run scripts/draw-about-art").arg(differing)));
    QVERIFY(colours.size() > 8);  // a picture, not a blank
}

QTEST_GUILESS_MAIN(AboutArtTest)
#include "about_art_test.moc"
