#include "toolkit/tform.h"

#include "toolkit/colors.h"
#include "toolkit/fonts.h"
#include "toolkit/tdocklayout.h"

#include <QEvent>
#include <QScreen>
#include <QWindow>

TForm::TForm(const QString &caption, const QSize &clientSize)
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                           | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint
                           | Qt::MSWindowsFixedSizeDialogHint)
{
    new TDockLayout(this);
    EnsureWindowFaces();
    setWindowTitle(caption);
    setFixedSize(clientSize);
    QPalette p = palette();
    p.setColor(QPalette::Window, clBtnFace());
    setPalette(p);
    setAutoFillBackground(true);
}

QPoint TForm::FramePosition(const QSize &frame, const QRect &desktop, const QRect &available)
{
    const auto along = [](int size, int desktopStart, int desktopSize, int start, int room) {
        if (size > room)
            return start;
        const int centred = desktopStart + (desktopSize - size) / 2;
        return qBound(start, centred, start + room - size);
    };
    return {along(frame.width(), desktop.left(), desktop.width(), available.left(), available.width()),
            along(frame.height(), desktop.top(), desktop.height(), available.top(), available.height())};
}

void TForm::showEvent(QShowEvent *event)
{
    if (!placed) {
        placed = true;
        centreOnDesktop();
        if (QWindow *window = windowHandle())
            window->installEventFilter(this);
    }
    QWidget::showEvent(event);
}

bool TForm::eventFilter(QObject *watched, QEvent *event)
{
    auto *window = qobject_cast<QWindow *>(watched);
    if (window && (event->type() == QEvent::Expose || event->type() == QEvent::Move)
        && window->frameMargins() != placedWithMargins) {
        centreOnDesktop();
        // Once placed within its real frame the window is the user's to move.
        if (!placedWithMargins.isNull())
            window->removeEventFilter(this);
    }
    return QWidget::eventFilter(watched, event);
}

void TForm::centreOnDesktop()
{
    const QScreen *screen = this->screen();
    if (!screen)
        return;
    const QWindow *window = windowHandle();
    placedWithMargins = window ? window->frameMargins() : QMargins();
    const QSize frame = size().grownBy(placedWithMargins);
    const QPoint at = FramePosition(frame, screen->virtualGeometry(), screen->availableVirtualGeometry());
    setGeometry(QRect(at + QPoint(placedWithMargins.left(), placedWithMargins.top()), size()));
}
