#include "Unit1.h"
#include "repaintnow.h"
#include "toolkit/tapplication.h"
#include "toolkit/ttimer_p.h"
#include "toolkit/tbitbtn.h"
#include "toolkit/ttimer.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QSet>
#include <QTest>

#include <cstdio>

// The in-process half of the benchmark, one measurement per run of the
// program, printed as "name value value ..." lines for the bench driver:
//   bench_probe steps N    N steps, each DoStep and the repaint it causes;
//                          before them, the paints of a few steps (each
//                          step's painted widgets on stderr when
//                          LESSON_BENCH_PAINTS is set)
//   bench_probe cadence R  R automatic runs in real time on the event loop
//   bench_probe runs N     resident memory after 1 and after N complete runs

namespace {

void print(const char *name, const QList<qint64> &values)
{
    std::printf("%s", name);
    for (qint64 value : values)
        std::printf(" %lld", value);
    std::printf("\n");
    std::fflush(stdout);
}

qint64 residentKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong();
    }
    return -1;
}

// Notes the widgets a step paints, in order, to show that a measured step
// really repainted and how often it painted each widget.
class PaintCounter : public QObject
{
public:
    QList<QObject *> painted;

    int repeats() const
    {
        const QSet<QObject *> distinct(painted.cbegin(), painted.cend());
        return int(painted.size() - distinct.size());
    }

    QString names() const
    {
        QStringList names;
        for (QObject *widget : painted) {
            QString name = widget->objectName();
            if (name.isEmpty())
                name = QString::fromLatin1(widget->metaObject()->className());
            names.append(name);
        }
        return names.join(QLatin1Char(','));
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            painted.append(watched);
        return false;
    }
};

// The repaint a change causes, delivered now (see RepaintNow).
TForm1 *shown = nullptr;

void repaint()
{
    RepaintNow(*shown);
}

int steps(TForm1 &form, int count)
{
    // Warm-up (caches, first layouts): two whole runs and the start of a
    // third, each step's paints noted.
    constexpr int warmSteps = 64;
    qint64 paints = 0, repeats = 0;
    for (int k = 0; k < warmSteps; ++k) {
        PaintCounter counter;
        qApp->installEventFilter(&counter);
        form.bbNextClick();
        repaint();
        qApp->removeEventFilter(&counter);
        paints += counter.painted.size();
        repeats += counter.repeats();
        if (qEnvironmentVariableIsSet("LESSON_BENCH_PAINTS"))
            std::fprintf(stderr, "step %d: %s\n", k, qPrintable(counter.names()));
    }

    QList<qint64> nanoseconds;
    nanoseconds.reserve(count);
    QElapsedTimer clock;
    for (int k = 0; k < count; ++k) {
        clock.start();
        form.bbNextClick();
        repaint();
        nanoseconds.append(clock.nsecsElapsed());
    }
    print("paints-per-step-x1000", {paints * 1000 / warmSteps});
    print("repeated-paints", {repeats});
    print("step-ns", nanoseconds);
    return 0;
}

int cadence(TForm1 &form, int runs)
{
    // Step start: the timer event reaching the timer; step end: after
    // Timer1Timer, whose handler was connected first and so runs first.
    QElapsedTimer clock;
    clock.start();
    qint64 lastEnd = 0;
    QList<qint64> intervals;
    QList<qint64> whole;
    QEventLoop loop;

    class TickWatcher : public QObject
    {
    public:
        QElapsedTimer *clock = nullptr;
        qint64 lastStart = 0;

    protected:
        bool eventFilter(QObject *, QEvent *event) override
        {
            if (event->type() == QEvent::Timer)
                lastStart = clock->nsecsElapsed();
            return false;
        }
    } watcher;
    watcher.clock = &clock;
    TTimerTestAccess::timer(*form.Timer1).installEventFilter(&watcher);

    int ticks = 0;
    QObject::connect(form.Timer1, &TTimer::tick, &loop, [&] {
        intervals.append(watcher.lastStart - lastEnd);
        lastEnd = clock.nsecsElapsed();
        if (++ticks == 31)
            loop.quit();
    });
    for (int run = 0; run < runs; ++run) {
        ticks = 0;
        const qint64 pressed = clock.nsecsElapsed();
        QTest::mouseClick(form.bbAuto, Qt::LeftButton);
        lastEnd = clock.nsecsElapsed();
        loop.exec();
        whole.append(lastEnd - pressed);
        if (form.bbStart->isEnabled() == false || TTimerTestAccess::countdowns(*form.Timer1) != 0)
            return 1; // the run did not end where it should
    }
    print("interval-ns", intervals);
    print("run-ns", whole);
    return 0;
}

int runs(TForm1 &form, int count)
{
    // Manual and automatic runs in turn; an automatic run's countdowns are
    // delivered at once instead of waited for.
    auto run = [&form](int k) {
        if (k % 2 == 0) {
            form.bbStartClick();
            repaint();
            for (int step = 0; step < 31; ++step) {
                form.bbNextClick();
                repaint();
            }
        } else {
            form.bbAutoClick();
            repaint();
            while (TTimerTestAccess::expire(*form.Timer1))
                repaint();
        }
    };
    run(0);
    const qint64 afterOne = residentKiB();
    for (int k = 1; k < count; ++k)
        run(k);
    print("rss-kib", {afterOne, residentKiB()});
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    TApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3)
        return 2;
    const int count = args.at(2).toInt();

    TForm1 form;
    form.show();
    if (!QTest::qWaitForWindowExposed(&form))
        return 3;
    shown = &form;
    if (args.at(1) == QLatin1String("steps"))
        return steps(form, count);
    if (args.at(1) == QLatin1String("cadence"))
        return cadence(form, count);
    if (args.at(1) == QLatin1String("runs"))
        return runs(form, count);
    return 2;
}
