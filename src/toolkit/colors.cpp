#include "toolkit/colors.h"

#include <QGuiApplication>
#include <QPalette>

namespace {

TColor systemColor(QPalette::ColorRole role)
{
    return QGuiApplication::palette().color(QPalette::Active, role);
}

} // namespace

TColor clBtnFace() { return systemColor(QPalette::Button); }
TColor clInfoBk() { return systemColor(QPalette::ToolTipBase); }
TColor clWindowText() { return systemColor(QPalette::WindowText); }
TColor clBtnShadow() { return systemColor(QPalette::Dark); }
TColor clBtnHighlight() { return systemColor(QPalette::Light); }
TColor cl3DDkShadow() { return systemColor(QPalette::Shadow); }
TColor cl3DLight() { return systemColor(QPalette::Midlight); }
