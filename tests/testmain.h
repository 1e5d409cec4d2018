#ifndef TESTMAIN_H
#define TESTMAIN_H

#include "toolkit/tapplication.h"

#include <QTest>

// QTEST_MAIN with the program's own application object, so that a test's
// window is made on the platform as the program sets it up (its faces, its
// accessible roles, its keys).
#define LESSON_TEST_MAIN(TestObject) \
    int main(int argc, char *argv[]) \
    { \
        TApplication app(argc, argv); \
        app.setAttribute(Qt::AA_Use96Dpi, true); \
        TestObject tc; \
        QTEST_SET_MAIN_SOURCE_PATH \
        return QTest::qExec(&tc, argc, argv); \
    }

#endif
