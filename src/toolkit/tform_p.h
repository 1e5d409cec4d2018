#ifndef TOOLKIT_TFORM_P_H
#define TOOLKIT_TFORM_P_H

//
// Not part of the toolkit's interface: what a form works out, for the tests.
//

#include <QPoint>
#include <QRect>
#include <QSize>

// Where a frame of this size goes: centred on the desktop along each axis
// where it fits in the available area, otherwise at that area's start, so
// that its title bar can always be reached.
QPoint FramePosition(const QSize &frame, const QRect &desktop, const QRect &available);

#endif
