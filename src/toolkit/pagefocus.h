#ifndef TOOLKIT_PAGEFOCUS_H
#define TOOLKIT_PAGEFOCUS_H

#include <QList>
#include <QObject>
#include <QPointer>

#include <emscripten/val.h>

class QWidget;

// Qt's page mirrors the window's controls as elements for screen readers,
// behind a hidden button of its own, but the page's focus stays on Qt's
// canvas and text input while Tab moves the window's focus, so a screen
// reader hears nothing of where the learner is. The page gets a button of
// its own, the first stop of Tab from the top of the page (where Qt's canvas
// has the page's focus as the page opens), that turns the mirror on; from then on the
// page's focus follows the window's to the element that mirrors the focused
// control, an element that takes the page's focus (by a screen reader's own
// keys, or a touch) gives the window's focus to its control, and a disabled
// control's element is marked so. Keys on a control's element reach the
// window as they do on the canvas, since Qt's key handling sits above both.
// A learner who never presses the button gets the page as Qt makes it.
// Written for Qt 6.8's page, whose mirror moves no focus and whose element
// ids are the object names; Qt 6.11's moves the page's focus itself once its
// mirror is on, names its elements otherwise, and would need this revisited.
class PageFocus : public QObject
{
public:
    explicit PageFocus(QWidget *window);
    ~PageFocus() override;

    void turnOn();
    void buttonKey(const emscripten::val &event);
    void enteredWindow();
    void pageKey(const emscripten::val &event);
    void pageFocusMoved(const emscripten::val &event);
    void followSoon();
    void follow();
    void copy(const emscripten::val &event);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    emscripten::val elementOf(QWidget *widget) const;
    void mirrorState(QWidget *widget);

    QWidget *window;
    emscripten::val button;
    emscripten::val qtButton;
    QList<QPointer<QWidget>> controls;
    bool following = false;
    bool entered = false;
};

#endif
