#ifndef TOOLKIT_TBITBTN_H
#define TOOLKIT_TBITBTN_H

#include <QImage>
#include <QPointer>
#include <QPushButton>

class QTimer;

// A push button with a picture left of its caption, the pair centred with a
// 4-pixel gap. The picture is an icon: its transparent colour is marked in the
// file, and a twin drawn at twice the density ("name@2x.ext") is read and
// shown on high-density screens, so that the symbol stays crisp there.
// Disabled, the caption is greyed and the picture becomes an embossed grey
// silhouette of its dark pixels, so the symbol stays readable as a cut-out:
// the icon's disabled pixmaps, made from its normal ones in the theme's
// shadow and highlight colours.
// A focused button that gets disabled, by its own press or by the program,
// keeps the focus until the press or the program's step has been handled, and
// then hands it on to the next enabled button in tab order, unless the program
// has given it elsewhere: Qt alone moves it away at the moment the button is
// disabled, before the handler has enabled the buttons that come next, often
// to a control that is not a button at all, and a screen reader hears of every
// move on the way. A program that has just announced something a screen
// reader must say first can keep the focus on the disabled button a moment
// longer and name the button it goes to then (handFocusLater): a screen
// reader may put a move of the focus ahead of an announcement still in its
// queue. pressForKey()
// presses the button for a key that stands for it: a click when the button is
// enabled, nothing otherwise, and the focus handed on as a press does.
class TBitBtn : public QPushButton
{
    Q_OBJECT

public:
    explicit TBitBtn(QWidget *parent);

    void setCaption(const QString &caption);
    void setGlyph(const QString &resource);
    void pressForKey();
    void handFocusLater(TBitBtn *next, int msec);

protected:
    void changeEvent(QEvent *event) override;
    bool event(QEvent *event) override;
    bool focusNextPrevChild(bool next) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void makeGlyph();
    template <typename Action>
    void handingFocusOn(Action action);
    void handFocusOn();

    static constexpr int glyphSpacing = 4;

    QString glyphResource;
    QTimer *handTimer = nullptr;
    QPointer<TBitBtn> handTo;
};

#endif
