#ifndef TOOLKIT_TBITBTN_H
#define TOOLKIT_TBITBTN_H

#include <QImage>
#include <QPushButton>

// A push button with a picture left of its caption, the pair centred with a
// 4-pixel gap. The picture is an icon: its transparent colour is marked in the
// file, and a twin drawn at twice the density ("name@2x.ext") is read and
// shown on high-density screens, so that the symbol stays crisp there.
// Disabled, the caption is greyed and the picture becomes an embossed grey
// silhouette of its dark pixels, so the symbol stays readable as a cut-out:
// the icon's disabled pixmaps, made from its normal ones in the theme's
// shadow and highlight colours.
// A focused button that gets disabled, by its own press or by the program,
// hands the focus on to the next enabled button in tab order once the press
// or the program's step has been handled: Qt alone moves it away at the moment
// the button is disabled, before the handler has enabled the buttons that come
// next, and often to a control that is not a button at all. pressForKey()
// presses the button for a key that stands for it: a click when the button is
// enabled, nothing otherwise, and the focus handed on as a press does.
class TBitBtn : public QPushButton
{
    Q_OBJECT

public:
    explicit TBitBtn(QWidget *parent);

    void setCaption(const QString &caption);
    QString caption() const { return text(); }
    void setGlyph(const QString &resource);
    void pressForKey();

protected:
    void changeEvent(QEvent *event) override;
    bool event(QEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void makeGlyph();
    template <typename Action>
    void handingFocusOn(Action action);
    void focusNextEnabledButton();
    void keepFocusOnButtons();

    static constexpr int glyphSpacing = 4;

    QString glyphResource;
};

#endif
