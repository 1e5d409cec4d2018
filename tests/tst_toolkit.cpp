/*
 * Exercises the toolkit's controls and helpers one behaviour per slot: docking, panel edges, label
 * sizes, scroll bar painting, timer countdowns, contrast ratios, glyphs, window placement and,
 * when the accessibility bus is built in, the queue that offers keys to a screen reader. Most
 * slots run once for each row their data slot adds and compare a result with numbers worked out by
 * hand or with a second computation made in the test. The timing tests bound what a slow machine
 * can do instead of expecting exact times. Fixtures are built afresh in each run, so no row
 * depends on another.
 */
#include "lesson.h"
#include "repaintnow.h"
#include "toolkit/colors.h"
#include "toolkit/tbitbtn.h"
#include "toolkit/tbitbtn_p.h"
#include "toolkit/tdocklayout.h"
#include "toolkit/textmetrics.h"
#include "toolkit/fonts.h"
#ifdef LESSON_ACCESSIBILITY_BUS
#include "toolkit/keyqueue.h"
#endif
#include "toolkit/tform.h"
#include "toolkit/tform_p.h"
#include "toolkit/tlabel.h"
#include "toolkit/tmemo.h"
#include "toolkit/tpanel.h"
#include "toolkit/ttimer.h"
#include "toolkit/ttimer_p.h"
#include "testmain.h"

#include <QElapsedTimer>
#include <QPainter>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QThread>

#include <cmath>
#include <memory>
#include <qdrawutil.h>

// Qt Test pairs a slot with the one of the same name ending in _data and runs it once per row,
// fetching the columns by name. A renamed column must therefore be renamed in the QFETCH of its
// test too, where the variable carries the column's name and type.
class tst_Toolkit : public QObject
{
    Q_OBJECT

private slots:
    void docking_data();
    void docking();
    void clientArea_data();
    void clientArea();
    void bevelsAsQtDrawsThem_data();
    void bevelsAsQtDrawsThem();
    void labelSizesToText_data();
    void labelSizesToText();
    void scrollBarRepaintsForItsSliderOnly_data();
    void scrollBarRepaintsForItsSliderOnly();
    void timerEnablingDoesNotRestart();
    void timerDisablingStopsCountdown();
    void timerTicksWhileEnabled();
    void contrastRatio_data();
    void contrastRatio();
    void contrastRatioOfEveryGrey();
    void glyphTransparency_data();
    void glyphTransparency();
    void disabledGlyphIsEmbossedSilhouette_data();
    void disabledGlyphIsEmbossedSilhouette();
    void framePosition_data();
    void framePosition();
#ifdef LESSON_ACCESSIBILITY_BUS
    void keysOfferedInTurn_data();
    void keysOfferedInTurn();
#endif
};

namespace {

// A panel holding one control for each docking case, which a test looks up by the name used in the
// data rows. All of them are laid out together, so a row also depends on the space the other
// controls take.
struct DockFixture
{
    std::unique_ptr<TPanel> container;
    // Only borrowed pointers: each control is a child of the container and is deleted with it. A
    // name that was never added gives a null pointer on lookup, so the rows must spell the names
    // exactly as here.
    QHash<QString, QWidget *> controls;

    DockFixture()
        : container(std::make_unique<TPanel>(nullptr))
    {
        // Without a bevel the whole panel is free for docking, so the expected rectangles start at
        // 0,0 and no edge has to be subtracted.
        container->setBevelOuter(TBevelCut::bvNone);
        // The size that the anchored controls below are designed for. At 300 by 150 a control tied
        // to the right edge has 100 more to follow, and one tied to the bottom 50.
        container->resize(200, 100);
        // Created deliberately out of align order, and with wrong positions.
        add("client", TAlign::alClient, {5, 5, 5, 5});
        add("left", TAlign::alLeft, {0, 0, 30, 7});
        add("top", TAlign::alTop, {50, 50, 9, 10}, QMargins(1, 2, 3, 4));
        add("hidden", TAlign::alTop, {0, 0, 10, 10});
        // A hidden control must take no room. It docks at the top between the two visible ones, so
        // if its 10 pixels counted, "second top" would start at 26 and not at 16.
        controls["hidden"]->hide();
        add("bottom", TAlign::alBottom, {0, 0, 3, 20});
        add("second top", TAlign::alTop, {0, 0, 1, 5});
        auto *corner = new QWidget(container.get());
        Place(corner, {150, 80, 40, 10}, TAnchors{akRight, akBottom});
        controls["corner"] = corner;
        auto *stretched = new QWidget(container.get());
        Place(stretched, {10, 60, 170, 5}, TAnchors{akLeft, akRight, akTop});
        controls["stretched"] = stretched;
        auto *fixed = new QWidget(container.get());
        Place(fixed, {12, 34, 5, 6});
        controls["fixed"] = fixed;
    }

    // Adds a docked control. Of the rectangle given, the expected results keep only the height for
    // top and bottom, only the width for left, and nothing for the client; the rest is there to be
    // overwritten.
    void add(const QString &name, TAlign align, const QRect &at, const QMargins &margins = {})
    {
        auto *control = new QWidget(container.get());
        control->setGeometry(at);
        Dock(control, align, margins);
        controls[name] = control;
    }

    // The container is never shown, and Qt holds back the resize event of a hidden widget, so the
    // layout is handed the new rectangle directly. Without that call the controls would keep the
    // places they were created with.
    void layOut(const QSize &size)
    {
        container->resize(size);
        container->layout()->setGeometry(container->rect());
    }
};

} // namespace

void tst_Toolkit::docking_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QString>("control");
    QTest::addColumn<QRect>("at");

    const QSize design(200, 100);
    // The margins are left 1, top 2, right 3 and bottom 4: the width is 200 - 1 - 3 = 196, and the
    // control uses up 2 + 10 + 4 = 16 pixels of height, which is where the next one begins.
    QTest::newRow("top with margins") << design << "top" << QRect(1, 2, 196, 10);
    QTest::newRow("second top below first") << design << "second top" << QRect(0, 16, 200, 5);
    QTest::newRow("bottom") << design << "bottom" << QRect(0, 80, 200, 20);
    // Top and bottom are served before left, although left was added first: the two top controls
    // end at 21 and the bottom one starts at 80, which leaves 59.
    QTest::newRow("left between top and bottom") << design << "left" << QRect(0, 21, 30, 59);
    QTest::newRow("client takes the rest") << design << "client" << QRect(30, 21, 170, 59);
    QTest::newRow("fixed keeps its place") << design << "fixed" << QRect(12, 34, 5, 6);
    QTest::newRow("corner at design size") << design << "corner" << QRect(150, 80, 40, 10);

    const QSize grown(300, 150);
    // Only the client absorbs the growth: 300 - 30 = 270 wide and 150 - 21 - 20 = 109 high.
    QTest::newRow("grown client") << grown << "client" << QRect(30, 21, 270, 109);
    QTest::newRow("grown bottom") << grown << "bottom" << QRect(0, 130, 300, 20);
    // Tied to right and bottom only, the corner keeps its size and moves by the growth, from
    // 150,80 to 250,130.
    QTest::newRow("grown corner follows right and bottom") << grown << "corner" << QRect(250, 130, 40, 10);
    // Tied to both left and right, it keeps both distances, so the width grows from 170 to 270.
    // Tied to the top and not the bottom, it stays at y 60 with its height of 5.
    QTest::newRow("grown stretch follows right") << grown << "stretched" << QRect(10, 60, 270, 5);
    QTest::newRow("grown fixed stays") << grown << "fixed" << QRect(12, 34, 5, 6);
}

void tst_Toolkit::docking()
{
    QFETCH(QSize, size);
    QFETCH(QString, control);
    QFETCH(QRect, at);

    DockFixture fixture;
    fixture.layOut(size);
    QCOMPARE(fixture.controls.value(control)->geometry(), at);
}

void tst_Toolkit::clientArea_data()
{
    QTest::addColumn<bool>("sunken");
    QTest::addColumn<int>("outer");
    QTest::addColumn<int>("border");
    QTest::addColumn<QRect>("client");

    // A bevel takes one pixel on each side, so 100 by 50 leaves 98 by 48.
    QTest::newRow("raised bevel") << false << int(TBevelCut::bvRaised) << 0 << QRect(1, 1, 98, 48);
    QTest::newRow("no bevel") << false << int(TBevelCut::bvNone) << 0 << QRect(0, 0, 100, 50);
    // The insets add up on each side: 1 for the bevel and 1 for the border width, with the
    // remaining 2 of the 4 taken by the sunken edge. That leaves 100 - 8 = 92 by 50 - 8 = 42.
    QTest::newRow("memory cell") << true << int(TBevelCut::bvRaised) << 1 << QRect(4, 4, 92, 42);
}

// A child docked as client fills whatever the panel leaves free, so its geometry shows the client
// area as docked controls get it, after edge, bevel and border are taken off.
void tst_Toolkit::clientArea()
{
    QFETCH(bool, sunken);
    QFETCH(int, outer);
    QFETCH(int, border);
    QFETCH(QRect, client);

    TPanel panel(nullptr);
    panel.resize(100, 50);
    panel.setSunkenEdge(sunken);
    panel.setBevelOuter(TBevelCut(outer));
    panel.setBorderWidth(border);
    auto *child = new QWidget(&panel);
    Dock(child, TAlign::alClient);
    panel.layout()->setGeometry(panel.rect());
    QCOMPARE(child->geometry(), client);
}

void tst_Toolkit::bevelsAsQtDrawsThem_data()
{
    QTest::addColumn<int>("outer");

    QTest::newRow("raised") << int(TBevelCut::bvRaised);
    QTest::newRow("lowered") << int(TBevelCut::bvLowered);
}

void tst_Toolkit::bevelsAsQtDrawsThem()
{
    QFETCH(int, outer);

    // The panel's bevels are Qt's shade panels, pixel for pixel, at the
    // screen's density (the test runs at scale 1 and 2), on a size odd both
    // ways.
    TPanel panel(nullptr);
    panel.resize(37, 23);
    // The panel has to fill itself with its own colour here, since the expected picture is filled
    // with the panel's window colour before the bevel is drawn on it.
    panel.setParentBackground(false);
    panel.setColor(TColor(40, 120, 200));
    panel.setBevelOuter(TBevelCut(outer));
    const qreal density = panel.devicePixelRatioF();
    // Both pictures come from this one function, so they agree in size, format and density. At
    // scale 2 the 37 by 23 panel gives 74 by 46 device pixels, while painting still counts in
    // logical ones.
    auto image = [&] {
        QImage picture(panel.size() * density, QImage::Format_RGB32);
        picture.setDevicePixelRatio(density);
        return picture;
    };
    QImage shown = image();
    panel.render(&shown);

    QImage expected = image();
    expected.fill(panel.palette().color(QPalette::Window));
    QPainter painter(&expected);
    const QRect all = panel.rect();
    qDrawShadePanel(&painter, all, panel.palette(), outer == int(TBevelCut::bvLowered), 1);
    painter.end();
    QCOMPARE(shown, expected);
}

void tst_Toolkit::labelSizesToText_data()
{
    QTest::addColumn<int>("pixelSize");
    QTest::addColumn<bool>("bold");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("height");

    // The line heights the window description counts with for Tahoma.
    QTest::newRow("window font") << 11 << false << "" << 13;
    QTest::newRow("captions") << 19 << false << "" << 23;
    QTest::newRow("I label") << 24 << true << "I:" << 29;
    QTest::newRow("A label") << 24 << true << "A:" << 29;
    QTest::newRow("cell values") << 40 << true << "" << 48;
}

// The width must follow the caption at once, without a layout or a shown window, while the height
// depends on the font alone: an empty caption still has the height of one line, and doubling the
// text widens the label without making it taller.
void tst_Toolkit::labelSizesToText()
{
    QFETCH(int, pixelSize);
    QFETCH(bool, bold);
    QFETCH(QString, text);
    QFETCH(int, height);

    // Comes before the first font is made, so that the faces the window uses are there when Tahoma
    // is asked for and measured.
    EnsureWindowFaces();
    TLabel label(nullptr);
    label.setFont(MakeFont(QStringLiteral("Tahoma"), pixelSize, bold));
    label.setCaption(text);
    QCOMPARE(label.size(), QSize(TextWidth(label.font(), text), height));
    label.setCaption(text + text);
    QCOMPARE(label.height(), height);
    QCOMPARE(label.width(), TextWidth(label.font(), text + text));
}

void tst_Toolkit::scrollBarRepaintsForItsSliderOnly_data()
{
    QTest::addColumn<int>("linesBefore");
    QTest::addColumn<int>("linesAfter");
    QTest::addColumn<bool>("sliderChanges");

    // The memo shows four lines; its page step is the lines it shows.
    QTest::newRow("a line added within the page") << 1 << 2 << false;
    QTest::newRow("cleared within the page") << 2 << 0 << false;
    QTest::newRow("lines added beyond the page") << 1 << 12 << true;
}

// Changes the number of lines and checks that the bar is painted again exactly when its slider
// looks different. A changed page step alone, with nothing to scroll before or after, must not
// cost a repaint.
void tst_Toolkit::scrollBarRepaintsForItsSliderOnly()
{
    QFETCH(int, linesBefore);
    QFETCH(int, linesAfter);
    QFETCH(bool, sliderChanges);

    const auto lines = [](int count) {
        QStringList numbered;
        for (int k = 1; k <= count; ++k)
            numbered.append(QString::number(k));
        return numbered;
    };
    TMemo memo(nullptr);
    memo.setFont(MakeFont(QStringLiteral("Courier New"), 27, true));
    memo.setScrollBars(TScrollStyle::ssVertical);
    memo.resize(200, 4 * QFontMetrics(memo.font()).lineSpacing() + 12);
    memo.setLines(lines(linesBefore));
    memo.show();
    QVERIFY(QTest::qWaitForWindowExposed(&memo));
    // Paints still outstanding from showing the memo are dealt with now, before counting starts;
    // otherwise they would be taken for repaints caused by the new lines.
    RepaintNow(memo);
    QScrollBar *bar = memo.verticalScrollBar();
    const int pageStep = bar->pageStep();
    const QImage before = bar->grab().toImage();

    // Counts paint events on their way to the bar. It returns false so that the bar still receives
    // each one and draws as usual.
    struct PaintCounter : QObject
    {
        int paints = 0;
        bool eventFilter(QObject *, QEvent *event) override
        {
            paints += event->type() == QEvent::Paint;
            return false;
        }
    } counter;
    bar->installEventFilter(&counter);
    memo.setLines(lines(linesAfter));
    RepaintNow(memo);
    // Must come before the last grab, because grabbing a widget sends it a paint event of its own,
    // which would be counted as well.
    bar->removeEventFilter(&counter);

    // Shows that the bar really was given a new value. If the page step had stayed the same, a
    // count of zero paints would prove nothing.
    QVERIFY(bar->pageStep() != pageStep);
    QCOMPARE(counter.paints > 0, sliderChanges);
    QCOMPARE(bar->grab().toImage() != before, sliderChanges);
}

void tst_Toolkit::timerEnablingDoesNotRestart()
{
    // However long this thread waits for the processor, a countdown that
    // was not restarted has at most 1000 - 400 ms left.
    TTimer timer(nullptr);
    TTimerTestAccess::timer(timer).setInterval(1000);
    timer.setEnabled(true);
    // Sleeping blocks this thread's event loop but not the clock, so the countdown runs down while
    // no tick can be delivered.
    QThread::msleep(400);
    timer.setEnabled(true);
    QCOMPARE(TTimerTestAccess::countdowns(timer), 1);
    const int remaining = TTimerTestAccess::timer(timer).remainingTime();
    // One millisecond more than the 600 is allowed for rounding. A countdown restarted by the
    // second call would still show close to 1000.
    QVERIFY2(remaining <= 601, qPrintable(QString::number(remaining)));
}

void tst_Toolkit::timerDisablingStopsCountdown()
{
    TTimer timer(nullptr);
    QSignalSpy ticks(&timer, &TTimer::tick);
    TTimerTestAccess::timer(timer).setInterval(50);
    timer.setEnabled(true);
    timer.setEnabled(false);
    QCOMPARE(TTimerTestAccess::countdowns(timer), 0);
    // Three whole intervals of 50 ms with the event loop running, so a countdown left alive would
    // have ticked by now.
    QTest::qWait(150);
    QCOMPARE(ticks.count(), 0);

    // A fresh countdown has lost no more than the time since it was
    // restarted; the first one had already lost 400 ms.
    TTimerTestAccess::timer(timer).setInterval(1000);
    timer.setEnabled(true);
    QThread::msleep(400);
    QElapsedTimer sinceRestart;
    // The clock starts before the restart and is read after the remaining time, so it never shows
    // less than the new countdown has really lost. If it shows 2 ms, at least 997 must be left; a
    // countdown merely resumed would have about 600.
    sinceRestart.start();
    timer.setEnabled(false);
    timer.setEnabled(true);
    const int remaining = TTimerTestAccess::timer(timer).remainingTime();
    const qint64 lost = sinceRestart.elapsed();
    QVERIFY2(remaining >= 1000 - lost - 1,
             qPrintable(QStringLiteral("%1 ms left %2 ms after the restart").arg(remaining).arg(lost)));
}

void tst_Toolkit::timerTicksWhileEnabled()
{
    TTimer timer(nullptr);
    QSignalSpy ticks(&timer, &TTimer::tick);
    TTimerTestAccess::timer(timer).setInterval(20);
    QElapsedTimer clock;
    clock.start();
    timer.setEnabled(true);
    QTRY_VERIFY(ticks.count() >= 3);
    // Three ticks 20 ms apart need 60 ms, and the clock was started before the timer. There is
    // only a lower limit, since a busy machine may deliver the ticks later.
    QVERIFY(clock.elapsed() >= 60);
    QCOMPARE(TTimerTestAccess::countdowns(timer), 1);
}

// Contrast ratios as the published definition gives them: relative
// luminances from linearised sRGB channels, (lighter + 0.05) / (darker + 0.05).
// Every grey level against black (the next test) covers each channel value
// of the curve. QColor gives its channels as floats, hence the tolerance.
void tst_Toolkit::contrastRatio_data()
{
    QTest::addColumn<QColor>("text");
    QTest::addColumn<QColor>("background");
    QTest::addColumn<double>("expected");

    // The largest ratio possible: (1 + 0.05) / (0 + 0.05) = 21.
    QTest::newRow("black on white") << QColor(0, 0, 0) << QColor(255, 255, 255) << 21.0;
    QTest::newRow("#767676 on white, the lightest grey at 4.5") << QColor(0x76, 0x76, 0x76) << QColor(255, 255, 255) << 4.542224959605253;
    QTest::newRow("#777777 on white, just short of it") << QColor(0x77, 0x77, 0x77) << QColor(255, 255, 255) << 4.478089453577214;
    // Only the blue channel is lit, and it weighs 0.0722 in the luminance: 1.05 / 0.1222 is about
    // 8.59. Such a row catches channels that are weighted wrongly or swapped, which greys cannot
    // show.
    QTest::newRow("blue on white") << QColor(0, 0, 255) << QColor(255, 255, 255) << 8.592471358428805;
    QTest::newRow("maroon on cream") << QColor(128, 0, 0) << QColor(255, 251, 240) << 10.589589551403295;
}

void tst_Toolkit::contrastRatio()
{
    QFETCH(QColor, text);
    QFETCH(QColor, background);
    QFETCH(double, expected);
    QVERIFY2(std::abs(ContrastRatio(text, background) - expected) <= 1e-6 * expected,
             qPrintable(QString::number(ContrastRatio(text, background), 'g', 17)));
    // The order of the colours must not matter: the lighter one goes on top of the fraction
    // whichever argument it is.
    QCOMPARE(ContrastRatio(background, text), ContrastRatio(text, background));
}

void tst_Toolkit::contrastRatioOfEveryGrey()
{
    for (int level = 0; level < 256; ++level) {
        const double channel = level / 255.0;
        // In a grey all three channels are equal and their weights add up to 1, so the luminance
        // is just the linearised channel. The curve changes branch between level 10 (0.0392,
        // divided by 12.92) and level 11 (0.0431, raised to the power).
        const double linear = channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
        const double expected = (linear + 0.05) / 0.05;
        const double ratio = ContrastRatio(QColor(level, level, level), QColor(0, 0, 0));
        QVERIFY2(std::abs(ratio - expected) <= 1e-6 * expected,
                 qPrintable(QStringLiteral("grey %1: %2, not %3").arg(level).arg(ratio, 0, 'g', 17).arg(expected, 0, 'g', 17)));
    }
}

void tst_Toolkit::glyphTransparency_data()
{
    QTest::addColumn<QString>("resource");

    // res/ names each button's glyph after its caption.
    for (const QString &caption : Lesson::captions)
        for (const char *density : {"", "@2x"}) {
            // Each caption gives two rows, one for the plain glyph and one for the "@2x" picture.
            // The caption is lowered because the resource names are in lower case.
            const QString resource = QStringLiteral(":/glyphs/%1%2.xpm").arg(caption.toLower(), density);
            QTest::newRow(qPrintable(resource)) << resource;
        }
}

void tst_Toolkit::glyphTransparency()
{
    QFETCH(QString, resource);

    // The bottom-left pixel's colour is the transparent one: the file marks it,
    // so the button's face shows through all around the symbol.
    const QImage glyph(resource);
    QVERIFY(!glyph.isNull());
    QVERIFY(glyph.hasAlphaChannel());
    QCOMPARE(qAlpha(glyph.pixel(0, glyph.height() - 1)), 0);
    QCOMPARE(qAlpha(glyph.pixel(glyph.width() - 1, 0)), 0);
    // The middle must be opaque, or a glyph that is transparent all over would pass the checks of
    // the corners.
    QCOMPARE(qAlpha(glyph.pixel(glyph.width() / 2, glyph.height() / 2)), 255);

    TBitBtn button(nullptr);
    button.resize(81, 40);
    button.setCaption(Lesson::captions.first());
    button.setGlyph(resource);
    const QImage shown = button.grab().toImage();
    // The drawn button is searched as well as the file, since the marking colour could still come
    // through when the glyph is painted. Each pixel counts, so a single one left over fails the
    // row.
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x)
            QVERIFY2(shown.pixel(x, y) != qRgb(255, 0, 255), qPrintable(QStringLiteral("magenta at %1,%2").arg(x).arg(y)));
}

void tst_Toolkit::disabledGlyphIsEmbossedSilhouette_data()
{
    QTest::addColumn<int>("density");

    QTest::newRow("normal density") << 1;
    QTest::newRow("double density") << 2;
}

void tst_Toolkit::disabledGlyphIsEmbossedSilhouette()
{
    QFETCH(int, density);

    // Drawn in logical pixels of density x density device pixels each; the
    // highlight copy lies one logical pixel right and down, whatever the density.
    QImage picture(4 * density, 4 * density, QImage::Format_ARGB32);
    picture.setDevicePixelRatio(density);
    picture.fill(Qt::transparent);
    // Fills one logical pixel. setPixel counts in device pixels and ignores the picture's ratio,
    // so at density 2 the point 1,1 becomes the block from 2,2 to 3,3.
    auto paint = [&](QPoint logical, QRgb colour) {
        for (int dy = 0; dy < density; ++dy)
            for (int dx = 0; dx < density; ++dx)
                picture.setPixel(logical.x() * density + dx, logical.y() * density + dy, colour);
    };
    // One dark pixel, which belongs to the silhouette, and a white one beside it, which must
    // vanish like the transparent ground.
    paint({1, 1}, qRgb(80, 80, 80));
    paint({2, 1}, qRgb(255, 255, 255));
    const QImage grey = DisabledGlyph(picture);
    QCOMPARE(grey.size(), picture.size());
    QCOMPARE(grey.devicePixelRatio(), qreal(density));

    // Holds only if the whole block of a logical pixel passes. At density 2 a highlight moved by
    // one device pixel instead of two would cover just a quarter of the block at 2,2 and fail
    // here.
    auto everyDevicePixel = [&](QPoint logical, auto &&check) {
        for (int dy = 0; dy < density; ++dy)
            for (int dx = 0; dx < density; ++dx)
                if (!check(grey.pixel(logical.x() * density + dx, logical.y() * density + dy)))
                    return false;
        return true;
    };
    auto is = [](QRgb expected) { return [expected](QRgb pixel) { return pixel == expected; }; };
    // Only the alpha is looked at, because the colour stored in a fully transparent pixel does not
    // matter.
    auto clear = [](QRgb pixel) { return qAlpha(pixel) == 0; };
    QVERIFY(everyDevicePixel({1, 1}, is(clBtnShadow().rgb())));
    QVERIFY(everyDevicePixel({2, 2}, is(clBtnHighlight().rgb())));
    // Where the white pixel was: neither shadow nor highlight may appear.
    QVERIFY(everyDevicePixel({2, 1}, clear));
    QVERIFY(everyDevicePixel({1, 2}, clear));
    QVERIFY(everyDevicePixel({0, 0}, clear));
    QVERIFY(everyDevicePixel({3, 3}, clear));
}

void tst_Toolkit::framePosition_data()
{
    QTest::addColumn<QSize>("frame");
    QTest::addColumn<QRect>("desktop");
    QTest::addColumn<QRect>("available");
    QTest::addColumn<QPoint>("position");

    const QRect screen(0, 0, 1280, 1024);
    QTest::newRow("one monitor") << QSize(856, 554) << screen << screen << QPoint(212, 235);
    // Half of 425 is 212.5 and half of 471 is 235.5; both fractions are dropped.
    QTest::newRow("odd room rounds towards the start") << QSize(855, 553) << screen << screen << QPoint(212, 235);
    QTest::newRow("frame as large as the screen") << QSize(1280, 1024) << screen << screen << QPoint(0, 0);
    // Centring uses the whole desktop, (1024 - 562) / 2 = 231, and not the 998 pixels the panel
    // leaves. The available area only matters when the frame would stick out of it.
    QTest::newRow("panel at the top, centred on the whole desktop")
        << QSize(864, 562) << screen << QRect(0, 26, 1280, 998) << QPoint(208, 231);
    // Centred, the frame would end at 235 + 554 = 789, below the available 700, so it moves up to
    // 700 - 554 = 146.
    QTest::newRow("tall panel at the bottom pushes the frame up")
        << QSize(856, 554) << screen << QRect(0, 0, 1280, 700) << QPoint(212, 146);
    QTest::newRow("wide panel at the left pushes the frame right")
        << QSize(856, 554) << screen << QRect(300, 0, 980, 1024) << QPoint(300, 235);
    QTest::newRow("two monitors side by side") << QSize(856, 554) << QRect(0, 0, 3200, 1080)
                                               << QRect(0, 0, 3200, 1080) << QPoint(1172, 263);
    // The desktop's own origin counts: -1920 + (3200 - 856) / 2 = -748.
    QTest::newRow("two monitors, the first left of the origin")
        << QSize(856, 554) << QRect(-1920, 0, 3200, 1080) << QRect(-1920, 0, 3200, 1040) << QPoint(-748, 263);
    QTest::newRow("two monitors with a panel on one") << QSize(856, 554) << QRect(0, 0, 3200, 1080)
                                                      << QRect(0, 30, 3200, 1050) << QPoint(1172, 263);
    QTest::newRow("screen narrower than the frame") << QSize(856, 554) << QRect(0, 0, 800, 600)
                                                    << QRect(0, 0, 800, 600) << QPoint(0, 23);
    // Centring gives y = -17 and the frame is taller than the 488 pixels available, so it cannot
    // fit. The top edge then wins over the bottom one, and the frame starts right below the panel
    // at 24.
    QTest::newRow("screen lower than the frame, with a panel")
        << QSize(855, 547) << QRect(0, 0, 911, 512) << QRect(0, 24, 911, 488) << QPoint(28, 24);
    QTest::newRow("screen smaller than the frame both ways")
        << QSize(856, 554) << QRect(0, 0, 640, 480) << QRect(0, 0, 640, 480) << QPoint(0, 0);
}

void tst_Toolkit::framePosition()
{
    QFETCH(QSize, frame);
    QFETCH(QRect, desktop);
    QFETCH(QRect, available);
    QFETCH(QPoint, position);

    QCOMPARE(FramePosition(frame, desktop, available), position);
}

#ifdef LESSON_ACCESSIBILITY_BUS
namespace {

// A key typed, and how the screen reader answers it: after so many
// milliseconds, keeping it or not.
struct TypedKey
{
    Qt::Key key;
    int answerAfter;
    bool kept;
};

// A screen reader that answers each key as the row says, after the key has
// been offered to it.
struct ScreenReader
{
    // There must be one answer for every key that will be offered, in the order of the offers.
    explicit ScreenReader(const QList<TypedKey> &answers)
        : answers(answers)
    {
    }

    QList<TypedKey> answers;
    QList<int> offered;
    // The context of the answer timers. An answer still pending when the reader is destroyed is
    // dropped with it, as can happen to one due after 300 ms when the queue waits only 100.
    QObject answering;

    KeyQueue::Offer offer()
    {
        // The function keeps a pointer to this reader, so the reader has to outlive the queue it
        // is given to.
        return [this](const QKeyEvent &key, KeyQueue::Answer answer) {
            // The number of keys offered so far picks the answer, so this must be read before the
            // key is appended. The timer's function copies what it needs, as the list of answers
            // may grow in the meantime.
            const TypedKey &typed = answers.at(offered.size());
            QCOMPARE(key.key(), int(typed.key));
            offered << key.key();
            QTimer::singleShot(typed.answerAfter, Qt::PreciseTimer, &answering,
                               [answer, kept = typed.kept] { answer(kept); });
        };
    }
};

// The window's side: the keys that reach it.
class KeyReceiver : public QObject
{
public:
    QList<int> pressed;
    // Stays true once any key arrived marked as coming from the window system; the test expects
    // keys passed on by the queue not to be marked so.
    bool spontaneous = false;

protected:
    bool event(QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress)
            return QObject::event(event);
        pressed << static_cast<QKeyEvent *>(event)->key();
        spontaneous = spontaneous || event->spontaneous();
        return true;
    }
};

// As long as the program waits for an answer.
constexpr std::chrono::milliseconds Wait{100};

} // namespace

// Lets a list of typed keys be a data column. The macro has to stand at global scope, which is why
// the unnamed namespace is closed before it.
Q_DECLARE_METATYPE(TypedKey)

void tst_Toolkit::keysOfferedInTurn_data()
{
    QTest::addColumn<QList<TypedKey>>("typed");
    QTest::addColumn<bool>("windowClosed");
    QTest::addColumn<QList<int>>("reaching");

    QTest::newRow("answer later than the wait: the key goes to the window")
        << QList<TypedKey>{{Qt::Key_Space, 300, true}} << false << QList<int>{Qt::Key_Space};
    // F1 is given up at 100 ms and Space is offered then. The answer to F1 comes at 150 ms, while
    // Space is waiting until 180, and must not be taken as the answer to Space.
    QTest::newRow("a late answer to a kept key decides nothing after it")
        << QList<TypedKey>{{Qt::Key_F1, 150, true}, {Qt::Key_Space, 80, false}} << false
        << QList<int>{Qt::Key_F1, Qt::Key_Space};
    QTest::newRow("a kept key stays with the screen reader")
        << QList<TypedKey>{{Qt::Key_F1, 10, true}, {Qt::Key_Space, 10, false}} << false
        << QList<int>{Qt::Key_Space};
    // The second key would be answered at once, but it is offered only after the first has been
    // settled at 60 ms, so the order typed is the order received.
    QTest::newRow("keys keep their order, however soon each is answered")
        << QList<TypedKey>{{Qt::Key_A, 60, false}, {Qt::Key_B, 0, false}, {Qt::Key_C, 30, false}} << false
        << QList<int>{Qt::Key_A, Qt::Key_B, Qt::Key_C};
    QTest::newRow("a key typed while one is offered waits for its answer")
        << QList<TypedKey>{{Qt::Key_Tab, 50, false}, {Qt::Key_Space, 0, true}, {Qt::Key_Space, 0, false}}
        << false << QList<int>{Qt::Key_Tab, Qt::Key_Space};
    QTest::newRow("the window closed while keys wait")
        << QList<TypedKey>{{Qt::Key_Space, 30, false}, {Qt::Key_Tab, 30, false}} << true << QList<int>{};
}

void tst_Toolkit::keysOfferedInTurn()
{
    QFETCH(QList<TypedKey>, typed);
    QFETCH(bool, windowClosed);
    QFETCH(QList<int>, reaching);

    ScreenReader reader(typed);
    // Declared after the reader, so it is destroyed first and never holds an offer function whose
    // reader is gone.
    KeyQueue queue(reader.offer(), Wait);
    auto window = std::make_unique<KeyReceiver>();
    for (const TypedKey &key : typed) {
        queue.hold(window.get(), QKeyEvent(QEvent::KeyPress, key.key, Qt::NoModifier));
        // No events are handled inside this loop, so only the first key can have been offered, at
        // once and from within hold; the others wait their turn.
        QCOMPARE(reader.offered.size(), 1);
    }
    if (windowClosed)
        window.reset();

    QList<int> all;
    for (const TypedKey &key : typed)
        all << key.key;
    // Keys are offered to the reader even when their window has been closed, so the full list is
    // expected in every row.
    QTRY_COMPARE(reader.offered, all);
    QTRY_VERIFY(!queue.holding());
    // Delivers key events that may still be posted to the window, so that the comparison below
    // sees all that reach it.
    QCoreApplication::sendPostedEvents();
    if (window) {
        QCOMPARE(window->pressed, reaching);
        QVERIFY(!window->spontaneous);
        return;
    }

    // The keys of the closed window are gone, and the next window's come.
    KeyReceiver next;
    // All earlier answers have been used by now, so the one appended here is the one the next
    // offer picks.
    reader.answers << TypedKey{Qt::Key_Return, 0, false};
    queue.hold(&next, QKeyEvent(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier));
    // The queue has to go on working after dropping keys: one left stuck on the closed window
    // would keep this key from ever arriving.
    QTRY_COMPARE(next.pressed, QList<int>{Qt::Key_Return});
}
#endif

LESSON_TEST_MAIN(tst_Toolkit)
#include "tst_toolkit.moc"
