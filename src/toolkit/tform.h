#ifndef TOOLKIT_TFORM_H
#define TOOLKIT_TFORM_H

#include <QMargins>
#include <QWidget>

#include <chrono>

// A top-level window with a fixed client area and a dialog frame: a title bar
// with a close button only, no resizing, minimising or maximising. It has its
// own taskbar button and, when first shown, centres its frame on the whole
// desktop, all monitors together. A window manager tells the size of its frame
// only once the window is on the screen, and may place the window by its own
// rules after that, so the frame is centred again when its margins become
// known or the manager moves it before it has stood still for a moment.
class TForm : public QWidget
{
    Q_OBJECT

public:
    TForm(const QString &caption, const QSize &clientSize);

protected:
    void changeEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void timerEvent(QTimerEvent *event) override;

private:
    void paintInButtonFace();
    void centreOnDesktop();
    void followFrame();
    void stopSettling();

    // How long the window must stand where it was put before a move is the
    // user's: a window manager answers a request within moments.
    static constexpr std::chrono::milliseconds settleTime{1000};

    bool placed = false;
    bool placing = false;
    int settling = 0;
    QMargins placedWithMargins;
    QPoint placedAt;
    int placements = 0;
};

#endif
