#include "toolkit/ttabsheet.h"

#include "toolkit/tdocklayout.h"
#include "toolkit/tpagecontrol.h"

TTabSheet::TTabSheet(TPageControl *pageControl, const QString &caption)
    : QWidget(pageControl)
    , text(caption)
{
    new TDockLayout(this);
    setAutoFillBackground(true);
    pageControl->addPage(this);
}
