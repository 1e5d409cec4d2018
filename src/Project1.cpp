/*
 * Exits with 1 before any application object is made if no display is found; otherwise runs the
 * lesson form.
 */
#include "Unit1.h"
#include "toolkit/tapplication.h"

#include <cstdio>

int main(int argc, char *argv[])
{
    if (!TApplication::hasDisplay(argc, argv)) {
        std::fputs("Project1: there is no display to open the window on (DISPLAY is not set).\n", stderr);
        return 1;
    }
    TApplication app(argc, argv);
    TForm1 Form1;
    TApplication::showWindow(&Form1);
    return app.exec();
}
