#ifndef TOOLKIT_FONTS_H
#define TOOLKIT_FONTS_H

#include <QFont>
#include <QString>

// Fonts are given as face and character height in pixels, hinted fully so that
// text widths come out in whole pixels as the window description counts them.
// The window's faces are Tahoma and Courier New; where the desktop does not
// offer them, metric-compatible or narrower faces stand in, so that every text
// still fits where the window's layout gives it room. Where a family's bold
// face is no heavier than its regular one, bold is set in the regular face and
// emboldened, so that it looks bold.
QFont MakeFont(const QString &family, int pixelSize, bool bold = false);

// Makes the Tahoma that Debian's fonts-wine installs outside fontconfig's
// search path (under a data directory's wine/fonts) known to this process.
// Where there is no Tahoma at all, says so once on stderr, names the package
// that provides it, and lets a narrower face stand in. Safe to call more than
// once.
void EnsureWindowFaces();

#endif
