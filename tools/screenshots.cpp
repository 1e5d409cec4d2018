#include "Unit1.h"
#include "toolkit/runtime_p.h"
#include "toolkit/tapplication.h"
#include "toolkit/tbitbtn.h"

#include <QDir>
#include <QTextStream>

// Renders the lesson window offscreen at the start, in the middle of a run and
// at its end, into the folder given (docs/ when none is), for the README. The
// generator gets a fixed seed so that the pictures change only when the window
// does.

namespace {

bool save(TForm1 &form, const QDir &folder, const QString &name)
{
    const QString path = folder.filePath(name);
    if (!form.grab().save(path)) {
        QTextStream(stderr) << "screenshots: cannot write " << path << '\n';
        return false;
    }
    QTextStream(stdout) << path << '\n';
    return true;
}

void pressNext(TForm1 &form, int times)
{
    for (int k = 0; k < times; ++k)
        form.bbNext->click();
}

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_SCALE_FACTOR", "1");
    for (const char *name : {"QT_QPA_PLATFORMTHEME", "QT_STYLE_OVERRIDE", "QT_SCREEN_SCALE_FACTORS"})
        qunsetenv(name);
    TApplication app(argc, argv);
    const QDir folder(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("docs"));
    if (!folder.mkpath(QStringLiteral(".")))
        return 1;

    ProgramRandom() = SeededGenerator(2024);
    TForm1 form;
    form.show();
    bool saved = save(form, folder, QStringLiteral("window-start.png"));

    // Four numbers printed, the fourth just read from a: line 9 and an orange cell.
    form.bbStart->click();
    pressNext(form, 11);
    saved = save(form, folder, QStringLiteral("window-running.png")) && saved;

    pressNext(form, 20);
    saved = save(form, folder, QStringLiteral("window-end.png")) && saved;
    return saved ? 0 : 1;
}
