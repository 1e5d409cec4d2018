#ifndef TOOLKIT_TBITBTN_H
#define TOOLKIT_TBITBTN_H

#include <QImage>
#include <QPixmap>
#include <QPushButton>

#include <optional>

// A push button with a picture left of its caption, the pair centred with a
// 4-pixel gap. The colour of the picture's bottom-left pixel is transparent.
// Disabled, the caption is greyed and the picture becomes an embossed grey
// silhouette of its dark pixels, so the symbol stays readable as a cut-out.
// A picture may have a twin drawn at twice the density ("name@2x.ext"), which
// is shown on high-density screens so that the symbol stays crisp there.
// A focused button that gets disabled, by its own press or by the program,
// hands the focus on to the next enabled button in tab order once the press
// or the program's step has been handled: Qt alone moves it away at the moment
// the button is disabled, before the handler has enabled the buttons that come
// next, and often to a control that is not a button at all. Click() presses
// the button for a keyboard shortcut: it acts as a click when the button is
// enabled, nothing otherwise, and hands the focus on as a press does.
class TBitBtn : public QPushButton
{
    Q_OBJECT

public:
    explicit TBitBtn(QWidget *parent);

    void setCaption(const QString &caption);
    QString caption() const { return text(); }
    void setGlyph(const QString &resource);
    void Click();

    static QImage transparentGlyph(const QImage &picture);
    static QImage disabledGlyph(const QImage &glyph);

protected:
    bool event(QEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    struct Glyph
    {
        QImage enabled;
        QImage disabled;
    };

    static Glyph prepared(const QImage &picture);
    const QImage &shownGlyph();
    template <typename Action>
    void handingFocusOn(Action action);
    void focusNextEnabledButton();
    void keepFocusOnButtons();

    static constexpr int glyphSpacing = 4;

    QString glyphResource;
    Glyph normalDensity;
    std::optional<Glyph> doubleDensity;
};

#endif
