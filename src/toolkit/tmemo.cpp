#include "tmemo.h"
#include "tscrollbar.h"

#include <QEvent>
#include <QTextBlock>
#include <QTextCursor>

TMemo::TMemo(QWidget *parent)
    : QPlainTextEdit(parent)
{
    setReadOnly(true);
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    setUndoRedoEnabled(false);
    setFocusPolicy(Qt::StrongFocus);
    setVerticalScrollBar(new TScrollBar(Qt::Vertical));
    setHorizontalScrollBar(new TScrollBar(Qt::Horizontal));
}

void TMemo::setScrollBars(TScrollStyle style)
{
    const bool horizontal = style == TScrollStyle::ssHorizontal || style == TScrollStyle::ssBoth;
    const bool vertical = style == TScrollStyle::ssVertical || style == TScrollStyle::ssBoth;
    setHorizontalScrollBarPolicy(horizontal ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(vertical ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
}

void TMemo::setWordWrap(bool on)
{
    setLineWrapMode(on ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
}

void TMemo::setColor(const TColor &color)
{
    base = color;
    applyColors();
}

void TMemo::applyColors()
{
    QPalette p;
    p.setColor(QPalette::Base, base);
    p.setColor(QPalette::Text, LegibleText(TColor(QPalette::Text), base));
    ownPalette.set(this, p);
}

void TMemo::changeEvent(QEvent *event)
{
    if (ownPalette.changedOutside(event))
        applyColors();
    QPlainTextEdit::changeEvent(event);
}

QStringList TMemo::lines() const
{
    QStringList result = toPlainText().split(QLatin1Char('\n'));
    if (result.last().isEmpty())
        result.removeLast();
    return result;
}

int TMemo::lineCount() const
{
    const QTextDocument *doc = document();
    int count = doc->blockCount();
    if (doc->lastBlock().text().isEmpty())
        --count;
    return count;
}

void TMemo::setLines(const QStringList &lines)
{
    setPlainText(lines.join(QLatin1Char('\n')));
}

void TMemo::appendToLastLine(const QString &text)
{
    insertAfterLastLine(text);
}

void TMemo::addLine(const QString &text)
{
    insertAfterLastLine(lineCount() == 0 ? text : QLatin1Char('\n') + text);
}

void TMemo::insertAfterLastLine(const QString &text)
{
    const int count = lineCount();
    if (count == 0) {
        setPlainText(text);
        return;
    }
    QTextCursor cursor(document()->findBlockByNumber(count - 1));
    cursor.movePosition(QTextCursor::EndOfBlock);
    cursor.insertText(text);
}
