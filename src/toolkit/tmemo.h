#ifndef TOOLKIT_TMEMO_H
#define TOOLKIT_TMEMO_H

#include "colors.h"

#include <QPlainTextEdit>
#include <QStringList>

enum class TScrollStyle { ssNone, ssHorizontal, ssVertical, ssBoth };

// A read-only multi-line text whose text can still be selected and copied
// (mouse, keyboard, Ctrl+C and the context menu). Its text is seen as a list
// of lines in which a final empty line does not count, so an empty memo has
// no lines; lines can be appended to and added at the end. Its background
// colour lives in its palette, and its text colour is chosen to stay legible
// on it, resolved again whenever the palette or the theme changes. Its scroll
// bars fill their own background, in the colour that shows behind them
// anyway, so that a change of theirs repaints them alone and not the panels
// behind.
class TMemo : public QPlainTextEdit
{
    Q_OBJECT

public:
    explicit TMemo(QWidget *parent);

    void setScrollBars(TScrollStyle style);
    void setWordWrap(bool on);
    void setColor(const TColor &color);

    QStringList lines() const;
    void setLines(const QStringList &lines);
    void appendToLastLine(const QString &text);
    void addLine(const QString &text);

protected:
    void changeEvent(QEvent *event) override;

private:
    int lineCount() const;
    void insertAfterLastLine(const QString &text);
    void applyColors();

    TColor base = clWindow();
    TOwnPalette ownPalette;
};

#endif
