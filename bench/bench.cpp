#include "xdriver.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <xcb/damage.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

extern char **environ;

// make bench: prints one table of the lesson program's costs, each figure
// the median of repeated runs with its spread, beside the goal it is held
// to. Start-up and peak memory are measured on the real Project1 and on an
// empty Qt Widgets window of the same size, in turn, on the X server the
// bench runs on; the other figures come from bench_probe.

namespace {

struct Launch
{
    double startupMs = -1;
    double peakMiB = -1;
};

double percentile(QList<double> values, double p)
{
    if (values.isEmpty())
        return std::nan("");
    std::sort(values.begin(), values.end());
    const double rank = p * double(values.size() - 1);
    const auto low = qsizetype(std::floor(rank));
    const auto high = qsizetype(std::ceil(rank));
    return values.at(low) + (values.at(high) - values.at(low)) * (rank - double(low));
}

double median(const QList<double> &values) { return percentile(values, 0.5); }

QString spread(const QList<double> &values, int decimals)
{
    if (values.isEmpty())
        return QStringLiteral("-");
    const auto [low, high] = std::minmax_element(values.begin(), values.end());
    return QStringLiteral("%1 .. %2").arg(*low, 0, 'f', decimals).arg(*high, 0, 'f', decimals);
}

// Start-up from exec to the window's first frame: the time from just before
// the process is spawned to the first damage the X server reports on the
// new top-level window of the window's size, which is the program's first
// painted frame reaching the screen. Then the window is closed as a window
// manager closes it and the exit's peak resident memory is read.
class StartupMeter
{
public:
    explicit StartupMeter(XDriver &x)
        : x(x)
    {
        const xcb_query_extension_reply_t *damage = xcb_get_extension_data(x.handle(), &xcb_damage_id);
        if (!damage || !damage->present)
            return;
        std::free(xcb_damage_query_version_reply(
            x.handle(), xcb_damage_query_version(x.handle(), 1, 1), nullptr));
        damageEvent = damage->first_event + XCB_DAMAGE_NOTIFY;
        const quint32 mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(x.handle(), x.root(), XCB_CW_EVENT_MASK, &mask);
        xcb_flush(x.handle());
        ready = true;
    }

    bool isReady() const { return ready; }

    Launch measure(const QString &program, const QByteArray &runtimeDir, const char *argument = nullptr)
    {
        Launch result;
        const QByteArray path = program.toLocal8Bit();
        QList<QByteArray> environment;
        for (char **entry = environ; *entry; ++entry) {
            if (!QByteArray(*entry).startsWith("QT_QPA_PLATFORM=")
                && !QByteArray(*entry).startsWith("XDG_RUNTIME_DIR="))
                environment.append(*entry);
        }
        environment.append("QT_QPA_PLATFORM=xcb");
        environment.append("XDG_RUNTIME_DIR=" + runtimeDir);
        QList<char *> envp;
        for (QByteArray &entry : environment)
            envp.append(entry.data());
        envp.append(nullptr);
        char *argv[] = {const_cast<char *>(path.constData()), const_cast<char *>(argument), nullptr};

        QElapsedTimer clock;
        clock.start();
        pid_t pid = 0;
        if (posix_spawn(&pid, path.constData(), nullptr, nullptr, argv, envp.data()) != 0)
            return result;

        xcb_window_t window = XCB_NONE;
        xcb_damage_damage_t damage = XCB_NONE;
        while (result.startupMs < 0) {
            xcb_generic_event_t *event = xcb_wait_for_event(x.handle());
            if (!event)
                break;
            const int type = event->response_type & 0x7f;
            if (type == XCB_CREATE_NOTIFY && window == XCB_NONE) {
                auto *created = reinterpret_cast<xcb_create_notify_event_t *>(event);
                if (created->width == 854 && created->height == 533 && !created->override_redirect) {
                    window = created->window;
                    damage = xcb_generate_id(x.handle());
                    xcb_damage_create(x.handle(), damage, window, XCB_DAMAGE_REPORT_LEVEL_NON_EMPTY);
                    xcb_flush(x.handle());
                }
            } else if (type == damageEvent) {
                auto *notify = reinterpret_cast<xcb_damage_notify_event_t *>(event);
                if (notify->drawable == window)
                    result.startupMs = double(clock.nsecsElapsed()) / 1e6;
            }
            std::free(event);
        }
        xcb_damage_destroy(x.handle(), damage);
        QThread::msleep(300); // let it settle before it is closed
        x.requestClose(window);

        int status = 0;
        rusage usage{};
        if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
            return {};
        result.peakMiB = double(usage.ru_maxrss) / 1024.0;
        // Drop what the closed window left in the queue.
        while (xcb_generic_event_t *event = xcb_poll_for_event(x.handle()))
            std::free(event);
        return result;
    }

private:
    XDriver &x;
    int damageEvent = -1;
    bool ready = false;
};

QMap<QString, QList<double>> probe(const QString &probePath, const QStringList &args,
                                   const QString &platform, const QString &runtimeDir)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), platform);
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeDir);
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(probePath, args);
    QMap<QString, QList<double>> values;
    if (!process.waitForFinished(-1) || process.exitCode() != 0) {
        std::fprintf(stderr, "bench: bench_probe %s failed\n", qPrintable(args.join(' ')));
        return values;
    }
    for (const QByteArray &line : process.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> words = line.split(' ');
        if (words.size() < 2)
            continue;
        QList<double> &list = values[QString::fromLatin1(words.first())];
        for (qsizetype k = 1; k < words.size(); ++k)
            list.append(words.at(k).toDouble());
    }
    return values;
}

struct Row
{
    QString figure;
    QString value;
    QString spread;
    QString goal;
    QString verdict;
};

QString verdict(bool met) { return met ? QStringLiteral("met") : QStringLiteral("MISSED"); }

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QString dir = QCoreApplication::applicationDirPath();
    const QString project1 = QDir(dir).filePath(QStringLiteral("../src/Project1"));
    const QString empty = QDir(dir).filePath(QStringLiteral("EmptyWindow"));
    const QString probePath = QDir(dir).filePath(QStringLiteral("bench_probe"));
    constexpr int launches = 15;
    constexpr int stepCount = 20000;
    constexpr int autoRuns = 3;
    constexpr int runCount = 10000;

    XDriver x;
    if (!x.isConnected()) {
        std::fprintf(stderr, "bench: no X server (run it under xvfb-run)\n");
        return 1;
    }
    StartupMeter meter(x);
    if (!meter.isReady()) {
        std::fprintf(stderr, "bench: the X server has no DAMAGE extension\n");
        return 1;
    }
    QTemporaryDir runtimeDir;

    std::fprintf(stderr, "bench: start-up, %d launches of each program in turn...\n", launches);
    QList<double> startLesson, startEmpty, startText, peakLesson, peakEmpty, peakText;
    const QByteArray runtime = runtimeDir.path().toLocal8Bit();
    meter.measure(empty, runtime); // warm the file cache
    meter.measure(project1, runtime);
    for (int k = 0; k < launches; ++k) {
        // Project1, the empty window and the one with text, in turns that rotate.
        for (int turn = 0; turn < 3; ++turn) {
            const int which = (turn + k) % 3;
            const Launch launch = which == 0 ? meter.measure(project1, runtime)
                                             : meter.measure(empty, runtime, which == 2 ? "text" : nullptr);
            if (launch.startupMs < 0 || launch.peakMiB < 0) {
                std::fprintf(stderr, "bench: a launch of %s failed\n", which == 0 ? "Project1" : "EmptyWindow");
                return 1;
            }
            (which == 0 ? startLesson : which == 1 ? startEmpty : startText).append(launch.startupMs);
            (which == 0 ? peakLesson : which == 1 ? peakEmpty : peakText).append(launch.peakMiB);
        }
    }
    QList<double> startRatios, peakRatios;
    for (int k = 0; k < launches; ++k) {
        startRatios.append(startLesson.at(k) / startEmpty.at(k));
        peakRatios.append(peakLesson.at(k) / peakEmpty.at(k));
    }

    std::fprintf(stderr, "bench: %d steps offscreen...\n", stepCount);
    const auto steps = probe(probePath, {QStringLiteral("steps"), QString::number(stepCount)},
                             QStringLiteral("offscreen"), runtimeDir.path());
    std::fprintf(stderr, "bench: %d automatic runs in real time (about %d s)...\n", autoRuns, autoRuns * 31);
    const auto cadence = probe(probePath, {QStringLiteral("cadence"), QString::number(autoRuns)},
                               QStringLiteral("xcb"), runtimeDir.path());
    std::fprintf(stderr, "bench: %d complete runs in one process...\n", runCount);
    const auto runs = probe(probePath, {QStringLiteral("runs"), QString::number(runCount)},
                            QStringLiteral("offscreen"), runtimeDir.path());

    QList<double> stepUs;
    for (double ns : steps.value(QStringLiteral("step-ns")))
        stepUs.append(ns / 1000.0);
    // The spread of the step figures: the same figure over five equal blocks.
    QList<double> blockMedians, blockP99s;
    const qsizetype block = stepUs.size() / 5;
    for (qsizetype b = 0; block > 0 && b < 5; ++b) {
        blockMedians.append(median(stepUs.mid(b * block, block)));
        blockP99s.append(percentile(stepUs.mid(b * block, block), 0.99));
    }
    QList<double> intervalMs, runS;
    for (double ns : cadence.value(QStringLiteral("interval-ns")))
        intervalMs.append(ns / 1e6);
    for (double ns : cadence.value(QStringLiteral("run-ns")))
        runS.append(ns / 1e9);
    const QList<double> rss = runs.value(QStringLiteral("rss-kib"));
    const double growth = rss.size() == 2 ? rss.at(1) - rss.at(0) : std::nan("");

    auto fixed = [](double value, int decimals) { return QString::number(value, 'f', decimals); };
    const bool intervalsMet = !intervalMs.isEmpty()
                              && std::all_of(intervalMs.begin(), intervalMs.end(),
                                             [](double ms) { return std::abs(ms - 1000.0) <= 5.0; });
    const bool runsMet = !runS.isEmpty() && std::all_of(runS.begin(), runS.end(), [](double s) {
        return std::abs(s - 31.0) <= 0.1;
    });
    const double p99 = percentile(stepUs, 0.99);
    const double startRatio = median(startLesson) / median(startEmpty);
    const double peakRatio = median(peakLesson) / median(peakEmpty);

    const QList<Row> rows = {
        {QStringLiteral("start-up, exec to first frame: Project1 (ms)"), fixed(median(startLesson), 1),
         spread(startLesson, 1), {}, {}},
        {QStringLiteral("start-up, exec to first frame: empty window (ms)"), fixed(median(startEmpty), 1),
         spread(startEmpty, 1), {}, {}},
        {QStringLiteral("start-up ratio (of medians; spread: per pair)"), fixed(startRatio, 2),
         spread(startRatios, 2), QStringLiteral("<= 1.25"), verdict(startRatio <= 1.25)},
        {QStringLiteral("  reference: empty window with one line of text (ms)"), fixed(median(startText), 1),
         spread(startText, 1), {}, {}},
        {QStringLiteral("  reference: Project1 / window with text"), fixed(median(startLesson) / median(startText), 2),
         {}, {}, {}},
        {QStringLiteral("peak resident memory: Project1 (MiB)"), fixed(median(peakLesson), 1),
         spread(peakLesson, 1), {}, {}},
        {QStringLiteral("peak resident memory: empty window (MiB)"), fixed(median(peakEmpty), 1),
         spread(peakEmpty, 1), {}, {}},
        {QStringLiteral("peak memory ratio (of medians; spread: per pair)"), fixed(peakRatio, 2),
         spread(peakRatios, 2), QStringLiteral("<= 1.15"), verdict(peakRatio <= 1.15)},
        {QStringLiteral("  reference: empty window with one line of text (MiB)"), fixed(median(peakText), 1),
         spread(peakText, 1), {}, {}},
        {QStringLiteral("  reference: Project1 / window with text"), fixed(median(peakLesson) / median(peakText), 2),
         {}, {}, {}},
        {QStringLiteral("one step + repaint, offscreen: median (us)"), fixed(median(stepUs), 1),
         spread(blockMedians, 1), {}, {}},
        {QStringLiteral("one step + repaint, offscreen: p99 (us)"), fixed(p99, 1), spread(blockP99s, 1),
         QStringLiteral("<= 1000"), verdict(p99 <= 1000.0)},
        {QStringLiteral("automatic run: tick after previous step's end (ms)"), fixed(median(intervalMs), 2),
         spread(intervalMs, 2), QStringLiteral("each 995 .. 1005"), verdict(intervalsMet)},
        {QStringLiteral("automatic run: Auto pressed to last step done (s)"), fixed(median(runS), 3),
         spread(runS, 3), QStringLiteral("each 30.9 .. 31.1"), verdict(runsMet)},
        {QStringLiteral("resident memory after 1 run (KiB)"), fixed(rss.value(0), 0), {}, {}, {}},
        {QStringLiteral("resident memory after 10,000 runs (KiB)"), fixed(rss.value(1), 0), {}, {}, {}},
        {QStringLiteral("growth over 10,000 runs (KiB)"), fixed(growth, 0), {}, QStringLiteral("<= 256"),
         verdict(growth <= 256.0)},
    };

    std::printf("\n%-52s %12s  %-20s %-18s %s\n", "figure", "median", "spread (min .. max)", "goal", "");
    for (const Row &row : rows)
        std::printf("%-52s %12s  %-20s %-18s %s\n", qPrintable(row.figure), qPrintable(row.value),
                    qPrintable(row.spread), qPrintable(row.goal), qPrintable(row.verdict));
    std::printf("\nstart-up and memory: %d launches of each (the references are no goal); step: %lld steps (spread over 5 blocks, "
                "%.1f paints per step); automatic run: %lld intervals over %lld runs; "
                "memory: %d runs, manual and automatic in turn\n",
                launches, qlonglong(stepUs.size()),
                steps.value(QStringLiteral("paints-per-step-x1000")).value(0) / 1000.0,
                qlonglong(intervalMs.size()), qlonglong(runS.size()), runCount);
    return 0;
}
