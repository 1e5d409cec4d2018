#ifndef TOOLKIT_TEXTMETRICS_H
#define TOOLKIT_TEXTMETRICS_H

#include <QFont>
#include <QString>

// Labels and captions are measured as the classic toolkit measures them: the
// line height is the font's Windows ascent plus descent, each rounded at the
// pixel size, which is taller than Qt's line height for faces that ask for
// typographic metrics (Tahoma does). Text is drawn on that ascent's baseline.
struct TTextMetrics
{
    int ascent = 0;
    int height = 0;
};

TTextMetrics TextMetrics(const QFont &font);
int TextWidth(const QFont &font, const QString &text);

#endif
