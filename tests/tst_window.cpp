/*
 * Checks how the TForm1 window looks: how its parts stand to each other, their captions, fonts and
 * colours, and single pixels of grabbed pictures. Tables name a control through a Part, which
 * looks it up in the form only when the row runs, because useDistinctPalette() can open the window
 * anew in the middle of a test. Geometry is compared in window coordinates, which inWindow() and
 * clientInWindow() produce, while the button and centring tests count device pixels of a grab. The
 * application's palette is shared state: initTestCase() saves it and cleanup() puts it back, so a
 * row that changes it must not rely on anything read before the change.
 */
#include "Unit1_p.h"
#include "grabs.h"
#include "lesson.h"
#include "stepperfixture.h"
#include "toolkit/tbitbtn.h"
#include "toolkit/tlabel.h"
#include "toolkit/tmemo.h"
#include "toolkit/tpagecontrol.h"
#include "toolkit/tpanel.h"
#include "toolkit/ttabsheet.h"
#include "toolkit/textmetrics.h"
#include "toolkit/ttimer.h"
#include "toolkit/ttimer_p.h"
#include "testmain.h"

#include <QApplication>
#include <QPainter>
#include <QClipboard>
#include <QFontInfo>
#include <QScrollBar>
#include <QTabBar>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>


namespace {

// A part of the window, named by its member of TForm1 (or the tab bar, or the
// window itself), found in whichever window a row is run on.
struct Part
{
    // A plain function pointer, so only functions and lambdas without captures fit. The null
    // default lets a Part be default-constructed; of must not be called on such a Part.
    QWidget *(*of)(const TForm1 &form) = nullptr;
};

// One constant for each member pointer: part<&TForm1::z_i> holds a function returning form.z_i.
// The member is a template argument because a lambda that captured it would not convert to the
// function pointer in Part. The spelled-out return type is needed as well: without it the lambda
// would return the member's own type and the conversion would fail.
template <auto member>
constexpr Part part{[](const TForm1 &form) -> QWidget * { return form.*member; }};
// The form is itself the widget here. Reached through a const reference it would be a const
// widget, while Part hands out a mutable one; the members need no such cast, since constness of
// the form does not extend to what its pointers point at.
constexpr Part theWindow{[](const TForm1 &form) -> QWidget * { return const_cast<TForm1 *>(&form); }};
// The tab bar is no member of TForm1, so it cannot go through part<> and is asked of the page
// control instead.
constexpr Part theTabs{[](const TForm1 &form) -> QWidget * { return TabBarOf(*form.PageControl1); }};

// How one part of the window stands to another, as the learner sees them.
enum class Relation {
    // To its container: within the container's client area.
    Fills, TopOf, BottomOf, LeftSideOf, RightSideOf, SpansTheHeightOf, AtTheLeftEdgeOf, Inside, FramedEvenlyIn,
    // To another part.
    SamePlaceAs, Above, Beside, ApartFrom, SameSizeAs, LeftOf, Below, Over, PlacedLike,
};

// Relies on the order of the enumerators: those up to FramedEvenlyIn count as relations to a
// container, so Inside gives true and SamePlaceAs false. A new relation has to be added in the
// right group, or arrangement() applies or omits the parent check wrongly.
constexpr bool isToContainer(Relation relation)
{
    return relation <= Relation::FramedEvenlyIn;
}

// The measures of a part that no relation fixes.
enum class Measure { Width, Height, RightInset, BottomInset };

// Every colour role its own colour, so that a colour shown tells its role.
QPalette distinctPalette()
{
    QPalette palette;
    // No colour may appear twice here, or a pixel in it would no longer tell which role painted
    // it. A role left out of the table keeps the colour of a default-made QPalette.
    const QList<QPair<QPalette::ColorRole, QColor>> roles = {
        {QPalette::Window, QColor(200, 210, 220)},     {QPalette::WindowText, QColor(10, 20, 30)},
        {QPalette::Base, QColor(250, 240, 230)},       {QPalette::Text, QColor(30, 20, 10)},
        {QPalette::Button, QColor(190, 200, 180)},     {QPalette::ButtonText, QColor(20, 30, 10)},
        {QPalette::Light, QColor(245, 250, 240)},      {QPalette::Midlight, QColor(220, 225, 215)},
        {QPalette::Dark, QColor(100, 110, 90)},        {QPalette::Mid, QColor(150, 160, 140)},
        {QPalette::Shadow, QColor(40, 50, 30)},        {QPalette::ToolTipBase, QColor(230, 250, 200)},
        {QPalette::ToolTipText, QColor(60, 0, 60)},    {QPalette::AlternateBase, QColor(180, 170, 160)},
        {QPalette::Highlight, QColor(40, 80, 160)},    {QPalette::HighlightedText, QColor(255, 250, 250)},
        {QPalette::BrightText, QColor(255, 0, 128)},   {QPalette::PlaceholderText, QColor(128, 128, 64)},
        {QPalette::Link, QColor(0, 0, 200)},           {QPalette::LinkVisited, QColor(128, 0, 200)},
    };
    // Without a colour group, setColor() sets the role for active, inactive and disabled alike, so
    // disabled controls show these colours too.
    for (const auto &[role, colour] : roles)
        palette.setColor(role, colour);
    return palette;
}

// The leftmost device pixel column of a caption's ink: where a text drawn
// at x = 0 first marks a pixel, at the given density.
int leftBearing(const QFont &font, const QString &text, qreal ratio)
{
    // The picture is 200 by 60 logical pixels, enlarged by the density: at ratio 2 it has 400 by
    // 120 device pixels. The text's baseline is at y = 40, leaving room above it and below it.
    QImage image(QSize(200, 60) * ratio, QImage::Format_RGB32);
    // Set before painting starts, so that the painter takes its coordinates as logical ones and
    // scales the text; the scan below then counts device pixels.
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(QPoint(0, 40), text);
    painter.end();
    // Columns are the outer loop, so the first pixel that is not white lies in the leftmost inked
    // column. Ink reaching left of x = 0 falls outside the picture, so a negative bearing reads as
    // 0.
    for (int x = 0; x < image.width(); ++x)
        for (int y = 0; y < image.height(); ++y)
            if (image.pixel(x, y) != qRgb(255, 255, 255))
                return x;
    // Nothing was drawn, as with an empty text. The caller adds the result without a check, so it
    // must pass a caption that leaves ink.
    return -1;
}

} // namespace

// Lets these types be columns of a test table and be fetched again with QFETCH. The macro
// specialises a template of Qt's, so it has to stand at global scope, outside the unnamed
// namespace that holds the types.
Q_DECLARE_METATYPE(Part)
Q_DECLARE_METATYPE(Relation)
Q_DECLARE_METATYPE(Measure)

class tst_Window : public WindowTest
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void arrangement_data();
    void arrangement();
    void namesStandAlikeOverTheirCells();
    void freeMeasures_data();
    void freeMeasures();
    void placesTheOtherTestsUse_data();
    void placesTheOtherTestsUse();
    void captions_data();
    void captions();
    void nothingCutOffOrOverlapping();
    void fonts_data();
    void fonts();
    void backgrounds_data();
    void backgrounds();
    void startState();
    void textsAreReadOnlyAndCopyable_data();
    void textsAreReadOnlyAndCopyable();
    void scrollBarsAndWrapping_data();
    void scrollBarsAndWrapping();
    void rendering();
    void edgesReachTheBorder_data();
    void edgesReachTheBorder();
    void systemColours_data();
    void systemColours();
    void taskLineIsCentred();
    void embossedCaptions_data();
    void embossedCaptions();
    void buttonFaces_data();
    void buttonFaces();

private:
    void useDistinctPalette(bool atRunTime);
    QRect inWindow(const QWidget *widget) const;
    QRect clientInWindow(const QWidget *container) const;
    static QString captionOf(const QWidget *widget);

    // The application's palette as it was before the first test, which cleanup() returns to.
    QPalette startPalette;
};

void tst_Window::initTestCase()
{
    // Taken once, before any row can have set the distinct palette.
    startPalette = QApplication::palette();
}

// Qt Test calls this after each row, failed ones included, so a test that returns early with the
// distinct palette set does not pass it on to the next row.
void tst_Window::cleanup()
{
    WindowTest::cleanup();
    QApplication::setPalette(startPalette);
}

// Tries the toolkit's classes in turn, as they have no common way to ask for a caption. Any other
// widget, and a null pointer too, gives an empty string, so a caller expecting an empty caption
// must first make sure that the widget exists.
QString tst_Window::captionOf(const QWidget *widget)
{
    if (auto *label = qobject_cast<const TLabel *>(widget))
        return label->caption();
    if (auto *panel = qobject_cast<const TPanel *>(widget))
        return panel->caption();
    if (auto *button = qobject_cast<const TBitBtn *>(widget))
        return button->text();
    if (auto *page = qobject_cast<const TTabSheet *>(widget))
        return page->caption();
    return {};
}

// The widget must be the form itself or lie somewhere inside it, as mapTo() requires; the form
// maps to (0, 0). The result is in logical pixels, which differ from the pixels of a grabbed
// picture on a dense screen.
QRect tst_Window::inWindow(const QWidget *widget) const
{
    return QRect(widget->mapTo(form, QPoint(0, 0)), widget->size());
}

// What a container leaves its children: inside a panel's edges and bevels.
QRect tst_Window::clientInWindow(const QWidget *container) const
{
    // A panel's edges are read from the margins of its layout, so a TPanel given here must have a
    // layout. Margins of 1 on all sides would turn a panel of 100 by 50 into an area of 98 by 48
    // at (1, 1). Other widgets count with their whole rectangle.
    const QRect client = qobject_cast<const TPanel *>(container)
                             ? container->rect().marginsRemoved(container->layout()->contentsMargins())
                             : container->rect();
    return client.translated(container->mapTo(form, QPoint(0, 0)));
}

void tst_Window::arrangement_data()
{
    QTest::addColumn<Part>("first");
    QTest::addColumn<Relation>("relation");
    QTest::addColumn<Part>("second");

    // A row reads as a sentence, first, relation, second, and the order matters: Panel7, Above,
    // Panel8 says that Panel7 is the upper one. For the container relations the second part is the
    // container.
    auto row = [](const char *name, Part first, Relation relation, Part second) {
        QTest::newRow(name) << first << relation << second;
    };
    // The tabs over a page area framed evenly; each page fills it.
    row("page control fills the window", part<&TForm1::PageControl1>, Relation::Fills, theWindow);
    row("demonstration page below the tabs", part<&TForm1::Демонстрация>, Relation::Below, theTabs);
    row("demonstration page framed evenly", part<&TForm1::Демонстрация>, Relation::FramedEvenlyIn, part<&TForm1::PageControl1>);
    row("copy page framed evenly", part<&TForm1::TabSheet2>, Relation::FramedEvenlyIn, part<&TForm1::PageControl1>);
    row("copy page where the demonstration page is", part<&TForm1::TabSheet2>, Relation::SamePlaceAs, part<&TForm1::Демонстрация>);
    row("copy text fills its page", part<&TForm1::Memo1>, Relation::Fills, part<&TForm1::TabSheet2>);
    // The demonstration page: the task above, the buttons below, between
    // them the code frame on the left and the memory area beside it.
    row("task bar along the page's top", part<&TForm1::Panel7>, Relation::TopOf, part<&TForm1::Демонстрация>);
    row("task line fills its bar", part<&TForm1::Label4>, Relation::Fills, part<&TForm1::Panel7>);
    row("button bar along the page's bottom", part<&TForm1::Panel6>, Relation::BottomOf, part<&TForm1::Демонстрация>);
    row("code frame under the task bar", part<&TForm1::Panel7>, Relation::Above, part<&TForm1::Panel8>);
    row("code frame over the button bar", part<&TForm1::Panel8>, Relation::Above, part<&TForm1::Panel6>);
    row("code frame on the page's left", part<&TForm1::Panel8>, Relation::LeftSideOf, part<&TForm1::Демонстрация>);
    row("memory area beside the code frame", part<&TForm1::Panel8>, Relation::Beside, part<&TForm1::Panel2>);
    row("memory area on the page's right", part<&TForm1::Panel2>, Relation::RightSideOf, part<&TForm1::Демонстрация>);
    // The code frame: line numbers, a gap, the code.
    row("numbers on the frame's left", part<&TForm1::NPanel>, Relation::LeftSideOf, part<&TForm1::Panel8>);
    row("numbers the frame's height", part<&TForm1::NPanel>, Relation::SpansTheHeightOf, part<&TForm1::Panel8>);
    row("gap beside the numbers", part<&TForm1::NPanel>, Relation::Beside, part<&TForm1::Panel1>);
    row("gap the frame's height", part<&TForm1::Panel1>, Relation::SpansTheHeightOf, part<&TForm1::Panel8>);
    row("code beside the gap", part<&TForm1::Panel1>, Relation::Beside, part<&TForm1::CodePanel>);
    row("code on the frame's right", part<&TForm1::CodePanel>, Relation::RightSideOf, part<&TForm1::Panel8>);
    // The buttons: Start, Next and Stop side by side from the bar's left
    // edge, Auto and Pause apart from them, all the bar's inner height;
    // the lesson's credit right of them.
    row("Start at the bar's left edge", part<&TForm1::bbStart>, Relation::AtTheLeftEdgeOf, part<&TForm1::Panel6>);
    // In the order of Lesson::captions, since the loop takes the button and the name of its row by
    // the same index. Another order would name the rows after the wrong buttons.
    const Part buttons[] = {part<&TForm1::bbStart>, part<&TForm1::bbNext>, part<&TForm1::bbStop>, part<&TForm1::bbAuto>, part<&TForm1::bbPauseAuto>};
    for (size_t k = 0; k < std::size(buttons); ++k)
        QTest::newRow(qPrintable(Lesson::captions.at(k) + QLatin1String(" the bar's inner height")))
            << buttons[k] << Relation::SpansTheHeightOf << part<&TForm1::Panel6>;
    row("Next beside Start", part<&TForm1::bbStart>, Relation::Beside, part<&TForm1::bbNext>);
    row("Stop beside Next", part<&TForm1::bbNext>, Relation::Beside, part<&TForm1::bbStop>);
    row("Auto apart from Stop", part<&TForm1::bbStop>, Relation::ApartFrom, part<&TForm1::bbAuto>);
    row("Pause beside Auto", part<&TForm1::bbAuto>, Relation::Beside, part<&TForm1::bbPauseAuto>);
    row("Stop as large as Next", part<&TForm1::bbStop>, Relation::SameSizeAs, part<&TForm1::bbNext>);
    row("Auto as large as Start", part<&TForm1::bbAuto>, Relation::SameSizeAs, part<&TForm1::bbStart>);
    row("Pause as large as Start", part<&TForm1::bbPauseAuto>, Relation::SameSizeAs, part<&TForm1::bbStart>);
    row("credit line in the bar", part<&TForm1::Label9>, Relation::Inside, part<&TForm1::Panel6>);
    row("credit line right of the buttons", part<&TForm1::bbPauseAuto>, Relation::LeftOf, part<&TForm1::Label9>);
    // The memory area: its caption, the cells' names over the cells side by
    // side, and the screen along the bottom under its own caption.
    row("memory caption in the memory area", part<&TForm1::Label3>, Relation::Inside, part<&TForm1::Panel2>);
    row("memory caption placed as the screen's", part<&TForm1::Label3>, Relation::PlacedLike, part<&TForm1::Label8>);
    row("I label in the memory area", part<&TForm1::Label1>, Relation::Inside, part<&TForm1::Panel2>);
    row("A label in the memory area", part<&TForm1::Label2>, Relation::Inside, part<&TForm1::Panel2>);
    row("names below the memory caption", part<&TForm1::Label1>, Relation::Below, part<&TForm1::Label3>);
    row("I label over cell i", part<&TForm1::Label1>, Relation::Over, part<&TForm1::z_i>);
    row("A label over cell a", part<&TForm1::Label2>, Relation::Over, part<&TForm1::z_a>);
    row("cell i in the memory area", part<&TForm1::z_i>, Relation::Inside, part<&TForm1::Panel2>);
    row("cell a in the memory area", part<&TForm1::z_a>, Relation::Inside, part<&TForm1::Panel2>);
    row("cells side by side", part<&TForm1::z_i>, Relation::ApartFrom, part<&TForm1::z_a>);
    row("cells alike", part<&TForm1::z_a>, Relation::SameSizeAs, part<&TForm1::z_i>);
    row("screen area along the memory area's bottom", part<&TForm1::Panel5>, Relation::BottomOf, part<&TForm1::Panel2>);
    row("screen area below the cells", part<&TForm1::Panel5>, Relation::Below, part<&TForm1::z_i>);
    row("screen caption in the screen area", part<&TForm1::Label8>, Relation::Inside, part<&TForm1::Panel5>);
    row("screen along the screen area's bottom", part<&TForm1::mOut>, Relation::BottomOf, part<&TForm1::Panel5>);
    row("screen below its caption", part<&TForm1::mOut>, Relation::Below, part<&TForm1::Label8>);
}

void tst_Window::arrangement()
{
    QFETCH(Part, first);
    QFETCH(Relation, relation);
    QFETCH(Part, second);

    // The copy page is laid out when it is first shown.
    f->showPage(form->TabSheet2);
    // Ends on the demonstration page because Relation::Over measures ink in a picture of the
    // window, where its labels have to be showing. The copy page keeps the geometry it got while
    // it was shown.
    f->showPage(form->Демонстрация);

    const QWidget *a = first.of(*form);
    const QWidget *b = second.of(*form);
    QVERIFY(a && b);
    const QRect r = inWindow(a);
    const QRect s = inWindow(b);
    // For a container this is the area its children may use. Relation::Over uses it too, as the
    // inside of the cell.
    const QRect client = clientInWindow(b);
    if (isToContainer(relation)) {
        // Relations to a container hold for a child of it, inside its client area.
        QCOMPARE(a->parentWidget(), b);
        // The buttons reach over the bar's bevel at the sides.
        if (!a->inherits("TBitBtn"))
            QVERIFY2(client.contains(r), qPrintable(QStringLiteral("%1 outside %2").arg(a->objectName(), b->objectName())));
    }

    // QRect's right() and bottom() are the last column and row inside the rectangle, not the first
    // ones outside. Edges that coincide are therefore compared directly, while neighbours that
    // touch differ by 1.
    switch (relation) {
    case Relation::Fills:
        QCOMPARE(r, client);
        break;
    // Three edges are fixed and the bottom one is left open, so the height of the bar is its own
    // affair. BottomOf does the same with the top left open.
    case Relation::TopOf:
        QCOMPARE(r.top(), client.top());
        QCOMPARE(r.left(), client.left());
        QCOMPARE(r.right(), client.right());
        break;
    case Relation::BottomOf:
        QCOMPARE(r.bottom(), client.bottom());
        QCOMPARE(r.left(), client.left());
        QCOMPARE(r.right(), client.right());
        break;
    // Only one edge is checked here and in RightSideOf. The vertical extent is left to other rows,
    // such as those with SpansTheHeightOf, Above or Beside.
    case Relation::LeftSideOf:
        QCOMPARE(r.left(), client.left());
        break;
    case Relation::RightSideOf:
        QCOMPARE(r.right(), client.right());
        break;
    case Relation::SpansTheHeightOf:
        QCOMPARE(r.top(), client.top());
        QCOMPARE(r.bottom(), client.bottom());
        break;
    case Relation::AtTheLeftEdgeOf:
        // Compared with the outer edge of the bar and not with its client area, because a button
        // covers the bevel at the side.
        QCOMPARE(r.left(), s.left());
        break;
    case Relation::Inside:
        // Checked above.
        break;
    case Relation::FramedEvenlyIn: {
        QVERIFY(s.contains(r));
        // The gap on the left sets the measure for the right and the bottom, and it must be more
        // than 0, so a page without any frame fails. The top is not compared, as the tabs take up
        // room there; the row that places the demonstration page below the tabs covers it.
        const int left = r.left() - s.left();
        QVERIFY(left > 0);
        QCOMPARE(s.right() - r.right(), left);
        QCOMPARE(s.bottom() - r.bottom(), left);
        break;
    }
    case Relation::SamePlaceAs:
        QCOMPARE(r, s);
        break;
    case Relation::Above:
        // Directly above, from the same left edge.
        QCOMPARE(r.bottom() + 1, s.top());
        QCOMPARE(r.left(), s.left());
        break;
    case Relation::Beside:
        // Directly left of it, as high and at the same height.
        QCOMPARE(r.right() + 1, s.left());
        QCOMPARE(r.top(), s.top());
        QCOMPARE(r.height(), s.height());
        break;
    case Relation::ApartFrom:
        // Left of it with a gap, as high and at the same height.
        QVERIFY2(r.right() + 1 < s.left(), qPrintable(QStringLiteral("%1 reaches %2").arg(r.right()).arg(s.left())));
        // The check before this one asks for at least one free column: if the left part ends at
        // 99, the right one may start at 101 but not at 100, which would be Beside.
        QCOMPARE(r.top(), s.top());
        QCOMPARE(r.height(), s.height());
        break;
    case Relation::SameSizeAs:
        QCOMPARE(r.size(), s.size());
        break;
    // Weaker than ApartFrom: the parts may touch, and nothing is said about their heights or
    // vertical places, so a small label can stand right of a tall button.
    case Relation::LeftOf:
        QVERIFY2(r.right() < s.left(), qPrintable(QStringLiteral("%1 reaches %2").arg(r.right()).arg(s.left())));
        break;
    case Relation::Below:
        QVERIFY2(r.top() > s.bottom(), qPrintable(QStringLiteral("%1 reaches %2").arg(r.top()).arg(s.bottom())));
        break;
    case Relation::Over: {
        // Above it with a gap, the name's ink beginning where the cell's
        // inside begins (to a pixel: the faces' own bearings differ).
        QVERIFY2(r.bottom() + 1 < s.top(), qPrintable(QStringLiteral("%1 reaches %2").arg(r.bottom()).arg(s.top())));
        const QRect ink = InkExtent(form->grab().toImage(), r);
        // A null rectangle means that no ink was found. Its left() is 0, so without this check the
        // next line would report ink at the window's edge rather than a missing text.
        QVERIFY(!ink.isNull());
        QVERIFY2(qAbs(ink.left() - client.left()) <= 1,
                 qPrintable(QStringLiteral("ink at %1, the cell's inside at %2").arg(ink.left()).arg(client.left())));
        break;
    }
    case Relation::PlacedLike: {
        // Inset in its container's client area as the other one is in its own.
        const QRect mine = clientInWindow(a->parentWidget());
        const QRect theirs = clientInWindow(b->parentWidget());
        // The left and top insets are compared here, the right inset and the bottom edge's
        // distance from the container's top on the next line. The container's own bottom is left
        // out, as the two areas may differ in height. In a client area from (0, 0) with last
        // column 99, a label from (5, 3) to (94, 20) gives (5, 3) and (-5, 20), however high the
        // area is.
        QCOMPARE(r.topLeft() - mine.topLeft(), s.topLeft() - theirs.topLeft());
        QCOMPARE(r.bottomRight() - mine.topRight(), s.bottomRight() - theirs.topRight());
        break;
    }
    }
}

void tst_Window::namesStandAlikeOverTheirCells()
{
    // Each name stands to its cell as the other does.
    auto offset = [this](const QWidget *name, const QWidget *cell) {
        return inWindow(name).topLeft() - inWindow(cell).topLeft();
    };
    QCOMPARE(offset(form->Label2, form->z_a), offset(form->Label1, form->z_i));
}

void tst_Window::placesTheOtherTestsUse_data()
{
    QTest::addColumn<Part>("part");
    QTest::addColumn<QRect>("place");

    // The tests that drive the window from outside, by its pixels, find its
    // parts where the lesson data puts them.
    QTest::newRow("cell of i") << part<&TForm1::z_i> << Lesson::place("i");
    QTest::newRow("cell of a") << part<&TForm1::z_a> << Lesson::place("a");
    QTest::newRow("screen") << part<&TForm1::mOut> << Lesson::place("screen");
    QTest::newRow("Start") << part<&TForm1::bbStart> << Lesson::place("Start");
    QTest::newRow("Next") << part<&TForm1::bbNext> << Lesson::place("Next");
    QTest::newRow("Stop") << part<&TForm1::bbStop> << Lesson::place("Stop");
    QTest::newRow("Auto") << part<&TForm1::bbAuto> << Lesson::place("Auto");
    QTest::newRow("Pause") << part<&TForm1::bbPauseAuto> << Lesson::place("Pause");
}

void tst_Window::placesTheOtherTestsUse()
{
    QFETCH(Part, part);
    QFETCH(QRect, place);

    // Exact to the pixel and in window coordinates. Whoever moves one of these controls has to
    // change its place in the lesson data along with it.
    QCOMPARE(inWindow(part.of(*form)), place);
}

void tst_Window::freeMeasures_data()
{
    QTest::addColumn<Part>("part");
    QTest::addColumn<Measure>("measure");
    QTest::addColumn<int>("pixels");

    // What the relations leave to the design: the code frame's columns, the
    // screen area's height, and where the credit line's box ends.
    QTest::newRow("number column 30 px wide") << part<&TForm1::NPanel> << Measure::Width << 30;
    QTest::newRow("15 px between the numbers and the code") << part<&TForm1::Panel1> << Measure::Width << 15;
    QTest::newRow("screen area 266 px high") << part<&TForm1::Panel5> << Measure::Height << 266;
    QTest::newRow("credit line 2 px in from the bar's right") << part<&TForm1::Label9> << Measure::RightInset << 2;
    QTest::newRow("credit line 3 px up from the bar's bottom") << part<&TForm1::Label9> << Measure::BottomInset << 3;
}

void tst_Window::freeMeasures()
{
    QFETCH(Part, part);
    QFETCH(Measure, measure);
    QFETCH(int, pixels);

    const QWidget *widget = part.of(*form);
    QVERIFY(widget);
    const QRect r = inWindow(widget);
    // Used by the two insets only, but worked out for each row, so a part in this table needs a
    // parent widget, and a parent that is a panel needs a layout.
    const QRect client = clientInWindow(widget->parentWidget());
    switch (measure) {
    case Measure::Width:
        QCOMPARE(r.width(), pixels);
        break;
    case Measure::Height:
        QCOMPARE(r.height(), pixels);
        break;
    case Measure::RightInset:
        // Both values are last columns inside their rectangles, so the difference is the number of
        // free columns between them: a client area ending at 843 and a label ending at 841 give 2,
        // and a label flush with the edge gives 0.
        QCOMPARE(client.right() - r.right(), pixels);
        break;
    case Measure::BottomInset:
        QCOMPARE(client.bottom() - r.bottom(), pixels);
        break;
    }
}

void tst_Window::captions_data()
{
    QTest::addColumn<Part>("part");
    QTest::addColumn<QString>("caption");

    QTest::newRow("demonstration tab") << part<&TForm1::Демонстрация> << QStringLiteral("Демонстрация");
    QTest::newRow("copy tab") << part<&TForm1::TabSheet2> << Lesson::copyTab;
    QTest::newRow("task line") << part<&TForm1::Label4> << Lesson::task;
    QTest::newRow("credit line") << part<&TForm1::Label9> << Lesson::credit;
    // In the order of Lesson::captions again, and here the index also picks the expected text, so
    // a wrong order fails the rows.
    const Part buttons[] = {part<&TForm1::bbStart>, part<&TForm1::bbNext>, part<&TForm1::bbStop>, part<&TForm1::bbAuto>, part<&TForm1::bbPauseAuto>};
    for (size_t k = 0; k < std::size(buttons); ++k)
        QTest::newRow(qPrintable(QStringLiteral("button %1").arg(Lesson::captions.at(k))))
            << buttons[k] << Lesson::captions.at(k);
    QTest::newRow("memory caption") << part<&TForm1::Label3> << QStringLiteral("Память:");
    QTest::newRow("I label") << part<&TForm1::Label1> << QStringLiteral("I:");
    QTest::newRow("A label") << part<&TForm1::Label2> << QStringLiteral("A:");
    QTest::newRow("cell i") << part<&TForm1::z_i> << Lesson::noValue;
    QTest::newRow("cell a") << part<&TForm1::z_a> << Lesson::noValue;
    QTest::newRow("screen caption") << part<&TForm1::Label8> << QStringLiteral("Экран:");
    // Containers show no caption of their own.
    const std::pair<const char *, Part> containers[] = {
        {"task bar", part<&TForm1::Panel7>},         {"button bar", part<&TForm1::Panel6>},
        {"code frame", part<&TForm1::Panel8>},       {"number column", part<&TForm1::NPanel>},
        {"gap", part<&TForm1::Panel1>},              {"code column", part<&TForm1::CodePanel>},
        {"memory area", part<&TForm1::Panel2>},      {"screen area", part<&TForm1::Panel5>},
    };
    // A null QString compares equal to an empty one, so it does not matter which of the two a
    // panel returns.
    for (const auto &[row, container] : containers)
        QTest::newRow(row) << container << QString();
}

void tst_Window::captions()
{
    QFETCH(Part, part);
    QFETCH(QString, caption);

    const QWidget *widget = part.of(*form);
    // Needed for the container rows: captionOf() answers a null pointer with an empty string,
    // which is just what they expect.
    QVERIFY(widget);
    QCOMPARE(captionOf(widget), caption);
}

void tst_Window::nothingCutOffOrOverlapping()
{
    // The window's own controls (the toolkit's, not the parts Qt builds them
    // of) on each page as it shows: each wholly inside its container, and
    // none over another.
    auto named = [](const QWidget *widget) {
        // Fault messages use the object name, or the caption in quotes for a control that has no
        // name.
        return widget->objectName().isEmpty() ? QStringLiteral("\"%1\"").arg(captionOf(widget)) : widget->objectName();
    };
    QStringList faults;
    int seen = 0;
    // Only the controls of the page on show are visible, so each page is brought up in turn. The
    // demonstration page comes last, which leaves the window on the page it starts with.
    for (TTabSheet *page : {form->TabSheet2, form->Демонстрация}) {
        f->showPage(page);
        QList<const QWidget *> controls;
        // Qt's own classes begin with Q and the toolkit's with T, so the class name tells them
        // apart. The inner widgets Qt makes, such as viewports and scroll bars, are passed over,
        // as is whatever belongs to the hidden page.
        for (const QWidget *widget : form->findChildren<QWidget *>())
            if (widget->isVisibleTo(form) && QByteArray(widget->metaObject()->className()).startsWith('T'))
                controls.append(widget);
        seen += controls.size();
        for (const QWidget *control : std::as_const(controls)) {
            // The parent's whole rectangle is the limit here, not its client area, because the
            // buttons may cover the bevel of their bar.
            if (!inWindow(control->parentWidget()).contains(inWindow(control)))
                faults.append(named(control) + QLatin1String(" leaves ") + named(control->parentWidget()));
            // Comparing the pointers takes each pair once and keeps a control from being compared
            // with itself. Only siblings are compared: geometry() is relative to the parent, and a
            // child naturally lies over its container.
            for (const QWidget *other : std::as_const(controls))
                if (control < other && other->parentWidget() == control->parentWidget()
                    && control->geometry().intersects(other->geometry()))
                    faults.append(named(control) + QLatin1String(" over ") + named(other));
        }
    }
    // Guards against passing on an empty list, for example if the filter on class names matched
    // nothing. The count is summed over both pages, so a control seen on both, such as the page
    // control, counts twice.
    QVERIFY(seen > 40);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1String("; "))));
}

void tst_Window::fonts_data()
{
    QTest::addColumn<Part>("part");
    QTest::addColumn<QString>("family");
    QTest::addColumn<int>("pixelSize");
    QTest::addColumn<bool>("bold");

    const QString tahoma = QStringLiteral("Tahoma");
    // The window's own font, checked apart from the controls' fonts.
    QTest::newRow("window") << theWindow << tahoma << 11 << false;
    QTest::newRow("task line") << part<&TForm1::Label4> << tahoma << 11 << false;
    QTest::newRow("credit line") << part<&TForm1::Label9> << tahoma << 11 << false;
    QTest::newRow("button") << part<&TForm1::bbStart> << tahoma << 11 << false;
    QTest::newRow("memory caption") << part<&TForm1::Label3> << tahoma << 19 << false;
    QTest::newRow("screen caption") << part<&TForm1::Label8> << tahoma << 19 << false;
    QTest::newRow("I label") << part<&TForm1::Label1> << tahoma << 24 << true;
    QTest::newRow("A label") << part<&TForm1::Label2> << tahoma << 24 << true;
    QTest::newRow("cell i") << part<&TForm1::z_i> << tahoma << 40 << true;
    QTest::newRow("cell a") << part<&TForm1::z_a> << tahoma << 40 << true;
    QTest::newRow("screen") << part<&TForm1::mOut> << QStringLiteral("Courier New") << 27 << true;
    QTest::newRow("copy text") << part<&TForm1::Memo1> << tahoma << 24 << false;
}

void tst_Window::fonts()
{
    QFETCH(Part, part);
    QFETCH(QString, family);
    QFETCH(int, pixelSize);
    QFETCH(bool, bold);

    // The face the text is drawn in, as the font database resolves it on a
    // machine set up by the build: the family itself, not a fallback.
    const QFontInfo shown(part.of(*form)->font());
    if (family == QLatin1String("Courier New"))
        QVERIFY2(shown.fixedPitch(), qPrintable(shown.family()));
    else
        QCOMPARE(shown.family(), family);
    QCOMPARE(shown.pixelSize(), pixelSize);
    QCOMPARE(shown.bold(), bold);
}

void tst_Window::backgrounds_data()
{
    QTest::addColumn<Part>("part");
    QTest::addColumn<TColor>("color");
    // Relative to the panel, not to the window. The point has to lie on bare background, clear of
    // edges and texts, since a single pixel is compared.
    QTest::addColumn<QPoint>("inside");

    QTest::newRow("number column") << part<&TForm1::NPanel> << clWhite << QPoint(15, 400);
    QTest::newRow("gap") << part<&TForm1::Panel1> << clWhite << QPoint(7, 100);
    QTest::newRow("code column") << part<&TForm1::CodePanel> << clWhite << QPoint(200, 400);
    // clBtnFace() and clInfoBk() are called while the table is built, before its rows run, so the
    // expected colours are those of the palette in force then. This works because cleanup() has
    // put the start palette back.
    QTest::newRow("memory area") << part<&TForm1::Panel2> << clBtnFace() << QPoint(20, 100);
    QTest::newRow("cell i") << part<&TForm1::z_i> << clInfoBk() << QPoint(10, 70);
    QTest::newRow("cell a") << part<&TForm1::z_a> << clInfoBk() << QPoint(110, 10);
}

void tst_Window::backgrounds()
{
    QFETCH(Part, part);
    QFETCH(TColor, color);
    QFETCH(QPoint, inside);

    auto *panel = qobject_cast<TPanel *>(part.of(*form));
    QVERIFY(panel);
    // Grabbing a panel draws the widgets inside it as well, so a child lying over the point would
    // be measured instead.
    QCOMPARE(PixelAt(panel->grab().toImage(), inside), color.rgb());
}

void tst_Window::startState()
{
    QCOMPARE(form->windowTitle(), Lesson::title);
    QCOMPARE(form->size(), Lesson::windowSize);
    // Equal limits mean that the user cannot resize the window, which the pixel positions in these
    // tests depend on.
    QCOMPARE(form->minimumSize(), form->maximumSize());
    QCOMPARE(ShownPage(*form->PageControl1), form->Демонстрация);
    QVERIFY(form->Демонстрация->isVisible());
    QVERIFY(!form->TabSheet2->isVisible());

    QCOMPARE(form->z_i->caption(), Lesson::noValue);
    QCOMPARE(form->z_a->caption(), Lesson::noValue);
    QCOMPARE(form->mOut->toPlainText(), QString());
    // A text edit paints its text area on the viewport, so that is where the background is looked
    // up.
    QCOMPARE(BackgroundOf(form->mOut->viewport()), QColor(clCream));

    QCOMPARE(f->buttons(), idleButtons);
    QCOMPARE(TTimerTestAccess::countdowns(*form->Timer1), 0);

    // These four are disabled on purpose: a disabled label is drawn embossed, and
    // embossedCaptions() checks that look on the same four.
    for (TLabel *label : {form->Label1, form->Label2, form->Label3, form->Label8})
        QVERIFY2(!label->isEnabled(), qPrintable(label->objectName()));
    QVERIFY(form->Label4->isEnabled());
    QCOMPARE(TForm1TestAccess::codeLines(*form).size(), Lesson::program.size());
}

void tst_Window::textsAreReadOnlyAndCopyable_data()
{
    QTest::addColumn<Part>("part");
    QTest::addColumn<QString>("text");

    QTest::newRow("copy tab") << part<&TForm1::Memo1> << Lesson::program.join(QLatin1Char('\n'));
    QTest::newRow("screen") << part<&TForm1::mOut> << QStringLiteral(" 42 7\n") + Lesson::closingLine;
}

void tst_Window::textsAreReadOnlyAndCopyable()
{
    QFETCH(Part, part);
    QFETCH(QString, text);

    auto *memo = qobject_cast<TMemo *>(part.of(*form));
    QVERIFY(memo);
    // The screen starts empty, so it is given a text of its own; the copy text is there from the
    // start and must equal the program in the lesson data.
    if (memo == form->mOut)
        memo->setLines(text.split(QLatin1Char('\n')));
    // A widget on a hidden page cannot take the focus, and the key presses below need it.
    f->showPage(memo == form->Memo1 ? form->TabSheet2 : form->Демонстрация);
    QCOMPARE(memo->toPlainText(), text);

    memo->setFocus();
    // Focus may arrive only after some events have been handled, so this waits instead of checking
    // once.
    QTRY_VERIFY(memo->hasFocus());
    // Typing, both deleting keys and Return each change an editable text in their own way. The
    // comparison after them shows that none got through.
    QTest::keyClicks(memo, QStringLiteral("xyz"));
    QTest::keyClick(memo, Qt::Key_Delete);
    QTest::keyClick(memo, Qt::Key_Backspace);
    QTest::keyClick(memo, Qt::Key_Return);
    QCOMPARE(memo->toPlainText(), text);

    // Emptied first, so that the text found at the end can only have come from the copy below.
    QGuiApplication::clipboard()->clear();
    QTest::keyClick(memo, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(memo, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QGuiApplication::clipboard()->text(), text);
}

void tst_Window::rendering()
{
    using A = TForm1TestAccess;
    A::HighlightLine(*form, 6);
    A::ColorCodeLines(*form, {6, 7, 8, 9, 10});
    A::MarkCellWritten(*form, form->z_i);
    A::MarkCellRead(*form, form->z_a);
    const QImage image = form->grab().toImage();

    auto at = [this](QWidget *widget, QPoint local) { return widget->mapTo(form, local); };
    auto pixel = [&image](QPoint p) { return PixelAt(image, p); };
    auto contains = [&image](QRect r, QRgb colour) { return Shows(image, r, colour); };

    const QList<TLabel *> &lines = A::codeLines(*form);
    TLabel *line6 = lines.at(5);
    // The highlight is a bar across the code column, right to its edge.
    QCOMPARE(pixel(at(line6, {line6->width() - 2, line6->height() / 2})), clYellow.rgb());
    QCOMPARE(pixel(at(lines.at(4), {lines.at(4)->width() - 2, 3})), clWhite.rgb());
    // The y of the code line is relative to the code column but is used in the number column. That
    // holds because both columns span the frame's height and so start at the same top.
    QCOMPARE(pixel(at(form->NPanel, {2, line6->y() + line6->height() / 2})), clWhite.rgb());
    // Blue text on the highlighted line, black on the others.
    QVERIFY(contains(QRect(at(line6, {0, 0}), line6->size()), clBlue.rgb()));
    QVERIFY(contains(QRect(at(lines.at(0), {0, 0}), lines.at(0)->size()), clBlack.rgb()));
    QVERIFY(!contains(QRect(at(lines.at(0), {0, 0}), lines.at(0)->size()), clBlue.rgb()));

    // Grey line numbers, level with their lines.
    const QRect numbers(at(form->NPanel, {0, line6->y()}), QSize(form->NPanel->width(), line6->height()));
    QVERIFY(contains(numbers, Lesson::lineNumberColor.rgb()));

    // The cells' marks and their maroon values.
    QCOMPARE(pixel(at(form->z_i, {8, 8})), clYellow.rgb());
    // The point (8, 8) lies inside the cell's edges, which take up columns and rows 0 to 2, and
    // clear of the value in the middle.
    QCOMPARE(pixel(at(form->z_a, {8, 8})), Lesson::readColor.rgb());
    QVERIFY(contains(QRect(at(form->z_i, {0, 0}), form->z_i->size()), clMaroon.rgb()));

    // The screen's background.
    QCOMPARE(pixel(at(form->mOut, {form->mOut->width() / 2, form->mOut->height() / 2})), clCream.rgb());
}

// Puts every role in a colour of its own, either under a window already showing or before a new
// one is made. The second way replaces the window, so callers must fetch widgets from form only
// afterwards.
void tst_Window::useDistinctPalette(bool atRunTime)
{
    if (atRunTime) {
        // Draws the window once in the old palette, so that anything it keeps from that drawing
        // would show up as a stale colour after the change.
        form->grab();
        QApplication::setPalette(distinctPalette());
        // Delivers events still waiting in the queue, so that the window has dealt with the change
        // before the caller takes its picture.
        QCoreApplication::sendPostedEvents();
        return;
    }
    // The base class's part alone, since the start palette is not wanted here. The new palette has
    // to be set between this call and open(), so that the new window is built in it from the
    // beginning.
    WindowTest::cleanup();
    QApplication::setPalette(distinctPalette());
    open();
}

void tst_Window::edgesReachTheBorder_data()
{
    QTest::addColumn<QString>("palette");
    QTest::addColumn<Part>("part");
    QTest::addColumn<QPoint>("at");
    // Held as an int, which needs no meta-type declaration of its own, and turned back into a role
    // where it is compared.
    QTest::addColumn<int>("role");

    struct Edge
    {
        const char *row;
        Part part;
        QPoint at;
        QPalette::ColorRole role;
    };
    using R = QPalette::ColorRole;
    // Positions are relative to the part and count from 0: 119 is the last column of a cell 120
    // pixels wide and 80 the last row of one 81 high. A control that changes its size needs new
    // positions here.
    const Edge edges[] = {
        // The cells: a sunken 3-D edge (shadow and dark shadow top-left,
        // highlight and light bottom-right), then a raised bevel, out to the
        // last column and row.
        {"cell outer left", part<&TForm1::z_i>, {0, 40}, R::Dark},
        {"cell inner left", part<&TForm1::z_i>, {1, 40}, R::Shadow},
        {"cell bevel left", part<&TForm1::z_i>, {2, 40}, R::Light},
        {"cell outer top", part<&TForm1::z_a>, {60, 0}, R::Dark},
        {"cell outer right", part<&TForm1::z_i>, {119, 40}, R::Light},
        {"cell inner right", part<&TForm1::z_i>, {118, 40}, R::Midlight},
        {"cell bevel right", part<&TForm1::z_i>, {117, 40}, R::Dark},
        {"cell outer bottom", part<&TForm1::z_a>, {60, 80}, R::Light},
        {"cell inner bottom", part<&TForm1::z_a>, {60, 79}, R::Midlight},
        {"cell bevel bottom", part<&TForm1::z_a>, {60, 78}, R::Dark},
        // Raised panels: highlight top-left, shadow on their last column and row.
        {"task panel top", part<&TForm1::Panel7>, {400, 0}, R::Light},
        {"task panel right", part<&TForm1::Panel7>, {845, 13}, R::Dark},
        {"task panel bottom", part<&TForm1::Panel7>, {400, 26}, R::Dark},
        {"code frame left", part<&TForm1::Panel8>, {0, 200}, R::Light},
        {"code frame right beside the code", part<&TForm1::Panel8>, {319, 200}, R::Dark},
        {"code frame bottom", part<&TForm1::Panel8>, {100, 435}, R::Dark},
        {"memory area left", part<&TForm1::Panel2>, {0, 100}, R::Light},
        {"memory area right", part<&TForm1::Panel2>, {525, 300}, R::Dark},
        {"memory area bottom", part<&TForm1::Panel2>, {300, 435}, R::Dark},
        {"button bar right", part<&TForm1::Panel6>, {845, 10}, R::Dark},
        {"button bar bottom", part<&TForm1::Panel6>, {500, 41}, R::Dark},
    };
    // In the desktop's palette, and in one whose every role has a colour of
    // its own, set before the window is made or changed while it shows.
    for (const char *palette : {"desktop", "distinct at start", "distinct at run time"})
        for (const Edge &edge : edges)
            QTest::newRow(qPrintable(QStringLiteral("%1 palette: %2").arg(palette, edge.row)))
                << palette << edge.part << edge.at << int(edge.role);
}

void tst_Window::edgesReachTheBorder()
{
    QFETCH(QString, palette);
    QFETCH(Part, part);
    QFETCH(QPoint, at);
    QFETCH(int, role);

    if (palette.startsWith(QLatin1String("distinct"))) {
        // The palette's name picks the way: "distinct at start" gives false and "distinct at run
        // time" gives true. The desktop rows do not come here and keep the window they have.
        useDistinctPalette(palette.endsWith(QLatin1String("run time")));
        // A failed check inside a helper returns from the helper only, so the test has to stop by
        // itself before it uses a window that may not have opened.
        if (QTest::currentTestFailed())
            return;
    }
    QWidget *widget = part.of(*form);
    const QImage image = form->grab().toImage();
    // The expected colour is looked up in the palette now in force, so the same table serves all
    // three cases. In the desktop's palette two roles can share a colour and hide a mix-up, which
    // the distinct palette brings out. Comparing names makes a failure print both colours as hex.
    QCOMPARE(QColor(PixelAt(image, widget->mapTo(form, at))).name(),
             QApplication::palette().color(QPalette::ColorRole(role)).name());
}

void tst_Window::systemColours_data()
{
    QTest::addColumn<bool>("atRunTime");

    QTest::newRow("palette at start") << false;
    QTest::newRow("palette changed at run time") << true;
}

void tst_Window::systemColours()
{
    QFETCH(bool, atRunTime);

    useDistinctPalette(atRunTime);
    if (QTest::currentTestFailed())
        return;
    const QPalette palette = distinctPalette();
    // Marked only now, as the window may have been replaced just above. Cell a then shows the
    // fixed yellow while cell i keeps the palette's colour.
    TForm1TestAccess::MarkCellWritten(*form, form->z_a);
    const QImage image = form->grab().toImage();
    auto shown = [&](QWidget *widget, QPoint local) { return QColor(PixelAt(image, widget->mapTo(form, local))).name(); };

    // The untouched cell in the tooltip background, the memory area in the
    // button face (its edges are checked with the others).
    QCOMPARE(shown(form->z_i, {8, 8}), palette.color(QPalette::ToolTipBase).name());
    // Yellow is a fixed colour and must not follow the palette, even in a cell whose unmarked
    // background does.
    QCOMPARE(shown(form->z_a, {8, 8}), clYellow.value().name());
    QCOMPARE(shown(form->Panel2, {20, 100}), palette.color(QPalette::Button).name());
    // The form itself, seen beside the tab captions, in the button face too.
    QCOMPARE(shown(form->PageControl1, {form->PageControl1->width() - 20, 4}),
             palette.color(QPalette::Button).name());
    // Fixed colours stay what they are.
    QCOMPARE(shown(form->CodePanel, {200, 400}), clWhite.value().name());
    QCOMPARE(shown(form->mOut, {form->mOut->width() / 2, form->mOut->height() / 2}), clCream.value().name());

    const QRect memory(form->Label3->mapTo(form, QPoint(0, 0)), form->Label3->size());
    // This caption is disabled, so it needs two colours: the text in Dark and the copy behind it
    // in Light. Finding each somewhere in the label is enough here; their order is checked in
    // embossedCaptions().
    QVERIFY(Shows(image, memory, palette.color(QPalette::Dark).rgb()));
    QVERIFY(Shows(image, memory, palette.color(QPalette::Light).rgb()));
    const QRect task(form->Label4->mapTo(form, QPoint(0, 0)), form->Label4->size());
    QVERIFY(Shows(image, task, palette.color(QPalette::WindowText).rgb()));
    // Only the top 29 rows of the code column are searched for the text colour.
    const QRect line(form->CodePanel->mapTo(form, QPoint(0, 0)), QSize(form->CodePanel->width(), 29));
    QVERIFY(Shows(image, line, palette.color(QPalette::WindowText).rgb()));
}

void tst_Window::taskLineIsCentred()
{
    const QImage image = form->Label4->grab().toImage();
    // The corner pixel stands for the background, so the label's text must not reach the corner.
    // Any pixel that differs from it counts as ink.
    const QRgb background = PixelAt(image, {0, 0});
    // The start values are the wrong way round, so that the first inked pixel replaces both.
    // Without any ink they stay so and the check after the loops fails.
    int left = image.width();
    int right = -1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != background) {
                left = qMin(left, x);
                right = qMax(right, x);
            }
    QVERIFY(right > left);
    const qreal ratio = image.devicePixelRatio();
    const qreal before = left / ratio;
    // Counts the free columns on the right: with 800 columns and ink from 100 to 699, 100 are free
    // on either side. Both counts are divided by the density, so the tolerance of 2 is in logical
    // pixels.
    const qreal after = (image.width() - 1 - right) / ratio;
    QVERIFY2(qAbs(before - after) <= 2, qPrintable(QStringLiteral("%1 px before, %2 px after").arg(before).arg(after)));
}

void tst_Window::embossedCaptions_data()
{
    QTest::addColumn<Part>("part");

    QTest::newRow("memory caption") << part<&TForm1::Label3>;
    QTest::newRow("screen caption") << part<&TForm1::Label8>;
    QTest::newRow("I label") << part<&TForm1::Label1>;
    QTest::newRow("A label") << part<&TForm1::Label2>;
}

void tst_Window::embossedCaptions()
{
    QFETCH(Part, part);

    // The text in the shadow colour, over a highlight copy one pixel right
    // and one down: where the copy shows, the text lies up and left of it.
    const QImage image = part.of(*form)->grab().toImage();
    const QRgb shadow = clBtnShadow().rgb();
    const QRgb highlight = clBtnHighlight().rgb();
    // One logical pixel in device pixels, so 2 at a ratio of 2. The copy is shifted by this much
    // both across and down.
    const int offset = qRound(image.devicePixelRatio());
    int textUpLeft = 0;
    int textDownRight = 0;
    // Starts and ends one offset inside the picture, so that both diagonal neighbours of a pixel
    // exist.
    for (int y = offset; y + offset < image.height(); ++y)
        for (int x = offset; x + offset < image.width(); ++x) {
            if (image.pixel(x, y) != highlight)
                continue;
            textUpLeft += image.pixel(x - offset, y - offset) == shadow;
            textDownRight += image.pixel(x + offset, y + offset) == shadow;
        }
    // Strokes of neighbouring letters put some text pixels down-right of the copy too, so a clear
    // majority is asked for and not zero. With 40 up-left, 9 down-right pass, as 40 is more than
    // 36, but 10 do not.
    QVERIFY2(textUpLeft > 10 && textUpLeft > 4 * textDownRight,
             qPrintable(QStringLiteral("copy pixels with the text up-left %1, down-right %2").arg(textUpLeft).arg(textDownRight)));
    const QRect all(QPoint(0, 0), image.deviceIndependentSize().toSize());
    // The ordinary text colour must be absent, or the caption would be drawn as an enabled one.
    QVERIFY(!Shows(image, all, clWindowText().rgb()));
}

void tst_Window::buttonFaces_data()
{
    QTest::addColumn<QString>("caption");
    QTest::addColumn<bool>("enabled");

    // As the window starts.
    for (qsizetype k = 0; k < Lesson::captions.size(); ++k) {
        const QString &caption = Lesson::captions.at(k);
        // idleButtons has one character for each button in the order of Lesson::captions, '1' for
        // an enabled one.
        const bool enabled = idleButtons.at(k) == QLatin1Char('1');
        QTest::newRow(qPrintable(caption + (enabled ? QLatin1String(" enabled") : QLatin1String(" disabled"))))
            << caption << enabled;
    }
}

void tst_Window::buttonFaces()
{
    QFETCH(QString, caption);
    QFETCH(bool, enabled);

    TBitBtn *button = f->button(caption);
    QVERIFY2(button, qPrintable(caption));
    QCOMPARE(button->isEnabled(), enabled);
    // No focus frame: the caption's own pixels are measured.
    button->clearFocus();
    // The focus may leave only after events have been handled, and the grab has to wait for that.
    QTRY_VERIFY(!button->hasFocus());
    const QImage image = button->grab().toImage();
    const qreal ratio = image.devicePixelRatio();
    const std::optional<ButtonFace> face = FindButtonFace(image, GlyphOf(button, ratio));
    QVERIFY2(face, "glyph or caption not drawn");
    // In device pixels from here on.
    const QRect glyphAt = face->glyph;

    // The glyph centred from top to bottom; an odd pixel left over goes below.
    const int above = glyphAt.top();
    // A glyph 16 high in a button 25 high leaves 9 rows: 4 above and 5 below pass, 5 above and 4
    // below do not. At a ratio of 2 the difference may be up to 2 device pixels.
    const int below = image.height() - 1 - glyphAt.bottom();
    QVERIFY2(below - above >= 0 && below - above <= ratio, qPrintable(QStringLiteral("%1 px above, %2 below").arg(above).arg(below)));

    // The caption's ink starts the glyph's gap after it, plus its own
    // bearing; antialiased edges may differ by a device pixel at a higher density.
    const int inkStart = face->caption.left();
    const int glyphEnd = glyphAt.right() + 1;
    // Measured by drawing the caption in the button's own font at the same density, so the
    // expected start follows whichever face is in use.
    const int bearing = leftBearing(button->font(), button->text(), ratio);
    const int expected = qRound(Lesson::glyphGap * ratio) + bearing;
    // The values are whole numbers, so at a ratio of 1 this asks for an exact match, and at 2 it
    // lets them differ by one device pixel.
    QVERIFY2(qAbs(inkStart - glyphEnd - expected) < ratio,
             qPrintable(QStringLiteral("ink %1 device px after the glyph, %2 expected").arg(inkStart - glyphEnd).arg(expected)));

    // The glyph and the caption centred together: as much room left of the
    // glyph as right of the caption's advance, an odd pixel left over on the right.
    const int textEnd = glyphEnd + qRound((Lesson::glyphGap + TextWidth(button->font(), button->text())) * ratio);
    const int left = glyphAt.left();
    // textEnd is the first column after the caption's advance, so no 1 is taken off here. The
    // advance is used instead of the ink because it includes the blank space that belongs to the
    // last letter.
    const int right = image.width() - textEnd;
    // With 15 columns to spare, 7 on the left and 8 on the right pass, and the reverse fails.
    QVERIFY2(right - left >= 0 && right - left <= ratio, qPrintable(QStringLiteral("%1 px left, %2 right").arg(left).arg(right)));

    // An enabled caption in the button text colour, a disabled one greyed:
    // its strongest ink is nearer the one colour than the other.
    QColor ink;
    double strongest = 0;
    for (int y = face->caption.top(); y <= face->caption.bottom(); ++y) {
        // Taken anew in each row, from the first column after the glyph, which lies in the gap
        // before the caption. A button face shaded from top to bottom is then compared with its
        // own shade at that height.
        const QColor background(image.pixel(glyphEnd, y));
        for (int x = face->caption.left(); x <= face->caption.right(); ++x) {
            const QColor pixel(image.pixel(x, y));
            // Antialiasing blends most edge pixels with the face behind them, so the pixel with
            // the highest contrast comes nearest to the colour the text was drawn in.
            if (ContrastRatio(pixel, background) > strongest) {
                strongest = ContrastRatio(pixel, background);
                ink = pixel;
            }
        }
    }
    // The sum of the differences in red, green and blue: 0 for the same colour, 765 between black
    // and white.
    auto distance = [&ink](const QColor &colour) {
        return qAbs(ink.red() - colour.red()) + qAbs(ink.green() - colour.green()) + qAbs(ink.blue() - colour.blue());
    };
    const QPalette palette = button->palette();
    const QColor shown = palette.color(enabled ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText);
    const QColor other = palette.color(enabled ? QPalette::Disabled : QPalette::Active, QPalette::ButtonText);
    // Asks which colour is nearer and not for equality, as even the strongest pixel may be blended
    // a little. The two colours must differ in the palette for this to pass.
    QVERIFY2(distance(shown) < distance(other), qPrintable(ink.name()));
}

void tst_Window::scrollBarsAndWrapping_data()
{
    QTest::addColumn<Part>("part");
    QTest::addColumn<bool>("horizontal");
    QTest::addColumn<bool>("wraps");

    // Both have a vertical scroll bar; the copy text scrolls sideways instead of wrapping.
    QTest::newRow("copy text") << part<&TForm1::Memo1> << true << false;
    QTest::newRow("screen") << part<&TForm1::mOut> << false << true;
}

void tst_Window::scrollBarsAndWrapping()
{
    QFETCH(Part, part);
    QFETCH(bool, horizontal);
    QFETCH(bool, wraps);

    auto *memo = qobject_cast<TMemo *>(part.of(*form));
    QVERIFY(memo);
    // Scroll bars count as visible only while the page they are on is shown.
    f->showPage(memo == form->Memo1 ? form->TabSheet2 : form->Демонстрация);
    // 300 characters on one line, meant to be wider than either text area, so that it has to wrap
    // or scroll sideways.
    memo->addLine(QStringLiteral("wide ").repeated(60));
    QTRY_VERIFY(memo->verticalScrollBar()->isVisible());
    QCOMPARE(memo->horizontalScrollBar()->isVisible(), horizontal);
    // The last block is the line just added.
    const QTextLayout *layout = memo->document()->lastBlock().layout();
    // A block has no lines until it has been laid out, which may happen later, so this waits for
    // the first one. After that a single line means that the text was not wrapped.
    QTRY_VERIFY(layout->lineCount() > 0);
    QCOMPARE(layout->lineCount() > 1, wraps);
    if (horizontal)
        QVERIFY(memo->horizontalScrollBar()->maximum() > 0);
}

LESSON_TEST_MAIN(tst_Window)
#include "tst_window.moc"
