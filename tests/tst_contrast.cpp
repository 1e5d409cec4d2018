#include "Unit1_p.h"
#include "grabs.h"
#include "stepperfixture.h"
#include "toolkit/tpagecontrol.h"
#include "testmain.h"

#include <QApplication>
#include <QHash>
#include <QTabBar>
#include <QTest>

#include <utility>

// Every text the learner reads stays legible in the desktop's theme: after
// Start, Next, Next the contrast of each text against the background it is
// drawn on, measured from a grab's pixels, is at least 4.5:1 (the embossed
// disabled captions at least the 2.30:1 they have in the light theme), and so
// is the program's code before any run has coloured it, when it is still in
// the theme's own text colour on the code's white. Run on
// the offscreen platform it checks Qt's light palette and a dark palette set
// directly; run with a desktop theme (QT_QPA_PLATFORMTHEME=gtk3 and a dark
// GTK_THEME on an X server) it checks the palette that theme gives.

namespace {

QPalette darkPalette()
{
    QPalette palette(QColor(53, 53, 53), QColor(45, 45, 45));
    palette.setColor(QPalette::WindowText, QColor(225, 225, 225));
    palette.setColor(QPalette::Text, QColor(230, 230, 230));
    palette.setColor(QPalette::ButtonText, QColor(230, 230, 230));
    palette.setColor(QPalette::Base, QColor(30, 30, 30));
    palette.setColor(QPalette::ToolTipBase, QColor(60, 60, 60));
    palette.setColor(QPalette::ToolTipText, QColor(230, 230, 230));
    palette.setColor(QPalette::Highlight, QColor(42, 130, 218));
    palette.setColor(QPalette::HighlightedText, QColor(255, 255, 255));
    palette.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(120, 120, 120));
    palette.setColor(QPalette::Disabled, QPalette::WindowText, QColor(120, 120, 120));
    return palette;
}

bool themed()
{
    return !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORMTHEME");
}

struct Contrast
{
    QColor text;
    QColor background;
    double ratio = 0;
};

// The background is the commonest colour of the area. The text is, for
// ordinary text, the colour that stands out most from it (its strokes'
// core), among colours seen at least three times; for embossed text, whose
// highlight copy may stand out more, the commonest colour after the
// background, which is the text in front.
Contrast measure(const QImage &image, const QRect &logical, bool embossed)
{
    const QHash<QRgb, int> counts = ColourCounts(image, logical);
    const QRgb background = Commonest(counts);
    Contrast result;
    result.background = QColor(background);
    int commonest = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (it.key() == background || it.value() < 3)
            continue;
        const double contrast = ContrastRatio(QColor(it.key()), result.background);
        if (embossed ? it.value() > commonest : contrast > result.ratio) {
            commonest = it.value();
            result.text = QColor(it.key());
            result.ratio = contrast;
        }
    }
    return result;
}

// Where a text is drawn, in the window's coordinates; empty when it is not found.
using TextArea = QRect (*)(const TForm1 &form);

QRect inForm(const TForm1 &form, const QWidget *widget, const QRect &local)
{
    return QRect(widget->mapTo(&form, local.topLeft()), local.size());
}

QRect screenText(const TForm1 &form)
{
    const QWidget *viewport = form.mOut->viewport();
    return inForm(form, viewport, viewport->rect());
}

// A widget's text, inside the given inset from its edges.
template <auto member, int inset = 0>
QRect widgetText(const TForm1 &form)
{
    const QWidget *widget = form.*member;
    return inForm(form, widget, widget->rect().adjusted(inset, inset, -inset, -inset));
}

template <int index>
QRect tabText(const TForm1 &form)
{
    const QTabBar *tabs = TabBarOf(*form.PageControl1);
    return inForm(form, tabs, tabs->tabRect(index).adjusted(4, 4, -4, -4));
}

// The caption's ink, where the button's own grab shows it.
template <auto member>
QRect buttonCaption(const TForm1 &form)
{
    TBitBtn *button = form.*member;
    const QImage face = button->grab().toImage();
    const std::optional<ButtonFace> shown = FindButtonFace(face, GlyphOf(button, face.devicePixelRatio()));
    return shown ? inForm(form, button, LogicalArea(face, shown->caption)) : QRect();
}

template <int index>
QRect codeLineText(const TForm1 &form)
{
    const TLabel *line = TForm1TestAccess::codeLines(form).at(index);
    return inForm(form, line, line->rect());
}

} // namespace

Q_DECLARE_METATYPE(TextArea)

class tst_Contrast : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void legible_data();
    void legible();

private:
    QPalette startPalette;
};

void tst_Contrast::initTestCase()
{
    startPalette = QApplication::palette();
    if (themed()) {
        // The theme must really be in effect, and dark.
        QVERIFY2(startPalette.color(QPalette::Window).lightness() < 100,
                 qPrintable(startPalette.color(QPalette::Window).name()));
    }
}

void tst_Contrast::cleanup()
{
    QApplication::setPalette(startPalette);
}

void tst_Contrast::legible_data()
{
    QTest::addColumn<QPalette>("palette");
    QTest::addColumn<Script>("script");
    QTest::addColumn<TextArea>("area");
    QTest::addColumn<bool>("embossed");
    QTest::addColumn<double>("minimum");

    QList<QPair<QString, QPalette>> palettes;
    if (themed())
        palettes.append({qEnvironmentVariable("GTK_THEME", QStringLiteral("desktop theme")), startPalette});
    else
        palettes = {{QStringLiteral("light"), startPalette}, {QStringLiteral("dark palette"), darkPalette()}};

    QList<QPair<QString, TextArea>> texts = {
        {"screen", screenText},
        {"cell i", widgetText<&TForm1::z_i, 4>},
        {"cell a", widgetText<&TForm1::z_a, 4>},
        {"task line", widgetText<&TForm1::Label4>},
        {"credit line", widgetText<&TForm1::Label9>},
        {"tab 1", tabText<0>},
        {"tab 2", tabText<1>},
        {"button Next", buttonCaption<&TForm1::bbNext>},
        {"button Stop", buttonCaption<&TForm1::bbStop>},
        {"button Pause", buttonCaption<&TForm1::bbPauseAuto>},
    };
    QList<QPair<QString, TextArea>> code;
    [&code]<int... index>(std::integer_sequence<int, index...>) {
        (code.append({QStringLiteral("code line %1").arg(index + 1), codeLineText<index>}), ...);
    }(std::make_integer_sequence<int, 11>{});
    texts += code;
    const QList<QPair<QString, TextArea>> embossed = {
        {"Label1", widgetText<&TForm1::Label1>},
        {"Label2", widgetText<&TForm1::Label2>},
        {"Label3", widgetText<&TForm1::Label3>},
        {"Label8", widgetText<&TForm1::Label8>},
    };
    const Script started{Learner::Start, Learner::Next * 2};
    for (const auto &[name, palette] : std::as_const(palettes)) {
        for (const auto &[text, area] : std::as_const(texts))
            QTest::newRow(qPrintable(name + QLatin1String(": ") + text)) << palette << started << area << false << 4.5;
        for (const auto &[label, area] : embossed)
            QTest::newRow(qPrintable(name + QLatin1String(": embossed ") + label))
                << palette << started << area << true << 2.30;
        for (const auto &[text, area] : std::as_const(code))
            QTest::newRow(qPrintable(name + QLatin1String(": before a run, ") + text))
                << palette << Script{} << area << false << 4.5;
    }
}

void tst_Contrast::legible()
{
    QFETCH(QPalette, palette);
    QFETCH(Script, script);
    QFETCH(TextArea, area);
    QFETCH(bool, embossed);
    QFETCH(double, minimum);

    QApplication::setPalette(palette);
    StepperFixture f;
    QVERIFY(f.show());
    QCOMPARE(f.run(script), QString());
    QCOMPARE(f.buttons(), script.events.isEmpty() ? idleButtons : manualButtons);
    const QImage image = f.form.grab().toImage();
    const QRect shown = area(f.form);
    QVERIFY2(!shown.isEmpty(), "the text was not found");

    const Contrast contrast = measure(image, shown, embossed);
    qInfo("%s: %.2f:1 (%s on %s)", QTest::currentDataTag(), contrast.ratio,
          qPrintable(contrast.text.name()), qPrintable(contrast.background.name()));
    QVERIFY2(contrast.ratio >= minimum, qPrintable(QStringLiteral("%1:1").arg(contrast.ratio, 0, 'f', 2)));
}

LESSON_TEST_MAIN(tst_Contrast)
#include "tst_contrast.moc"
