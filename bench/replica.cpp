/*
 * Shows the replica window and runs the event loop until exit.
 */
#include "replicawindow.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    ReplicaWindow window;
    window.show();
    return app.exec();
}
