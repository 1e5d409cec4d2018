#ifndef TOOLKIT_TFORM_H
#define TOOLKIT_TFORM_H

#include <QWidget>

// A top-level window with a fixed client area and a dialog frame: a title bar
// with a close button only, no resizing, minimising or maximising. It has its
// own taskbar button and, when first shown, centres its frame on the whole
// desktop, all monitors together.
class TForm : public QWidget
{
    Q_OBJECT

public:
    TForm(const QString &caption, const QSize &clientSize);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void centreOnDesktop();

    bool placed = false;
};

#endif
