#include "stepperfixture.h"

#include <QGuiApplication>
#include <QHash>
#include <QTest>

#include <algorithm>
#include <memory>
#include <optional>

namespace {

// The opaque pixels of a glyph as drawn, in device pixels.
struct Picture
{
    QImage image;

    bool sameOpaquePixels(const Picture &other) const
    {
        if (image.size() != other.image.size())
            return false;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (qAlpha(image.pixel(x, y)) != 0 && image.pixel(x, y) != other.image.pixel(x, y))
                    return false;
        return true;
    }

    // Where in the grab every opaque pixel of the picture shows unchanged, if anywhere.
    std::optional<QPoint> foundIn(const QImage &grab) const
    {
        for (int oy = 0; oy + image.height() <= grab.height(); ++oy)
            for (int ox = 0; ox + image.width() <= grab.width(); ++ox)
                if (drawnAt(grab, QPoint(ox, oy)))
                    return QPoint(ox, oy);
        return std::nullopt;
    }

    bool drawnAt(const QImage &grab, QPoint origin) const
    {
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QRgb pixel = image.pixel(x, y);
                if (qAlpha(pixel) != 0 && grab.pixel(origin + QPoint(x, y)) != pixel)
                    return false;
            }
        return true;
    }
};

Picture glyph(const QString &resource, bool enabled)
{
    const QImage picture = TBitBtn::transparentGlyph(QImage(resource));
    return {enabled ? picture : TBitBtn::disabledGlyph(picture)};
}

} // namespace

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

    const Picture sharp = glyph(QStringLiteral(":/glyphs/%1@2x.xpm").arg(resource), enabled);
    QCOMPARE(sharp.image.size(), QSize(48, 48));
    // What the 24-pixel glyph would give, its pixels doubled: the check below tells them apart.
    const Picture doubled{glyph(QStringLiteral(":/glyphs/%1.xpm").arg(resource), enabled)
                              .image.scaled(48, 48, Qt::IgnoreAspectRatio, Qt::FastTransformation)};
    QVERIFY(!sharp.sameOpaquePixels(doubled));

    const QImage grab = button->grab().toImage();
    QCOMPARE(grab.size(), button->size() * 2);
    QVERIFY2(sharp.foundIn(grab).has_value(), "the 48-pixel glyph is not drawn pixel for pixel");
}

void tst_HiDpi::textAtDoubleDensity_data()
{
    QTest::addColumn<QString>("name");

    QTest::newRow("task line") << "Label4";
    QTest::newRow("code view") << "CodePanel";
    QTest::newRow("embossed memory caption") << "Label3";
    QTest::newRow("memory cell value") << "z_i";
}

void tst_HiDpi::textAtDoubleDensity()
{
    QFETCH(QString, name);

    auto *widget = f->form.findChild<QWidget *>(name);
    QVERIFY(widget);
    const QImage grab = widget->grab().toImage();
    QCOMPARE(grab.size(), widget->size() * 2);

    // Text drawn at the logical resolution and enlarged would fill every 2 x 2
    // block of device pixels with one colour; drawn at the device resolution,
    // most blocks along the strokes mix colours.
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
    QVERIFY2(mixed * 2 > inked, qPrintable(QStringLiteral("%1 of %2 blocks mixed").arg(mixed).arg(inked)));
}

QTEST_MAIN(tst_HiDpi)
#include "tst_hidpi.moc"
