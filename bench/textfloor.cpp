/*
 * Shows the text-only window and runs the event loop until exit.
 */
#include "textfloorwindow.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    TextFloorWindow window;
    window.show();
    return app.exec();
}
