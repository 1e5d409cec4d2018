#include "grabs.h"
#include "stepperfixture.h"
#include "toolkit/tpagecontrol.h"

#include <QApplication>
#include <QHash>
#include <QTabBar>
#include <QTest>

// Every text the learner reads stays legible in the desktop's theme: after
// Start, Next, Next the contrast of each text against the background it is
// drawn on, measured from a grab's pixels, is at least 4.5:1 (the embossed
// disabled captions at least the 2.30:1 they have in the light theme). Run on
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

} // namespace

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
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("minimum");

    QList<QPair<QString, QPalette>> palettes;
    if (themed())
        palettes.append({qEnvironmentVariable("GTK_THEME", QStringLiteral("desktop theme")), startPalette});
    else
        palettes = {{QStringLiteral("light"), startPalette}, {QStringLiteral("dark palette"), darkPalette()}};

    QStringList texts = {"screen", "cell i", "cell a", "task line", "credit line", "tab 1", "tab 2",
                         "button Next", "button Stop", "button Pause"};
    for (int line = 1; line <= 11; ++line)
        texts.append(QStringLiteral("code line %1").arg(line));
    const QStringList embossed = {"Label1", "Label2", "Label3", "Label8"};
    for (const auto &[name, palette] : std::as_const(palettes)) {
        for (const QString &text : std::as_const(texts))
            QTest::newRow(qPrintable(name + QLatin1String(": ") + text)) << palette << text << 4.5;
        for (const QString &label : embossed)
            QTest::newRow(qPrintable(name + QLatin1String(": embossed ") + label)) << palette << label << 2.30;
    }
}

void tst_Contrast::legible()
{
    QFETCH(QPalette, palette);
    QFETCH(QString, text);
    QFETCH(double, minimum);

    QApplication::setPalette(palette);
    StepperFixture f;
    QVERIFY(f.show());
    f.clickAll(QStringLiteral("Start,Next,Next"));
    QCOMPARE(f.buttons(), manualButtons);
    TForm1 &form = f.form;
    const QImage image = form.grab().toImage();
    auto inForm = [&form](const QWidget *widget, QRect local) {
        return QRect(widget->mapTo(&form, local.topLeft()), local.size());
    };

    QRect area;
    bool embossed = false;
    if (text == QLatin1String("screen")) {
        area = inForm(form.mOut->viewport(), form.mOut->viewport()->rect());
    } else if (text.startsWith(QLatin1String("cell"))) {
        TPanel *cell = text.endsWith(QLatin1Char('i')) ? form.z_i : form.z_a;
        area = inForm(cell, cell->rect().adjusted(4, 4, -4, -4));
    } else if (text == QLatin1String("task line")) {
        area = inForm(form.Label4, form.Label4->rect());
    } else if (text == QLatin1String("credit line")) {
        area = inForm(form.Label9, form.Label9->rect());
    } else if (text.startsWith(QLatin1String("tab"))) {
        QTabBar *tabs = TabBarOf(*form.PageControl1);
        area = inForm(tabs, tabs->tabRect(text.back().digitValue() - 1).adjusted(4, 4, -4, -4));
    } else if (text.startsWith(QLatin1String("button"))) {
        // The caption's ink, where the button's own grab shows it.
        TBitBtn *button = f.button(text.mid(7));
        const QImage face = button->grab().toImage();
        const std::optional<ButtonFace> shown = FindButtonFace(face, GlyphOf(button, face.devicePixelRatio()));
        QVERIFY2(shown, "glyph or caption not found");
        area = inForm(button, LogicalArea(face, shown->caption));
    } else if (text.startsWith(QLatin1String("code line"))) {
        const TLabel *line = TForm1TestAccess::codeLines(form).at(text.mid(10).toInt() - 1);
        area = inForm(line, line->rect());
    } else {
        const QWidget *label = form.findChild<QWidget *>(text);
        area = inForm(label, label->rect());
        embossed = true;
    }

    const Contrast contrast = measure(image, area, embossed);
    qInfo("%s: %.2f:1 (%s on %s)", QTest::currentDataTag(), contrast.ratio,
          qPrintable(contrast.text.name()), qPrintable(contrast.background.name()));
    QVERIFY2(contrast.ratio >= minimum, qPrintable(QStringLiteral("%1:1").arg(contrast.ratio, 0, 'f', 2)));
}

QTEST_MAIN(tst_Contrast)
#include "tst_contrast.moc"
