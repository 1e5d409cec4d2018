#include "formaccess.h"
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

#include <QApplication>
#include <QPainter>
#include <QClipboard>
#include <QFontInfo>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>

#include <memory>

namespace {

// Every colour role its own colour, so that a colour shown tells its role.
QPalette distinctPalette()
{
    QPalette palette;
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
    for (const auto &[role, colour] : roles)
        palette.setColor(role, colour);
    return palette;
}

// The leftmost device pixel column of a caption's ink: where a text drawn
// at x = 0 first marks a pixel, at the given density.
int leftBearing(const QFont &font, const QString &text, qreal ratio)
{
    QImage image(QSize(200, 60) * ratio, QImage::Format_RGB32);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(QPoint(0, 40), text);
    painter.end();
    for (int x = 0; x < image.width(); ++x)
        for (int y = 0; y < image.height(); ++y)
            if (image.pixel(x, y) != qRgb(255, 255, 255))
                return x;
    return -1;
}

} // namespace

class tst_Window : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void layout_data();
    void layout();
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
    void open();
    void useDistinctPalette(bool atRunTime);
    QWidget *component(const QString &name) const;
    static QString captionOf(const QWidget *widget);

    std::unique_ptr<StepperFixture> window;
    TForm1 *form = nullptr;
    QPalette startPalette;
};

void tst_Window::initTestCase()
{
    startPalette = QApplication::palette();
}

void tst_Window::open()
{
    window = std::make_unique<StepperFixture>();
    form = &window->form;
    QVERIFY(window->show());
}

void tst_Window::init()
{
    open();
}

void tst_Window::cleanup()
{
    form = nullptr;
    window.reset();
    QApplication::setPalette(startPalette);
}

QWidget *tst_Window::component(const QString &name) const
{
    if (name == QLatin1String("Form1"))
        return form;
    return form->findChild<QWidget *>(name);
}

QString tst_Window::captionOf(const QWidget *widget)
{
    if (auto *label = qobject_cast<const TLabel *>(widget))
        return label->caption();
    if (auto *panel = qobject_cast<const TPanel *>(widget))
        return panel->caption();
    if (auto *button = qobject_cast<const TBitBtn *>(widget))
        return button->caption();
    if (auto *page = qobject_cast<const TTabSheet *>(widget))
        return page->caption();
    return {};
}

void tst_Window::layout_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("parent");
    QTest::addColumn<QRect>("at");
    QTest::addColumn<QString>("caption");

    auto row = [](const char *name, const char *parent, QRect at, const QString &caption = {}) {
        QTest::newRow(name) << QString::fromUtf8(name) << QString::fromUtf8(parent) << at << caption;
    };
    row("PageControl1", "Form1", {0, 0, 854, 533});
    row("Демонстрация", "PageControl1", {4, 24, 846, 505}, QStringLiteral("Демонстрация"));
    row("TabSheet2", "PageControl1", {4, 24, 846, 505}, QStringLiteral("Скопировать текст программы"));
    row("Panel7", "Демонстрация", {0, 0, 846, 27});
    row("Label4", "Panel7", {1, 1, 844, 25},
        QStringLiteral("Задание: вывести на экран 10 случайных чисел от 0 до 99."));
    row("Panel6", "Демонстрация", {0, 463, 846, 42});
    row("bbStart", "Panel6", {0, 1, 81, 40}, QStringLiteral("Start"));
    row("bbNext", "Panel6", {81, 1, 75, 40}, QStringLiteral("Next"));
    row("bbStop", "Panel6", {156, 1, 75, 40}, QStringLiteral("Stop"));
    row("bbAuto", "Panel6", {249, 1, 81, 40}, QStringLiteral("Auto"));
    row("bbPauseAuto", "Panel6", {330, 1, 81, 40}, QStringLiteral("Pause"));
    row("Label9", "Panel6", {663, 25, 180, 13}, QStringLiteral("Урок «Циклы со счетчиком»"));
    row("Panel8", "Демонстрация", {0, 27, 320, 436});
    row("NPanel", "Panel8", {1, 1, 30, 434});
    row("Panel1", "Panel8", {31, 1, 15, 434});
    row("CodePanel", "Panel8", {46, 1, 273, 434});
    row("Panel2", "Демонстрация", {320, 27, 526, 436});
    row("Label3", "Panel2", {4, 2, 520, 23}, QStringLiteral("Память:"));
    row("Label1", "Panel2", {151, 37, 21, 29}, QStringLiteral("I:"));
    row("Label2", "Panel2", {274, 37, 25, 29}, QStringLiteral("A:"));
    row("z_i", "Panel2", {148, 71, 120, 81}, QStringLiteral("?!"));
    row("z_a", "Panel2", {271, 71, 120, 81}, QStringLiteral("?!"));
    row("Panel5", "Panel2", {1, 169, 524, 266});
    row("Label8", "Panel5", {3, 1, 520, 23}, QStringLiteral("Экран:"));
    row("mOut", "Panel5", {0, 25, 524, 241});
    row("Memo1", "TabSheet2", {0, 0, 846, 505});
}

void tst_Window::layout()
{
    QFETCH(QString, name);
    QFETCH(QString, parent);
    QFETCH(QRect, at);
    QFETCH(QString, caption);

    // The copy page is laid out when it is first shown.
    form->PageControl1->setActivePage(form->TabSheet2);
    form->PageControl1->setActivePage(form->Демонстрация);

    QWidget *widget = component(name);
    QVERIFY2(widget, qPrintable(name));
    QCOMPARE(widget->parentWidget(), component(parent));
    QCOMPARE(widget->geometry(), at);
    QCOMPARE(captionOf(widget), caption);
}

void tst_Window::fonts_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("family");
    QTest::addColumn<int>("pixelSize");
    QTest::addColumn<bool>("bold");

    const QString tahoma = QStringLiteral("Tahoma");
    QTest::newRow("window") << "Form1" << tahoma << 11 << false;
    QTest::newRow("task line") << "Label4" << tahoma << 11 << false;
    QTest::newRow("credit line") << "Label9" << tahoma << 11 << false;
    QTest::newRow("button") << "bbStart" << tahoma << 11 << false;
    QTest::newRow("memory caption") << "Label3" << tahoma << 19 << false;
    QTest::newRow("screen caption") << "Label8" << tahoma << 19 << false;
    QTest::newRow("I label") << "Label1" << tahoma << 24 << true;
    QTest::newRow("A label") << "Label2" << tahoma << 24 << true;
    QTest::newRow("cell i") << "z_i" << tahoma << 40 << true;
    QTest::newRow("cell a") << "z_a" << tahoma << 40 << true;
    QTest::newRow("screen") << "mOut" << QStringLiteral("Courier New") << 27 << true;
    QTest::newRow("copy text") << "Memo1" << tahoma << 24 << false;
}

void tst_Window::fonts()
{
    QFETCH(QString, name);
    QFETCH(QString, family);
    QFETCH(int, pixelSize);
    QFETCH(bool, bold);

    const QFont font = component(name)->font();
    QCOMPARE(font.family(), family);
    QCOMPARE(font.pixelSize(), pixelSize);
    QCOMPARE(font.bold(), bold);

    // The faces must really resolve on a machine set up by the build, not fall back.
    const QFontInfo resolved(font);
    if (family == QLatin1String("Courier New"))
        QVERIFY2(resolved.fixedPitch(), qPrintable(resolved.family()));
    else
        QCOMPARE(resolved.family(), family);
}

void tst_Window::backgrounds_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<TColor>("color");
    QTest::addColumn<QPoint>("inside");

    QTest::newRow("number column") << "NPanel" << clWhite << QPoint(15, 400);
    QTest::newRow("gap") << "Panel1" << clWhite << QPoint(7, 100);
    QTest::newRow("code column") << "CodePanel" << clWhite << QPoint(200, 400);
    QTest::newRow("memory area") << "Panel2" << clBtnFace() << QPoint(20, 100);
    QTest::newRow("cell i") << "z_i" << clInfoBk() << QPoint(10, 70);
    QTest::newRow("cell a") << "z_a" << clInfoBk() << QPoint(110, 10);
}

void tst_Window::backgrounds()
{
    QFETCH(QString, name);
    QFETCH(TColor, color);
    QFETCH(QPoint, inside);

    auto *panel = qobject_cast<TPanel *>(component(name));
    QVERIFY(panel);
    QCOMPARE(panel->color(), color);
    QCOMPARE(PixelAt(panel->grab().toImage(), inside), color.rgb());
}

void tst_Window::startState()
{
    QCOMPARE(form->windowTitle(), Lesson::title);
    QCOMPARE(form->size(), Lesson::windowSize);
    QCOMPARE(form->minimumSize(), form->maximumSize());
    QCOMPARE(form->PageControl1->activePage(), form->Демонстрация);
    QVERIFY(form->Демонстрация->isVisible());
    QVERIFY(!form->TabSheet2->isVisible());

    QCOMPARE(form->z_i->caption(), Lesson::noValue);
    QCOMPARE(form->z_a->caption(), Lesson::noValue);
    QCOMPARE(form->mOut->toPlainText(), QString());
    QCOMPARE(form->mOut->lineCount(), 0);
    QCOMPARE(form->mOut->color(), clCream);

    QCOMPARE(form->bbStart->isEnabled(), true);
    QCOMPARE(form->bbNext->isEnabled(), false);
    QCOMPARE(form->bbStop->isEnabled(), false);
    QCOMPARE(form->bbAuto->isEnabled(), true);
    QCOMPARE(form->bbPauseAuto->isEnabled(), false);
    QCOMPARE(form->Timer1->enabled(), false);
    QCOMPARE(form->Timer1->interval(), 1000);

    for (TLabel *label : {form->Label1, form->Label2, form->Label3, form->Label8})
        QVERIFY2(!label->isEnabled(), qPrintable(label->objectName()));
    QVERIFY(form->Label4->isEnabled());
    QCOMPARE(TForm1TestAccess::codeLines(*form).size(), Lesson::program.size());
}

void tst_Window::textsAreReadOnlyAndCopyable_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");

    QTest::newRow("copy tab") << "Memo1" << Lesson::program.join(QLatin1Char('\n'));
    QTest::newRow("screen") << "mOut" << QStringLiteral(" 42 7\n") + Lesson::closingLine;
}

void tst_Window::textsAreReadOnlyAndCopyable()
{
    QFETCH(QString, name);
    QFETCH(QString, text);

    auto *memo = qobject_cast<TMemo *>(component(name));
    QVERIFY(memo);
    if (memo == form->mOut)
        memo->setLines(text.split(QLatin1Char('\n')));
    form->PageControl1->setActivePage(memo == form->Memo1 ? form->TabSheet2 : form->Демонстрация);
    QCOMPARE(memo->toPlainText(), text);

    memo->setFocus();
    QTRY_VERIFY(memo->hasFocus());
    QTest::keyClicks(memo, QStringLiteral("xyz"));
    QTest::keyClick(memo, Qt::Key_Delete);
    QTest::keyClick(memo, Qt::Key_Backspace);
    QTest::keyClick(memo, Qt::Key_Return);
    QCOMPARE(memo->toPlainText(), text);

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
    QCOMPARE(pixel(at(form->z_a, {8, 8})), Lesson::readColor.rgb());
    QVERIFY(contains(QRect(at(form->z_i, {0, 0}), form->z_i->size()), clMaroon.rgb()));

    // The screen's background.
    QCOMPARE(pixel(at(form->mOut, {form->mOut->width() / 2, form->mOut->height() / 2})), clCream.rgb());
}

void tst_Window::useDistinctPalette(bool atRunTime)
{
    if (atRunTime) {
        form->grab();
        QApplication::setPalette(distinctPalette());
        QCoreApplication::sendPostedEvents();
        return;
    }
    form = nullptr;
    window.reset();
    QApplication::setPalette(distinctPalette());
    open();
}

void tst_Window::edgesReachTheBorder_data()
{
    QTest::addColumn<QString>("palette");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QPoint>("at");
    QTest::addColumn<int>("role");

    struct Edge
    {
        const char *row;
        const char *name;
        QPoint at;
        QPalette::ColorRole role;
    };
    using R = QPalette::ColorRole;
    const Edge edges[] = {
        // The cells: a sunken 3-D edge (shadow and dark shadow top-left,
        // highlight and light bottom-right), then a raised bevel, out to the
        // last column and row.
        {"cell outer left", "z_i", {0, 40}, R::Dark},
        {"cell inner left", "z_i", {1, 40}, R::Shadow},
        {"cell bevel left", "z_i", {2, 40}, R::Light},
        {"cell outer top", "z_a", {60, 0}, R::Dark},
        {"cell outer right", "z_i", {119, 40}, R::Light},
        {"cell inner right", "z_i", {118, 40}, R::Midlight},
        {"cell bevel right", "z_i", {117, 40}, R::Dark},
        {"cell outer bottom", "z_a", {60, 80}, R::Light},
        {"cell inner bottom", "z_a", {60, 79}, R::Midlight},
        {"cell bevel bottom", "z_a", {60, 78}, R::Dark},
        // Raised panels: highlight top-left, shadow on their last column and row.
        {"task panel top", "Panel7", {400, 0}, R::Light},
        {"task panel right", "Panel7", {845, 13}, R::Dark},
        {"task panel bottom", "Panel7", {400, 26}, R::Dark},
        {"code frame left", "Panel8", {0, 200}, R::Light},
        {"code frame right beside the code", "Panel8", {319, 200}, R::Dark},
        {"code frame bottom", "Panel8", {100, 435}, R::Dark},
        {"memory area left", "Panel2", {0, 100}, R::Light},
        {"memory area right", "Panel2", {525, 300}, R::Dark},
        {"memory area bottom", "Panel2", {300, 435}, R::Dark},
        {"button bar right", "Panel6", {845, 10}, R::Dark},
        {"button bar bottom", "Panel6", {500, 41}, R::Dark},
    };
    // In the desktop's palette, and in one whose every role has a colour of
    // its own, set before the window is made or changed while it shows.
    for (const char *palette : {"desktop", "distinct at start", "distinct at run time"})
        for (const Edge &edge : edges)
            QTest::newRow(qPrintable(QStringLiteral("%1 palette: %2").arg(palette, edge.row)))
                << palette << edge.name << edge.at << int(edge.role);
}

void tst_Window::edgesReachTheBorder()
{
    QFETCH(QString, palette);
    QFETCH(QString, name);
    QFETCH(QPoint, at);
    QFETCH(int, role);

    if (palette.startsWith(QLatin1String("distinct"))) {
        useDistinctPalette(palette.endsWith(QLatin1String("run time")));
        if (QTest::currentTestFailed())
            return;
    }
    QWidget *widget = component(name);
    const QImage image = form->grab().toImage();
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
    TForm1TestAccess::MarkCellWritten(*form, form->z_a);
    const QImage image = form->grab().toImage();
    auto shown = [&](QWidget *widget, QPoint local) { return QColor(PixelAt(image, widget->mapTo(form, local))).name(); };

    // The untouched cell in the tooltip background, the memory area in the
    // button face (its edges are checked with the others).
    QCOMPARE(shown(form->z_i, {8, 8}), palette.color(QPalette::ToolTipBase).name());
    QCOMPARE(shown(form->z_a, {8, 8}), clYellow.value().name());
    QCOMPARE(shown(form->Panel2, {20, 100}), palette.color(QPalette::Button).name());
    // The form itself, seen beside the tab captions, in the button face too.
    QCOMPARE(shown(form->PageControl1, {form->PageControl1->width() - 20, 4}),
             palette.color(QPalette::Button).name());
    // Fixed colours stay what they are.
    QCOMPARE(shown(form->CodePanel, {200, 400}), clWhite.value().name());
    QCOMPARE(shown(form->mOut, {form->mOut->width() / 2, form->mOut->height() / 2}), clCream.value().name());

    const QRect memory(form->Label3->mapTo(form, QPoint(0, 0)), form->Label3->size());
    QVERIFY(Shows(image, memory, palette.color(QPalette::Dark).rgb()));
    QVERIFY(Shows(image, memory, palette.color(QPalette::Light).rgb()));
    const QRect task(form->Label4->mapTo(form, QPoint(0, 0)), form->Label4->size());
    QVERIFY(Shows(image, task, palette.color(QPalette::WindowText).rgb()));
    const QRect line(form->CodePanel->mapTo(form, QPoint(0, 0)), QSize(form->CodePanel->width(), 29));
    QVERIFY(Shows(image, line, palette.color(QPalette::WindowText).rgb()));
}

void tst_Window::taskLineIsCentred()
{
    const QImage image = form->Label4->grab().toImage();
    const QRgb background = PixelAt(image, {0, 0});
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
    const qreal after = (image.width() - 1 - right) / ratio;
    QVERIFY2(qAbs(before - after) <= 2, qPrintable(QStringLiteral("%1 px before, %2 px after").arg(before).arg(after)));
}

void tst_Window::embossedCaptions_data()
{
    QTest::addColumn<QString>("name");

    QTest::newRow("memory caption") << "Label3";
    QTest::newRow("screen caption") << "Label8";
    QTest::newRow("I label") << "Label1";
    QTest::newRow("A label") << "Label2";
}

void tst_Window::embossedCaptions()
{
    QFETCH(QString, name);

    // The text in the shadow colour, over a highlight copy one pixel right
    // and one down: where the copy shows, the text lies up and left of it.
    const QImage image = component(name)->grab().toImage();
    const QRgb shadow = clBtnShadow().rgb();
    const QRgb highlight = clBtnHighlight().rgb();
    const int offset = qRound(image.devicePixelRatio());
    int textUpLeft = 0;
    int textDownRight = 0;
    for (int y = offset; y + offset < image.height(); ++y)
        for (int x = offset; x + offset < image.width(); ++x) {
            if (image.pixel(x, y) != highlight)
                continue;
            textUpLeft += image.pixel(x - offset, y - offset) == shadow;
            textDownRight += image.pixel(x + offset, y + offset) == shadow;
        }
    QVERIFY2(textUpLeft > 10 && textUpLeft > 4 * textDownRight,
             qPrintable(QStringLiteral("copy pixels with the text up-left %1, down-right %2").arg(textUpLeft).arg(textDownRight)));
    const QRect all(QPoint(0, 0), image.deviceIndependentSize().toSize());
    QVERIFY(!Shows(image, all, clWindowText().rgb()));
}

void tst_Window::buttonFaces_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("glyph");
    QTest::addColumn<bool>("enabled");

    QTest::newRow("Start enabled") << "bbStart" << "start" << true;
    QTest::newRow("Next disabled") << "bbNext" << "next" << false;
    QTest::newRow("Stop disabled") << "bbStop" << "stop" << false;
    QTest::newRow("Auto enabled") << "bbAuto" << "auto" << true;
    QTest::newRow("Pause disabled") << "bbPauseAuto" << "pause" << false;
}

void tst_Window::buttonFaces()
{
    QFETCH(QString, name);
    QFETCH(QString, glyph);
    QFETCH(bool, enabled);

    auto *button = qobject_cast<TBitBtn *>(component(name));
    QVERIFY(button);
    QCOMPARE(button->isEnabled(), enabled);
    // No focus frame: the caption's own pixels are measured.
    button->clearFocus();
    QTRY_VERIFY(!button->hasFocus());
    const QImage image = button->grab().toImage();
    const qreal ratio = image.devicePixelRatio();
    const QString density = ratio > 1 ? QStringLiteral("@2x") : QString();
    const Picture picture = glyphPicture(QStringLiteral(":/glyphs/%1%2.xpm").arg(glyph, density), enabled);
    const std::optional<QPoint> found = picture.foundIn(image);
    QVERIFY2(found.has_value(), "glyph not drawn");
    const QPoint glyphAt = *found / ratio;
    const int textWidth = TextWidth(button->font(), button->caption());
    const int glyphWidth = 24;
    constexpr int gap = 4;
    // The glyph and the caption, 4 px apart, centred together in the button.
    QCOMPARE(glyphAt.x(), (button->width() - glyphWidth - gap - textWidth) / 2);
    QCOMPARE(glyphAt.y(), (button->height() - 24) / 2);

    // The caption's ink starts 4 px after the glyph, plus its own bearing
    // (counted in device pixels).
    const int glyphEnd = glyphAt.x() + glyphWidth;
    const int deviceEnd = glyphEnd * ratio;
    int inkStart = image.width();
    for (int y = 3 * ratio; y < image.height() - 3 * ratio; ++y) {
        const QRgb face = image.pixel(deviceEnd, y);
        for (int x = deviceEnd; x < image.width() - 3 * ratio; ++x)
            if (image.pixel(x, y) != face) {
                inkStart = qMin(inkStart, x);
                break;
            }
    }
    // Antialiased edges may differ by a device pixel at a higher density.
    const int expected = qRound(gap * ratio) + leftBearing(button->font(), button->caption(), ratio);
    QVERIFY2(qAbs(inkStart - deviceEnd - expected) < ratio,
             qPrintable(QStringLiteral("ink %1 device px after the glyph, %2 expected").arg(inkStart - deviceEnd).arg(expected)));

    // An enabled caption in the button text colour, a disabled one greyed:
    // its strongest ink is nearer the one colour than the other.
    QColor ink;
    double strongest = 0;
    for (int y = 3; y < button->height() - 3; ++y) {
        const QColor face(PixelAt(image, {glyphEnd, y}));
        for (int x = glyphEnd; x < button->width() - 3; ++x) {
            const QColor pixel(PixelAt(image, {x, y}));
            if (ContrastRatio(pixel, face) > strongest) {
                strongest = ContrastRatio(pixel, face);
                ink = pixel;
            }
        }
    }
    auto distance = [&ink](const QColor &colour) {
        return qAbs(ink.red() - colour.red()) + qAbs(ink.green() - colour.green()) + qAbs(ink.blue() - colour.blue());
    };
    const QPalette palette = button->palette();
    const QColor shown = palette.color(enabled ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText);
    const QColor other = palette.color(enabled ? QPalette::Disabled : QPalette::Active, QPalette::ButtonText);
    QVERIFY2(distance(shown) < distance(other), qPrintable(ink.name()));
}

void tst_Window::scrollBarsAndWrapping_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("horizontal");
    QTest::addColumn<bool>("wraps");

    // Both have a vertical scroll bar; the copy text scrolls sideways instead of wrapping.
    QTest::newRow("copy text") << "Memo1" << true << false;
    QTest::newRow("screen") << "mOut" << false << true;
}

void tst_Window::scrollBarsAndWrapping()
{
    QFETCH(QString, name);
    QFETCH(bool, horizontal);
    QFETCH(bool, wraps);

    auto *memo = qobject_cast<TMemo *>(component(name));
    QVERIFY(memo);
    form->PageControl1->setActivePage(memo == form->Memo1 ? form->TabSheet2 : form->Демонстрация);
    memo->addLine(QStringLiteral("wide ").repeated(60));
    QTRY_VERIFY(memo->verticalScrollBar()->isVisible());
    QCOMPARE(memo->horizontalScrollBar()->isVisible(), horizontal);
    const QTextLayout *layout = memo->document()->lastBlock().layout();
    QTRY_VERIFY(layout->lineCount() > 0);
    QCOMPARE(layout->lineCount() > 1, wraps);
    if (horizontal)
        QVERIFY(memo->horizontalScrollBar()->maximum() > 0);
}

QTEST_MAIN(tst_Window)
#include "tst_window.moc"
