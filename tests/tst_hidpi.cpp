#include "stepperfixture.h"

#include <QGuiApplication>
#include <QHash>
#include <QTest>

#include <algorithm>
#include <memory>


// Runs at a screen scale factor of 2: the window keeps its layout in logical
// pixels and is drawn at twice the density, glyphs and text alike.
class tst_HiDpi : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void windowSize();
    void glyphsAtDoubleDensity_data();
    void glyphsAtDoubleDensity();
    void textAtDoubleDensity_data();
    void textAtDoubleDensity();

private:
    std::unique_ptr<StepperFixture> f;
};

void tst_HiDpi::initTestCase()
{
    QVERIFY2(qFuzzyCompare(qApp->devicePixelRatio(), 2.0),
             "run with QT_SCALE_FACTOR=2 on the offscreen platform");
}

void tst_HiDpi::init()
{
    f = std::make_unique<StepperFixture>();
    QVERIFY(f->show());
}

void tst_HiDpi::cleanup()
{
    f.reset();
}

void tst_HiDpi::windowSize()
{
    QCOMPARE(f->form.size(), QSize(854, 533));
    QCOMPARE(f->form.devicePixelRatio(), 2.0);
    const QImage grab = f->form.grab().toImage();
    QCOMPARE(grab.size(), QSize(1708, 1066));
    QCOMPARE(grab.devicePixelRatio(), 2.0);
}

void tst_HiDpi::glyphsAtDoubleDensity_data()
{
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("resource");
    QTest::addColumn<bool>("started");
    QTest::addColumn<bool>("enabled");

    // At the start and after Start every button is seen both enabled and disabled.
    QTest::newRow("Start enabled at start") << "Start" << "start" << false << true;
    QTest::newRow("Start disabled after Start") << "Start" << "start" << true << false;
    QTest::newRow("Next disabled at start") << "Next" << "next" << false << false;
    QTest::newRow("Next enabled after Start") << "Next" << "next" << true << true;
    QTest::newRow("Stop disabled at start") << "Stop" << "stop" << false << false;
    QTest::newRow("Stop enabled after Start") << "Stop" << "stop" << true << true;
    QTest::newRow("Auto enabled at start") << "Auto" << "auto" << false << true;
    QTest::newRow("Auto disabled after Start") << "Auto" << "auto" << true << false;
    QTest::newRow("Pause disabled at start") << "Pause" << "pause" << false << false;
    QTest::newRow("Pause enabled after Start") << "Pause" << "pause" << true << true;
}

void tst_HiDpi::glyphsAtDoubleDensity()
{
    QFETCH(QString, caption);
    QFETCH(QString, resource);
    QFETCH(bool, started);
    QFETCH(bool, enabled);

    if (started)
        f->click(QStringLiteral("Start"));
    TBitBtn *button = f->button(caption);
    QCOMPARE(button->isEnabled(), enabled);

    const Picture sharp = glyphPicture(QStringLiteral(":/glyphs/%1@2x.xpm").arg(resource), enabled);
    QCOMPARE(sharp.image.size(), QSize(48, 48));
    // What the 24-pixel glyph would give, its pixels doubled: the check below tells them apart.
    const Picture doubled{glyphPicture(QStringLiteral(":/glyphs/%1.xpm").arg(resource), enabled)
                              .image.scaled(48, 48, Qt::IgnoreAspectRatio, Qt::FastTransformation)};
    QVERIFY(!sharp.sameOpaquePixels(doubled));

    const QImage grab = button->grab().toImage();
    QCOMPARE(grab.size(), button->size() * 2);
    QVERIFY2(sharp.foundIn(grab).has_value(), "the 48-pixel glyph is not drawn pixel for pixel");
}

void tst_HiDpi::textAtDoubleDensity_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("frame");

    // The cell's value is looked at inside its 4-pixel frame of edges and bevel.
    QTest::newRow("task line") << "Label4" << 0;
    QTest::newRow("code view") << "CodePanel" << 0;
    QTest::newRow("embossed memory caption") << "Label3" << 0;
    QTest::newRow("memory cell value") << "z_i" << 4;
}

void tst_HiDpi::textAtDoubleDensity()
{
    QFETCH(QString, name);
    QFETCH(int, frame);

    auto *widget = f->form.findChild<QWidget *>(name);
    QVERIFY(widget);
    const QImage whole = widget->grab().toImage();
    QCOMPARE(whole.size(), widget->size() * 2);
    const QImage grab = whole.copy(whole.rect().adjusted(2 * frame, 2 * frame, -2 * frame, -2 * frame));

    // Text drawn at the logical resolution and enlarged would fill every 2 x 2
    // block of device pixels with one colour; drawn at the device resolution,
    // many blocks along the strokes mix colours (fewer, the heavier the
    // strokes: the emboldened cell value mixes 40% of its blocks).
    QHash<QRgb, int> counts;
    for (int y = 0; y < grab.height(); ++y)
        for (int x = 0; x < grab.width(); ++x)
            ++counts[grab.pixel(x, y)];
    const QRgb background = std::max_element(counts.cbegin(), counts.cend()).key();
    int inked = 0;
    int mixed = 0;
    for (int y = 0; y + 1 < grab.height(); y += 2)
        for (int x = 0; x + 1 < grab.width(); x += 2) {
            const QRgb block[] = {grab.pixel(x, y), grab.pixel(x + 1, y), grab.pixel(x, y + 1),
                                  grab.pixel(x + 1, y + 1)};
            if (std::all_of(std::begin(block), std::end(block), [&](QRgb p) { return p == background; }))
                continue;
            ++inked;
            if (std::any_of(std::begin(block), std::end(block), [&](QRgb p) { return p != block[0]; }))
                ++mixed;
        }
    QVERIFY2(inked > 50, qPrintable(QString::number(inked)));
    QVERIFY2(mixed * 3 > inked, qPrintable(QStringLiteral("%1 of %2 blocks mixed").arg(mixed).arg(inked)));
}

QTEST_MAIN(tst_HiDpi)
#include "tst_hidpi.moc"
