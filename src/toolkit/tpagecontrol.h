#ifndef TOOLKIT_TPAGECONTROL_H
#define TOOLKIT_TPAGECONTROL_H

#include <QList>
#include <QWidget>

class QTabBar;
class TTabSheet;

// Tabs over a framed page area. The page area is inset from the control's
// edges by the classic toolkit's measures (4 pixels at the sides and bottom,
// 24 at the top, under the tabs), so a page's size follows from the control's.
class TPageControl : public QWidget
{
    Q_OBJECT

public:
    explicit TPageControl(QWidget *parent);

    void addPage(TTabSheet *page);

    static constexpr int sideInset = 4;
    static constexpr int topInset = 24;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void showPage(int index);
    QRect pageRect() const;

    QTabBar *tabs;
    QList<TTabSheet *> pages;
};

#endif
