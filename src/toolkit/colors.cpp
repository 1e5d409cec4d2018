#include "colors.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScopedValueRollback>
#include <QWidget>

#include <algorithm>

namespace {

// The fifth root of x in (0, 1], by Newton's method from 1, which falls
// towards the root and stops where rounding no longer lets it fall. The
// contrast of the disabled labels is needed for the first frame, and libm's
// pow would bring its code and tables into the start-up's memory for it.
double fifthRoot(double x)
{
    double root = 1.0;
    for (;;) {
        const double square = root * root;
        const double next = (4.0 * root + x / (square * square)) / 5.0;
        if (!(next < root))
            return root;
        root = next;
    }
}

double relativeLuminance(const QColor &color)
{
    // s^2.4 is s^2 times the fifth root of s^2.
    auto linear = [](double channel) {
        if (channel <= 0.04045)
            return channel / 12.92;
        const double s = (channel + 0.055) / 1.055;
        return s * s * fifthRoot(s * s);
    };
    return 0.2126 * linear(color.redF()) + 0.7152 * linear(color.greenF())
           + 0.0722 * linear(color.blueF());
}

QColor mixed(const QColor &from, const QColor &to, double share)
{
    auto channel = [share](int a, int b) { return qRound(a + (b - a) * share); };
    return QColor(channel(from.red(), to.red()), channel(from.green(), to.green()),
                  channel(from.blue(), to.blue()));
}

} // namespace

QColor TColor::value() const
{
    if (isSystem())
        return QGuiApplication::palette().color(QPalette::Active, systemRole);
    return QColor(fixed);
}

TColor clBtnFace() { return TColor(QPalette::Button); }
TColor clInfoBk() { return TColor(QPalette::ToolTipBase); }
TColor clWindow() { return TColor(QPalette::Base); }
TColor clWindowText() { return TColor(QPalette::WindowText); }
TColor clBtnShadow() { return TColor(QPalette::Dark); }
TColor clBtnHighlight() { return TColor(QPalette::Light); }

double ContrastRatio(const QColor &first, const QColor &second)
{
    const double a = relativeLuminance(first);
    const double b = relativeLuminance(second);
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

QColor WithContrast(const QColor &text, const QColor &background, double minimum)
{
    if (ContrastRatio(text, background) >= minimum)
        return text;
    const QColor black(0, 0, 0);
    const QColor white(255, 255, 255);
    const QColor far = ContrastRatio(black, background) > ContrastRatio(white, background) ? black : white;
    // The least step towards the far end that reaches the contrast, to the
    // nearest 1/256, so the text keeps as much of its own hue as it can.
    int low = 0;
    int high = 256;
    while (low < high) {
        const int middle = (low + high) / 2;
        if (ContrastRatio(mixed(text, far, middle / 256.0), background) >= minimum)
            high = middle;
        else
            low = middle + 1;
    }
    return mixed(text, far, low / 256.0);
}

QColor LegibleText(const TColor &text, const TColor &background)
{
    if (text.isSystem() == background.isSystem())
        return text;
    return WithContrast(text, background, 4.5);
}

void TOwnPalette::set(QWidget *widget, const QPalette &palette)
{
    const QScopedValueRollback<bool> guard(setting, true);
    widget->setPalette(palette);
}

bool TOwnPalette::changedOutside(const QEvent *event) const
{
    const bool paletteEvent = event->type() == QEvent::PaletteChange
                              || event->type() == QEvent::ApplicationPaletteChange;
    return paletteEvent && !setting;
}
