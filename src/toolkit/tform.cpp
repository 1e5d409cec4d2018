#include "tform.h"
#include "tform_p.h"

#include "colors.h"
#include "tdocklayout.h"

#include <QEvent>
#include <QScreen>
#include <QTimerEvent>
#include <QWindow>

TForm::TForm(const QString &caption, const QSize &clientSize)
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                           | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint
                           | Qt::MSWindowsFixedSizeDialogHint)
{
    new TDockLayout(this);
    setWindowTitle(caption);
    setFixedSize(clientSize);
    paintInButtonFace();
    setAutoFillBackground(true);
}

void TForm::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ApplicationPaletteChange)
        paintInButtonFace();
    QWidget::changeEvent(event);
}

void TForm::paintInButtonFace()
{
    QPalette p;
    p.setColor(QPalette::Window, clBtnFace());
    setPalette(p);
}

QPoint FramePosition(const QSize &frame, const QRect &desktop, const QRect &available)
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
        if (QWindow *window = windowHandle()) {
            placing = true;
            window->installEventFilter(this);
        }
    }
    QWidget::showEvent(event);
}

bool TForm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == windowHandle() && (event->type() == QEvent::Expose || event->type() == QEvent::Move))
        followFrame();
    return QWidget::eventFilter(watched, event);
}

void TForm::timerEvent(QTimerEvent *event)
{
    if (settling == 0 || event->timerId() != settling)
        return QWidget::timerEvent(event);
    // Nothing has moved the window since it stood where it was put: the
    // user's to move now.
    stopSettling();
    placing = false;
    if (QWindow *window = windowHandle())
        window->removeEventFilter(this);
}

void TForm::followFrame()
{
    const QWindow *window = windowHandle();
    if (!placing || !window)
        return;
    // While a window manager is building its frame, Qt may measure it
    // before it has its size (KWin's is 1 x 1 at first), which gives
    // negative margins: those say nothing about the frame to come.
    const QMargins margins = window->frameMargins();
    if (margins.left() < 0 || margins.top() < 0 || margins.right() < 0 || margins.bottom() < 0)
        return;
    const bool framed = !margins.isNull();
    const QPoint off = window->position() - placedAt;
    if (framed && margins == placedWithMargins && qAbs(off.x()) <= 1 && qAbs(off.y()) <= 1) {
        // Where it was put within its real frame, as far as Qt knows (at a
        // fractional scale, to the pixel the window system rounds to): Qt
        // gives back the position asked for until the window manager says
        // otherwise, which may come later still, or never where it agrees.
        if (settling == 0)
            settling = startTimer(settleTime);
    } else if (margins != placedWithMargins || (framed && placements < 3)) {
        // Not yet framed, or the window manager's own placement won over
        // the program's: a manager that insists has its way.
        centreOnDesktop();
    }
}

void TForm::stopSettling()
{
    if (settling != 0)
        killTimer(settling);
    settling = 0;
}

void TForm::centreOnDesktop()
{
    const QScreen *screen = this->screen();
    if (!screen)
        return;
    QWindow *window = windowHandle();
    placedWithMargins = window ? window->frameMargins() : QMargins();
    const QSize frame = size().grownBy(placedWithMargins);
    const QPoint at = FramePosition(frame, screen->virtualGeometry(), screen->availableVirtualGeometry());
    placedAt = at + QPoint(placedWithMargins.left(), placedWithMargins.top());
    ++placements;
    stopSettling();
    // Once the window is on the screen, the form hears where the window
    // manager put it only after the window does, and takes a request for
    // where it thinks it already stands as no request: ask the window.
    if (placing)
        window->setGeometry(QRect(placedAt, size()));
    else
        setGeometry(QRect(placedAt, size()));
}
