#ifndef REPLICAWINDOW_H
#define REPLICAWINDOW_H

#include <QWidget>

// The benchmark's floor for the lesson window: the same window, both tabs,
// with the same texts, faces, colours, sizes and button pictures, built from
// plain Qt widgets placed at fixed positions. It has no stepper and none of
// the toolkit layer, so what Project1 costs above it is the cost of that
// layer and of the lesson itself.
class ReplicaWindow : public QWidget
{
    Q_OBJECT

public:
    ReplicaWindow();

    // Makes the window's Tahoma known to the process, as the program does.
    static void registerFaces();
    // A face of the window: family, height in pixels, weight, fully hinted.
    static QFont face(const QString &family, int pixelSize, bool bold = false);
    // The lesson program, line by line.
    static const QStringList &program();

private:
    QWidget *addPanel(QWidget *parent, const QRect &at, bool framed, const QColor &fill = {});
    QWidget *addLabel(QWidget *parent, const QString &text, const QFont &font, const QPoint &at);
    void addButton(QWidget *parent, const QString &text, const QString &glyph, const QRect &at,
                   bool enabled);
};

#endif
