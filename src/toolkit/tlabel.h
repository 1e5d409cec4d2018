#ifndef TOOLKIT_TLABEL_H
#define TOOLKIT_TLABEL_H

#include "colors.h"

#include <QLabel>

enum class TAlignment { taLeftJustify, taCenter, taRightJustify };

// A one-line text that sizes itself to its caption (the toolkit's line height
// and text width), is drawn on its parent's background unless made opaque, and
// when disabled is drawn embossed: the text in the button-shadow colour over a
// button-highlight copy one pixel right and down. It never takes focus. Its
// colours live in its palette, resolved again whenever the palette or the
// theme changes; the embossed text keeps at least the contrast it has in the
// light theme, whatever the theme's shadow colour.
class TLabel : public QLabel
{
    Q_OBJECT

public:
    explicit TLabel(QWidget *parent);

    void setCaption(const QString &caption);
    QString caption() const { return text(); }
    void setAutoSize(bool on);
    void setTransparent(bool on);
    void setColor(const TColor &color);
    void setFontColor(const TColor &color);
    void setAlignment(TAlignment alignment);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // The embossed text's contrast on the face colour in the light theme.
    static constexpr double embossedContrast = 2.3;

protected:
    void changeEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void adjustBounds();
    void applyColors();
    TColor background() const;

    bool autoSize = true;
    bool transparent = true;
    TColor fill = clBtnFace();
    TColor textColor = clWindowText();
    TAlignment horizontal = TAlignment::taLeftJustify;
    TOwnPalette ownPalette;
};

#endif
