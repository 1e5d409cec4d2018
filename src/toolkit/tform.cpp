#include "toolkit/tform.h"

#include "toolkit/accessibility.h"
#include "toolkit/colors.h"
#include "toolkit/fonts.h"
#include "toolkit/tdocklayout.h"

#include <QGuiApplication>
#include <QScreen>

TForm::TForm(const QString &caption, const QSize &clientSize)
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                           | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint
                           | Qt::MSWindowsFixedSizeDialogHint)
{
    EnsureAccessibleRoles();
    new TDockLayout(this);
    EnsureWindowFaces();
    setWindowTitle(caption);
    setFixedSize(clientSize);
    QPalette p = palette();
    p.setColor(QPalette::Window, clBtnFace());
    setPalette(p);
    setAutoFillBackground(true);
}

void TForm::showEvent(QShowEvent *event)
{
    if (!placed) {
        placed = true;
        centreOnDesktop();
    }
    QWidget::showEvent(event);
}

void TForm::centreOnDesktop()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect desktop = screen->virtualGeometry();
    const QSize frame = frameGeometry().size();
    move(desktop.left() + (desktop.width() - frame.width()) / 2,
         desktop.top() + (desktop.height() - frame.height()) / 2);
}
