#include "lesson.h"

#include <QApplication>
#include <QLabel>
#include <QWidget>

// The floor of this stack for the start-up and memory figures: an empty Qt
// Widgets window of the lesson window's size, built by the same toolchain.
// With the argument "text" it shows one line of text, a second reference that
// includes what the first text of any window costs (fonts found and loaded).
int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QWidget window;
    window.setFixedSize(854, 533);
    if (app.arguments().contains(QStringLiteral("text"))) {
        auto *line = new QLabel(Lesson::task, &window);
        line->move(8, 8);
    }
    window.show();
    return app.exec();
}
