#ifndef TOOLKIT_TBITBTN_H
#define TOOLKIT_TBITBTN_H

#include <QImage>
#include <QPixmap>
#include <QPushButton>

// A push button with a picture left of its caption, the pair centred with a
// 4-pixel gap. The colour of the picture's bottom-left pixel is transparent.
// Disabled, the caption is greyed and the picture becomes an embossed grey
// silhouette of its dark pixels, so the symbol stays readable as a cut-out.
class TBitBtn : public QPushButton
{
    Q_OBJECT

public:
    explicit TBitBtn(QWidget *parent);

    void setCaption(const QString &caption);
    QString caption() const { return text(); }
    void setGlyph(const QString &resource);
    QImage glyph() const { return enabledGlyph; }

    static QImage transparentGlyph(const QImage &picture);
    static QImage disabledGlyph(const QImage &glyph);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    static constexpr int glyphSpacing = 4;

    QImage enabledGlyph;
    QImage greyGlyph;
};

#endif
