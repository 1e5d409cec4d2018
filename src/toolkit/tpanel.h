#ifndef TOOLKIT_TPANEL_H
#define TOOLKIT_TPANEL_H

#include "colors.h"

#include <QString>
#include <QWidget>

class TDockLayout;

enum class TBevelCut { bvNone, bvLowered, bvRaised };

// A container that docks its children inside a client area framed by an
// optional sunken 3-D edge, an outer and an inner bevel and a border width,
// paints either its own colour or lets its parent's background show, and can
// show a one-line caption centred both ways, which screen readers are given
// as the panel's description. Its colour and its caption's colour live in its
// palette, resolved again whenever the palette or the theme changes.
class TPanel : public QWidget
{
    Q_OBJECT

public:
    explicit TPanel(QWidget *parent);

    void setBevelOuter(TBevelCut cut);
    void setSunkenEdge(bool on);
    void setBorderWidth(int width);
    void setParentBackground(bool on);
    void setColor(const TColor &color);
    void setCaption(const QString &text);
    QString caption() const { return text; }
    void setFontColor(const TColor &color);

    // The colour that shows behind the panel's children: its own, or when it
    // lets its parent's background show, the parent's.
    TColor background() const;
    // What shows behind a widget that lets its parent's background through:
    // the parent panel's background, or the button face of the form.
    static TColor backgroundBehind(const QWidget *widget);

signals:
    void captionChanged(const QString &caption);

protected:
    void changeEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void updateClientArea();
    void applyColors();

    TDockLayout *clientLayout;
    TBevelCut outer = TBevelCut::bvRaised;
    bool sunkenEdge = false;
    int bevelWidth = 1;
    int borderWidth = 0;
    bool parentBackground = true;
    TColor fill = clBtnFace();
    QString text;
    TColor textColor = clWindowText();
    TOwnPalette ownPalette;
};

#endif
