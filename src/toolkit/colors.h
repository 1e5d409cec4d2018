#ifndef TOOLKIT_COLORS_H
#define TOOLKIT_COLORS_H

#include <QColor>
#include <QMetaType>
#include <QPalette>

class QEvent;
class QWidget;

// The window is described in the classic toolkit's colour names: fixed RGB
// values, and system colours, which name a role of the Qt palette and take
// its colour whenever they are drawn, so the window follows the desktop and
// its theme changes the way the original followed its own.
//
// A text is drawn in its own colour only where that stays legible. Where a
// fixed colour meets a system one (a system text colour on a fixed
// background, or the reverse), the two come from different worlds and may
// clash in some theme; there the text colour is moved towards black or white
// until it reaches the contrast of ordinary text. In the light theme every
// such pair already reaches it, and nothing changes.
class TColor
{
public:
    constexpr TColor() = default;
    constexpr TColor(int red, int green, int blue)
        : fixed(qRgb(red, green, blue))
    {
    }
    constexpr explicit TColor(QPalette::ColorRole role)
        : systemRole(role)
    {
    }

    bool isSystem() const { return systemRole != QPalette::NoRole; }
    QColor value() const;
    QRgb rgb() const { return value().rgb(); }
    QString name() const { return value().name(); }
    operator QColor() const { return value(); }

    bool operator==(const TColor &other) const = default;

private:
    QRgb fixed = qRgb(0, 0, 0);
    QPalette::ColorRole systemRole = QPalette::NoRole;
};
Q_DECLARE_METATYPE(TColor)

inline constexpr TColor clWhite(255, 255, 255);
inline constexpr TColor clBlack(0, 0, 0);
inline constexpr TColor clYellow(255, 255, 0);
inline constexpr TColor clBlue(0, 0, 255);
inline constexpr TColor clMaroon(128, 0, 0);
inline constexpr TColor clCream(255, 251, 240);

TColor clBtnFace();
TColor clInfoBk();
TColor clWindow();
TColor clWindowText();
TColor clBtnShadow();
TColor clBtnHighlight();

// WCAG contrast ratio of two colours, 1 to 21.
double ContrastRatio(const QColor &first, const QColor &second);

// The colour to draw a text of colour text on background with: text itself,
// or, where the two come from different worlds and clash, text moved towards
// black or white until it reaches ordinary text's contrast of 4.5:1.
QColor LegibleText(const TColor &text, const TColor &background);

// text as it is if it has at least the given contrast on background, else
// moved towards black or white until it has.
QColor WithContrast(const QColor &text, const QColor &background, double minimum);

// The palette a component works its colours out into. Setting it sends the
// component a palette change of its own, which must not be taken for a change
// of theme or of a parent's colours, or every colour change would be worked
// out twice.
class TOwnPalette
{
public:
    void set(QWidget *widget, const QPalette &palette);
    // A palette or theme change that came from outside, after which the
    // component's colours are worked out again.
    bool changedOutside(const QEvent *event) const;

private:
    bool setting = false;
};

#endif
