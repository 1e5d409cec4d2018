#include "ttabsheet.h"

#include "tdocklayout.h"
#include "tpagecontrol.h"

TTabSheet::TTabSheet(TPageControl *pageControl, const QString &caption)
    : QWidget(pageControl)
    , text(caption)
{
    new TDockLayout(this);
    setAutoFillBackground(true);
    pageControl->addPage(this);
}
