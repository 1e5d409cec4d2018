#ifndef TEXTFLOORWINDOW_H
#define TEXTFLOORWINDOW_H

#include <QWidget>

// The benchmark's text floor for the lesson window's start-up: one plain
// widget of the window's size that loads the window's faces (the same
// families, sizes and weights) and paints, in one paint event, the texts the
// window's first frame shows, each where the window shows it. No other
// widget, no frame, no picture: what the lesson window costs above it is what
// its widgets, pictures and toolkit add to the texts any such window needs.
class TextFloorWindow : public QWidget
{
    Q_OBJECT

public:
    TextFloorWindow();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    struct Text
    {
        QFont font;
        QPoint at;
        QString text;
    };
    QList<Text> texts;
};

#endif
