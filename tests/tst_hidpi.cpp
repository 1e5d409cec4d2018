#include "grabs.h"
#include "lesson.h"
#include "stepperfixture.h"
#include "testmain.h"

#include <QGuiApplication>
#include <QHash>
#include <QTest>

#include <algorithm>

// Runs at a screen scale factor of 2: the window keeps its layout in logical
// pixels and is drawn at twice the density, glyphs and text alike.
class tst_HiDpi : public WindowTest
{
    Q_OBJECT

private slots:
    void initTestCase();
    void windowSize();
    void glyphsAtDoubleDensity_data();
    void glyphsAtDoubleDensity();
    void textAtDoubleDensity_data();
    void textAtDoubleDensity();
};

void tst_HiDpi::initTestCase()
{
    QVERIFY2(qFuzzyCompare(qApp->devicePixelRatio(), 2.0),
             "run with QT_SCALE_FACTOR=2 on the offscreen platform");
}

void tst_HiDpi::windowSize()
{
    QCOMPARE(f->form.size(), Lesson::windowSize);
    QCOMPARE(f->form.devicePixelRatio(), 2.0);
    const QImage grab = f->form.grab().toImage();
    QCOMPARE(grab.size(), Lesson::windowSize * 2);
    QCOMPARE(grab.devicePixelRatio(), 2.0);
}

void tst_HiDpi::glyphsAtDoubleDensity_data()
{
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("resource");
    QTest::addColumn<bool>("started");
    QTest::addColumn<bool>("enabled");

    // At the start and after Start every button is seen both enabled and
    // disabled; res/ names each glyph after its button's caption.
    for (const bool started : {false, true}) {
        const QString &states = started ? manualButtons : idleButtons;
        for (qsizetype k = 0; k < Lesson::captions.size(); ++k) {
            const QString &caption = Lesson::captions.at(k);
            const bool enabled = states.at(k) == QLatin1Char('1');
            const QString name = QStringLiteral("%1 %2 %3").arg(caption, enabled ? "enabled" : "disabled",
                                                                started ? "after Start" : "at start");
            QTest::newRow(qPrintable(name)) << caption << caption.toLower() << started << enabled;
        }
    }
}

void tst_HiDpi::glyphsAtDoubleDensity()
{
    QFETCH(QString, caption);
    QFETCH(QString, resource);
    QFETCH(bool, started);
    QFETCH(bool, enabled);

    if (started)
        QCOMPARE(f->run(Learner::Start), QString());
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
    const QRect inside = widget->rect().adjusted(frame, frame, -frame, -frame);
    const QImage grab = whole.copy(DeviceArea(whole, inside));

    // Text drawn at the logical resolution and enlarged would fill every 2 x 2
    // block of device pixels with one colour; drawn at the device resolution,
    // many blocks along the strokes mix colours (fewer, the heavier the
    // strokes: the emboldened cell value mixes 40% of its blocks).
    const QRgb background = Commonest(ColourCounts(whole, inside));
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

LESSON_TEST_MAIN(tst_HiDpi)
#include "tst_hidpi.moc"
