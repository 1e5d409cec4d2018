#ifndef TOOLKIT_COLORS_H
#define TOOLKIT_COLORS_H

#include <QColor>

// The window is described in the classic toolkit's colour names: fixed RGB
// values, plus the system colours, which here come from the Qt palette so the
// window follows the desktop the way the original followed its own.
using TColor = QColor;

inline const TColor clWhite(255, 255, 255);
inline const TColor clBlack(0, 0, 0);
inline const TColor clYellow(255, 255, 0);
inline const TColor clBlue(0, 0, 255);
inline const TColor clMaroon(128, 0, 0);
inline const TColor clCream(255, 251, 240);

TColor clBtnFace();
TColor clInfoBk();
TColor clWindowText();
TColor clBtnShadow();
TColor clBtnHighlight();
TColor cl3DDkShadow();
TColor cl3DLight();

#endif
