#ifndef TOOLKIT_TTABSHEET_H
#define TOOLKIT_TTABSHEET_H

#include <QWidget>

class TPageControl;

// One page of a page control: a plain body in the face colour whose children
// dock inside it. The caption is shown on the page's tab.
class TTabSheet : public QWidget
{
    Q_OBJECT

public:
    TTabSheet(TPageControl *pageControl, const QString &caption);

    QString caption() const { return text; }

private:
    QString text;
};

#endif
