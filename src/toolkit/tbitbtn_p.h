#ifndef TOOLKIT_TBITBTN_P_H
#define TOOLKIT_TBITBTN_P_H

//
// Not part of the toolkit's interface: what a button makes of its picture,
// for the tests.
//

#include <QImage>

// The picture a disabled button shows: the embossed grey silhouette of the
// glyph's dark pixels, in the theme's shadow and highlight colours.
QImage DisabledGlyph(const QImage &glyph);

#endif
