#include "Unit1.h"
#include "replicawindow.h"
#include "textfloorwindow.h"
#include "toolkit/fonts.h"

#include <QAccessible>
#include <QApplication>
#include <QFile>
#include <QWindow>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>

// One start-up of the lesson window (bench_phases lesson), of its plain Qt
// replica (bench_phases replica), of the text floor (bench_phases text) or of
// an empty window of the same size (bench_phases empty, which needs no
// faces), cut into phases. At the end of each phase
// the time on the system's monotonic clock and the resident memory are
// noted; once the first frame is painted they are written, one
// "phase nanoseconds KiB" line each, to the file named by
// LESSON_BENCH_PHASES, and the window stays open until it is closed. The
// bench puts the times on its own clock, which started at the exec. With
// the further argument "quit" it ends there, at once, without tearing
// anything down, so that a profile of the run is one of the start-up alone.
//   main           the process is loaded and has reached main()
//   application    QApplication: platform plugin, X connection, palette
//   accessibility  the accessibility bridge, which Qt otherwise creates at
//                  the first widget that asks whether a client listens
//   faces          the window's Tahoma made known (font database filled)
//   window         the window and all its widgets constructed
//   shown          show(): polish, native window, layout
//   frame          the first expose handled: every widget painted, flushed

namespace {

struct Mark
{
    const char *phase;
    qint64 ns;
    qint64 kib;
};

QList<Mark> marks;

qint64 monotonicNs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

qint64 statusKiB(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(qsizetype(qstrlen(field))).trimmed().split(' ').first().toLongLong();
    }
    return -1;
}

void mark(const char *phase)
{
    const qint64 ns = monotonicNs();
    marks.append({phase, ns, statusKiB("VmRSS:")});
}

void writeMarks()
{
    QFile file(qEnvironmentVariable("LESSON_BENCH_PHASES"));
    if (!file.open(QIODevice::WriteOnly))
        return;
    for (const Mark &m : std::as_const(marks))
        file.write(QByteArray(m.phase) + ' ' + QByteArray::number(m.ns) + ' ' + QByteArray::number(m.kib) + '\n');
    file.write("peak 0 " + QByteArray::number(statusKiB("VmHWM:")) + '\n');
}

// Notes the end of the first expose of the watched window, the moment the
// widgets' first frame has been painted and handed to the X server.
class PhaseApplication : public QApplication
{
public:
    using QApplication::QApplication;

    QWidget *watched = nullptr;

    bool notify(QObject *receiver, QEvent *event) override
    {
        const bool result = QApplication::notify(receiver, event);
        if (watched && event->type() == QEvent::Expose && receiver == watched->windowHandle()
            && watched->windowHandle()->isExposed()) {
            watched = nullptr;
            mark("frame");
            writeMarks();
            if (arguments().contains(QLatin1String("quit")))
                std::_Exit(0);
        }
        return result;
    }
};

} // namespace

int main(int argc, char *argv[])
{
    mark("main");
    PhaseApplication app(argc, argv);
    mark("application");
    QAccessible::isActive();
    mark("accessibility");
    const QString which = app.arguments().value(1);
    if (which == QLatin1String("lesson"))
        EnsureWindowFaces();
    else if (which == QLatin1String("replica") || which == QLatin1String("text"))
        ReplicaWindow::registerFaces();
    mark("faces");
    std::unique_ptr<QWidget> window;
    if (which == QLatin1String("lesson")) {
        window = std::make_unique<TForm1>();
    } else if (which == QLatin1String("replica")) {
        window = std::make_unique<ReplicaWindow>();
    } else if (which == QLatin1String("text")) {
        window = std::make_unique<TextFloorWindow>();
    } else {
        window = std::make_unique<QWidget>();
        window->setFixedSize(854, 533);
    }
    mark("window");
    app.watched = window.get();
    window->show();
    mark("shown");
    return app.exec();
}
