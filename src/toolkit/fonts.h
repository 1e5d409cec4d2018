#ifndef TOOLKIT_FONTS_H
#define TOOLKIT_FONTS_H

#include <QFont>
#include <QString>

// Fonts are given as face and character height in pixels, hinted fully so that
// text widths come out in whole pixels as the window description counts them.
// The window's faces are Tahoma and Courier New; where the desktop does not
// offer them, the platform's sans and mono faces stand in.
QFont TFont(const QString &family, int pixelSize, bool bold = false);

// Makes the Tahoma that Debian's fonts-wine installs outside fontconfig's
// search path known to this process. Does nothing when Tahoma already resolves
// or the files are not there; safe to call more than once.
void EnsureWindowFaces();

#endif
