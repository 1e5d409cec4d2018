#ifndef TOOLKIT_TPANEL_H
#define TOOLKIT_TPANEL_H

#include "toolkit/colors.h"

#include <QString>
#include <QWidget>

class TDockLayout;

enum class TBevelCut { bvNone, bvLowered, bvRaised };

// A container that docks its children inside a client area framed by an
// optional sunken 3-D edge, an outer and an inner bevel and a border width,
// paints either its own colour or lets its parent's background show, and can
// show a one-line caption centred both ways, which screen readers are given
// as the panel's description.
class TPanel : public QWidget
{
    Q_OBJECT

public:
    explicit TPanel(QWidget *parent);

    void setBevelOuter(TBevelCut cut);
    void setBevelInner(TBevelCut cut);
    void setSunkenEdge(bool on);
    void setBorderWidth(int width);
    void setParentBackground(bool on);
    void setColor(const TColor &color);
    TColor color() const { return fill; }
    void setCaption(const QString &text);
    QString caption() const { return text; }
    void setFontColor(const TColor &color);
    TColor fontColor() const { return textColor; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void updateClientArea();

    TDockLayout *clientLayout;
    TBevelCut outer = TBevelCut::bvRaised;
    TBevelCut inner = TBevelCut::bvNone;
    bool sunkenEdge = false;
    int bevelWidth = 1;
    int borderWidth = 0;
    bool parentBackground = true;
    TColor fill;
    QString text;
    TColor textColor;
};

#endif
