#include "tform.h"
#include "tform_p.h"

#include "accessibility.h"
#include "colors.h"
#include "fonts.h"
#include "tdocklayout.h"

#include <QEvent>
#include <QScreen>
#include <QWindow>
#if QT_CONFIG(thread)
#include <QThreadPool>
#endif

TForm::TForm(const QString &caption, const QSize &clientSize)
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                           | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint
                           | Qt::MSWindowsFixedSizeDialogHint)
{
#if QT_CONFIG(thread)
    // Qt's raster engine splits fills of many spans (the long edges of the
    // page frame and the scroll bars) over the global thread pool, which
    // started a thread per core for the first frame alone, each with its own
    // stack and heap: one is enough for a window this size.
    QThreadPool::globalInstance()->setMaxThreadCount(1);
#endif
    EnsureAccessibleRoles();
    new TDockLayout(this);
    WhileAccessibilityBusConnects(EnsureWindowFaces);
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
        if (QWindow *window = windowHandle())
            window->installEventFilter(this);
    }
    QWidget::showEvent(event);
}

bool TForm::eventFilter(QObject *watched, QEvent *event)
{
    auto *window = qobject_cast<QWindow *>(watched);
    if (window && (event->type() == QEvent::Expose || event->type() == QEvent::Move)) {
        // While a window manager is building its frame, Qt may measure it
        // before it has its size (KWin's is 1 x 1 at first), which gives
        // negative margins: those say nothing about the frame to come.
        const QMargins margins = window->frameMargins();
        if (margins.left() < 0 || margins.top() < 0 || margins.right() < 0 || margins.bottom() < 0)
            return QWidget::eventFilter(watched, event);
        const bool framed = !margins.isNull();
        if (framed && margins == placedWithMargins && geometry().topLeft() == placedAt) {
            // Seen where it was put within its real frame: the user's to move now.
            window->removeEventFilter(this);
        } else if (margins != placedWithMargins || (framed && placements < 3)) {
            // Not yet framed, or the window manager's first placement won
            // over the program's: a manager that insists has its way.
            centreOnDesktop();
        }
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
    placedAt = at + QPoint(placedWithMargins.left(), placedWithMargins.top());
    ++placements;
    setGeometry(QRect(placedAt, size()));
}
