#ifndef TOOLKIT_TFORM_H
#define TOOLKIT_TFORM_H

#include <QMargins>
#include <QWidget>

// A top-level window with a fixed client area and a dialog frame: a title bar
// with a close button only, no resizing, minimising or maximising. It has its
// own taskbar button and, when first shown, centres its frame on the whole
// desktop, all monitors together. A window manager tells the size of its frame
// only once the window is on the screen, so the frame is centred again when its
// margins become known.
class TForm : public QWidget
{
    Q_OBJECT

public:
    TForm(const QString &caption, const QSize &clientSize);

protected:
    void changeEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void paintInButtonFace();
    void centreOnDesktop();

    bool placed = false;
    QMargins placedWithMargins;
    QPoint placedAt;
    int placements = 0;
};

#endif
