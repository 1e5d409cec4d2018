#ifndef TOOLKIT_TPAGECONTROL_P_H
#define TOOLKIT_TPAGECONTROL_P_H

//
// Not part of the toolkit's interface: the parts of a page control the tests
// look at and click, as the learner sees them.
//

#include "tpagecontrol.h"
#include "ttabsheet.h"

#include <QTabBar>

inline QTabBar *TabBarOf(const TPageControl &control)
{
    return control.findChild<QTabBar *>(QString(), Qt::FindDirectChildrenOnly);
}

// The page on show, or none.
inline TTabSheet *ShownPage(const TPageControl &control)
{
    for (TTabSheet *page : control.findChildren<TTabSheet *>(QString(), Qt::FindDirectChildrenOnly))
        if (!page->isHidden())
            return page;
    return nullptr;
}

#endif
