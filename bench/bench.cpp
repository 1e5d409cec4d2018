/*
 * Launches the measured programs one at a time, turns their timings, exit statistics and printed
 * numbers into lists of samples, and reduces those to medians and spreads. A single X connection,
 * shared by the driver and the start-up meter, is used both to see each new window and to close
 * it. Parts run one after another, each with a load reading at its start and end, and the results
 * are collected as rows that are printed after the last part. A failed launch ends the run with
 * status 1, whereas a failed probe leaves empty lists that show up as nan or a dash. Progress and
 * errors go to stderr, so stdout holds the report alone.
 */
#include "xdriver.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <xcb/damage.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

extern char **environ;

// make bench: prints one table of the lesson program's costs, each figure
// the median of repeated runs with its spread, beside the goal it is held
// to. Start-up and peak memory are measured on the real Project1, on the text
// floor (one widget with the window's faces and texts, the limit), on its
// plain Qt replica and on an empty Qt Widgets window of the same size, in
// turn, on the X server the bench runs on; bench_phases cuts the start-up
// into phases and, under callgrind, counts the instructions to the first
// frame, and the other figures come from bench_probe.

namespace {

// Negative values mean not measured, and callers test for them instead of a separate error flag.
// spawnNs is a raw clock reading, kept so that marks taken inside the child can be set against the
// same origin.
struct Launch
{
    double startupMs = -1;
    double peakMiB = -1;
    double cpuMs = -1;
    qint64 spawnNs = 0;
};

// CLOCK_MONOTONIC has one origin for every process on the machine, so a reading here can be
// subtracted from one that bench_phases took. It also does not jump when the wall clock is set.
qint64 monotonicNs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    // The cast comes before the multiplication so that the product is formed in 64 bits.
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// Interpolates linearly between the two sorted values around the rank; p runs from 0 to 1. With
// the four values 1, 2, 4, 8 and p = 0.5 the rank is 1.5, so the result is halfway between 2 and
// 4, which is 3. The list is taken by value because it is sorted here while callers still need the
// order in which the samples were taken.
double percentile(QList<double> values, double p)
{
    // NaN prints as nan and compares false with any goal, so a figure without samples can never
    // count as met.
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
    // minmax_element would return end iterators for an empty list, and these must not be
    // dereferenced.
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
        // The reply belongs to the connection's extension cache and must not be freed, unlike the
        // version reply below.
        const xcb_query_extension_reply_t *damage = xcb_get_extension_data(x.handle(), &xcb_damage_id);
        if (!damage || !damage->present)
            return;
        // The DAMAGE protocol expects a client to negotiate the version before its other requests.
        // Waiting for the reply completes that exchange; its content is not used.
        std::free(xcb_damage_query_version_reply(
            x.handle(), xcb_damage_query_version(x.handle(), 1, 1), nullptr));
        // The server assigns each extension its event base at run time, so the event number has to
        // be computed for this connection.
        damageEvent = damage->first_event + XCB_DAMAGE_NOTIFY;
        // Substructure events on the root window announce each new top-level window, which lets
        // the meter find a program's window without knowing its id.
        const quint32 mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(x.handle(), x.root(), XCB_CW_EVENT_MASK, &mask);
        xcb_flush(x.handle());
        ready = true;
    }

    bool isReady() const { return ready; }

    // Runs one program from spawn to exit and blocks until it has gone. Failure shows as a
    // negative startupMs or peakMiB, so a caller has to check both. With a phasesFile the child is
    // also told where to write its marks.
    Launch measure(const QString &program, const QByteArray &runtimeDir, const QStringList &arguments = {},
                   const QByteArray &phasesFile = {})
    {
        Launch result;
        const QByteArray path = program.toLocal8Bit();
        QList<QByteArray> environment;
        // The inherited entries for these two variables are dropped before new ones are added,
        // since with duplicates a lookup in the child could find the old value first.
        for (char **entry = environ; *entry; ++entry) {
            if (!QByteArray(*entry).startsWith("QT_QPA_PLATFORM=")
                && !QByteArray(*entry).startsWith("XDG_RUNTIME_DIR="))
                environment.append(*entry);
        }
        environment.append("QT_QPA_PLATFORM=xcb");
        environment.append("XDG_RUNTIME_DIR=" + runtimeDir);
        if (!phasesFile.isEmpty())
            environment.append("LESSON_BENCH_PHASES=" + phasesFile);
        // These pointers lead into the byte arrays of environment, so that list must stay alive
        // and unchanged until the spawn. The closing null pointer is what marks the end of the
        // array; the same holds for argv below.
        QList<char *> envp;
        for (QByteArray &entry : environment)
            envp.append(entry.data());
        envp.append(nullptr);
        // By convention the first argument is the program's own path, so the arguments passed in
        // start at index 1 in the child.
        QList<QByteArray> argumentBytes = {path};
        for (const QString &argument : arguments)
            argumentBytes.append(argument.toLocal8Bit());
        QList<char *> argv;
        for (QByteArray &argument : argumentBytes)
            argv.append(argument.data());
        argv.append(nullptr);
        // The clock is read before the spawn so that creating the process and its exec count as
        // start-up.
        result.spawnNs = monotonicNs();
        pid_t pid = 0;
        // posix_spawn returns an error number instead of setting errno. On failure startupMs is
        // still -1, which the caller takes as a failed launch.
        if (posix_spawn(&pid, path.constData(), nullptr, nullptr, argv.data(), envp.data()) != 0)
            return result;

        xcb_window_t window = XCB_NONE;
        xcb_damage_damage_t damage = XCB_NONE;
        // Two events are awaited in order: the creation of the window, then the first damage on
        // it. A null event means the connection has failed, and the loop ends with startupMs still
        // negative.
        while (result.startupMs < 0) {
            xcb_generic_event_t *event = xcb_wait_for_event(x.handle());
            if (!event)
                break;
            // The top bit marks events that another client sent with SendEvent; masking it leaves
            // the plain event number.
            const int type = event->response_type & 0x7f;
            if (type == XCB_CREATE_NOTIFY && window == XCB_NONE) {
                auto *created = reinterpret_cast<xcb_create_notify_event_t *>(event);
                // The size picks the measured window out from helper windows that a toolkit may
                // create under the root, and override-redirect windows such as popups are passed
                // over. After the first match no other window is considered. A program measured
                // here must therefore open at exactly 854 by 533.
                if (created->width == 854 && created->height == 533 && !created->override_redirect) {
                    window = created->window;
                    // The damage object is created as soon as the window is announced, so that its
                    // first painting is caught. At the non-empty level the server reports when the
                    // damaged area stops being empty, and since nothing here subtracts the damage,
                    // further frames do not flood the queue.
                    damage = xcb_generate_id(x.handle());
                    xcb_damage_create(x.handle(), damage, window, XCB_DAMAGE_REPORT_LEVEL_NON_EMPTY);
                    // Requests wait in xcb's output buffer until flushed; without this the loop
                    // could block for a report the server was never asked to make.
                    xcb_flush(x.handle());
                }
            } else if (type == damageEvent) {
                auto *notify = reinterpret_cast<xcb_damage_notify_event_t *>(event);
                // Nanoseconds become milliseconds: a spawn at 2,000,000,000 and damage seen at
                // 2,085,000,000 give 85.0. The clock is read when the event is handled here, so
                // its delivery to the bench is included.
                if (notify->drawable == window)
                    result.startupMs = double(monotonicNs() - result.spawnNs) / 1e6;
            }
            std::free(event);
        }
        xcb_damage_destroy(x.handle(), damage);
        QThread::msleep(300); // let it settle before it is closed
        x.requestClose(window);

        int status = 0;
        rusage usage{};
        // wait4 reaps this child and returns the usage of this child, where getrusage for children
        // would mix in all the earlier launches. A crash or a non-zero exit code discards the
        // start-up time too, by returning a Launch with every measurement at -1.
        if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
            return {};
        // Linux gives ru_maxrss in KiB, so 51,200 becomes 50.0 MiB.
        result.peakMiB = double(usage.ru_maxrss) / 1024.0;
        // Seconds and microseconds of user and system time are added up as milliseconds: 0 s
        // 120,000 us of user time and 0 s 30,000 us of system time make 150.
        result.cpuMs = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3
                       + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
        // Drop what the closed window left in the queue.
        while (xcb_generic_event_t *event = xcb_poll_for_event(x.handle()))
            std::free(event);
        return result;
    }

private:
    // Held by reference, so the driver must outlive the meter.
    XDriver &x;
    int damageEvent = -1;
    bool ready = false;
};

// Runs bench_probe once and parses its output, in which a line is a name followed by numbers
// separated by spaces. Lines with the same name add to one list. On failure the map is empty and
// the bench carries on with the other parts.
QMap<QString, QList<double>> probe(const QString &probePath, const QStringList &args,
                                   const QString &platform, const QString &runtimeDir)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), platform);
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeDir);
    process.setProcessEnvironment(environment);
    // The probe's own error messages go straight to the bench's stderr, so they cannot end up
    // among the figures parsed from its output.
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(probePath, args);
    QMap<QString, QList<double>> values;
    // The -1 removes QProcess's default limit of 30 seconds, which the longer parts would exceed.
    if (!process.waitForFinished(-1) || process.exitCode() != 0) {
        std::fprintf(stderr, "bench: bench_probe %s failed\n", qPrintable(args.join(' ')));
        return values;
    }
    for (const QByteArray &line : process.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> words = line.split(' ');
        // Skips the empty piece after the final newline as well as a name without numbers.
        if (words.size() < 2)
            continue;
        QList<double> &list = values[QString::fromLatin1(words.first())];
        for (qsizetype k = 1; k < words.size(); ++k)
            list.append(words.at(k).toDouble());
    }
    return values;
}

// One printed line, with its numbers already formatted. An empty goal and verdict mean that the
// figure is reported without being held to anything.
struct Row
{
    QString figure;
    QString value;
    QString spread;
    QString goal;
    QString verdict;
    bool loaded = false;
};

QString verdict(bool met) { return met ? QStringLiteral("met") : QStringLiteral("MISSED"); }

// The machine's load while a part of the bench ran: the 1-, 5- and
// 15-minute load averages when it began and when it ended. A part counts as
// taken under load when the 1-minute figure was above half a core at either
// end.
struct LoadAverage
{
    // Zeros stand for a load that could not be read, and such a part is then not flagged as
    // loaded.
    double one = 0, five = 0, fifteen = 0;

    static LoadAverage now()
    {
        LoadAverage load;
        if (FILE *file = std::fopen("/proc/loadavg", "r")) {
            // A partial read could leave some of the fields filled, so all three are reset
            // together.
            if (std::fscanf(file, "%lf %lf %lf", &load.one, &load.five, &load.fifteen) != 3)
                load = {};
            std::fclose(file);
        }
        return load;
    }

    QString text() const { return QStringLiteral("%1 %2 %3").arg(one, 0, 'f', 2).arg(five, 0, 'f', 2).arg(fifteen, 0, 'f', 2); }
};

int cores()
{
    // A floor of one core keeps the load threshold above zero.
    return std::max(1, QThread::idealThreadCount());
}

// Constructing a span takes the first reading and end() takes the second, so a span should be
// created right where its part begins. On 8 cores the limit is 4.0: a part that begins at 3.2 and
// ends at 4.1 counts as loaded.
struct LoadSpan
{
    LoadAverage before = LoadAverage::now();
    LoadAverage after;

    void end() { after = LoadAverage::now(); }
    bool loaded() const { return std::max(before.one, after.one) > 0.5 * cores(); }
};

// The phases bench_phases notes, in order, with the names the table gives them.
const QList<std::pair<QString, QString>> phaseNames = {
    {QStringLiteral("main"), QStringLiteral("exec to main (loader, libraries)")},
    {QStringLiteral("application"), QStringLiteral("QApplication (platform, X connection)")},
    {QStringLiteral("accessibility"), QStringLiteral("accessibility bridge")},
    {QStringLiteral("faces"), QStringLiteral("window faces (font database)")},
    {QStringLiteral("window"), QStringLiteral("window constructed")},
    {QStringLiteral("shown"), QStringLiteral("show (polish, native window)")},
    {QStringLiteral("frame"), QStringLiteral("first frame painted and flushed")},
};

// The columns of bench_phases' modes, in the order they are run.
const QStringList phaseColumns = {QStringLiteral("window"), QStringLiteral("text"), QStringLiteral("replica"),
                                  QStringLiteral("empty")};

// The instructions (user space, the loader included) from exec to the first
// frame painted, of one run of bench_phases in each mode under callgrind,
// which counts the same on a loaded machine as on a quiet one; -1 for a run
// that failed, none at all without valgrind.
QList<double> countInstructions(const QString &phasesPath, const QStringList &modes, const QString &runtimeDir)
{
    // Without valgrind the list is empty, which the report uses both to leave out the instruction
    // rows and to say that the tool is not installed.
    const QString valgrind = QStandardPaths::findExecutable(QStringLiteral("valgrind"));
    if (valgrind.isEmpty())
        return {};
    std::fprintf(stderr, "bench: instructions to the first frame, under callgrind...\n");
    QList<double> counts;
    for (const QString &mode : modes) {
        // Each mode gets its own profile file, so a failed run cannot be mistaken for the one
        // before it.
        const QString out = QDir(runtimeDir).filePath(QStringLiteral("callgrind.") + mode);
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeDir);
        process.setProcessEnvironment(environment);
        // The argument quit makes the child exit by itself after the first frame. Nobody closes
        // its window here, so without it the wait below would not end.
        process.start(valgrind, {QStringLiteral("--tool=callgrind"), QStringLiteral("--callgrind-out-file=") + out,
                                 phasesPath, mode, QStringLiteral("quit")});
        double count = -1;
        QFile profile(out);
        if (process.waitForFinished(-1) && process.exitCode() == 0 && profile.open(QIODevice::ReadOnly)) {
            for (const QByteArray &line : profile.readAll().split('\n')) {
                // The count is the first number after the label. If a profile has both lines, the
                // later one is used; if it has neither, the count stays at -1.
                if (line.startsWith("summary: ") || line.startsWith("totals: "))
                    count = line.split(' ').value(1).toDouble();
            }
        }
        counts.append(count);
    }
    return counts;
}

// One start-up in phases: the length of each phase (ms) and the resident
// memory at its end (MiB), then the frame's way to the X server and the peak.
struct Phases
{
    // Both maps are keyed by phase and gain one value per launch, so a median can be taken for
    // each phase on its own. Medians taken this way need not add up to the median of the total.
    QMap<QString, QList<double>> ms;
    QMap<QString, QList<double>> mib;

    // Joins the outside view of a launch with the marks the child wrote. A false return can leave
    // the maps partly extended, so the caller must not use them afterwards.
    bool add(const Launch &launch, const QString &file)
    {
        QFile marks(file);
        if (launch.startupMs < 0 || !marks.open(QIODevice::ReadOnly))
            return false;
        QMap<QString, std::pair<qint64, qint64>> noted;
        for (const QByteArray &line : marks.readAll().split('\n')) {
            const QList<QByteArray> words = line.split(' ');
            // Every line of three words is taken, including the closing peak line, which is then
            // ignored because it is not among phaseNames.
            if (words.size() == 3)
                noted.insert(QString::fromLatin1(words.at(0)), {words.at(1).toLongLong(), words.at(2).toLongLong()});
        }
        // A phase runs from the previous mark to its own, and the first runs from the spawn. With
        // marks 12 ms and 30 ms after the spawn, main gets 12 and application gets 18. The order
        // of phaseNames therefore has to be the order in which the child makes its marks.
        qint64 previous = launch.spawnNs;
        for (const auto &[phase, name] : phaseNames) {
            if (!noted.contains(phase))
                return false;
            ms[phase].append(double(noted.value(phase).first - previous) / 1e6);
            mib[phase].append(double(noted.value(phase).second) / 1024.0);
            previous = noted.value(phase).first;
        }
        // What is left after the last mark: a start-up of 100 ms with the frame mark at 97 ms
        // gives 3. It is not clamped and can fall below zero, because the child makes that mark
        // after the frame was flushed, and the server may report the damage sooner.
        ms[QStringLiteral("seen")].append(launch.startupMs - double(previous - launch.spawnNs) / 1e6);
        ms[QStringLiteral("total")].append(launch.startupMs);
        mib[QStringLiteral("peak")].append(launch.peakMiB);
        return true;
    }
};

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QString project1 = QStringLiteral(LESSON_PROJECT1);
    const QString replica = QStringLiteral(LESSON_REPLICA);
    const QString empty = QStringLiteral(LESSON_EMPTY_WINDOW);
    const QString textFloor = QStringLiteral(LESSON_TEXT_FLOOR);
    const QString phasesPath = QStringLiteral(LESSON_PHASES);
    const QString probePath = QStringLiteral(LESSON_PROBE);
    // An odd number of launches makes the median one of the measured values. Fifteen is also a
    // multiple of the five programs, so each of them opens a round three times.
    constexpr int launches = 15;
    constexpr int phaseLaunches = 11;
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
    // Serves the children as their runtime directory and also holds the marks file and the
    // callgrind profiles; it is deleted with its contents when main returns.
    QTemporaryDir runtimeDir;
    const LoadAverage loadBefore = LoadAverage::now();

    // Project1, the text floor, the replica, the empty window and the one
    // with a line of text, in turns that rotate.
    struct Program
    {
        QString name;
        QString path;
        QStringList arguments;
        QList<double> startup;
        QList<double> peak;
        QList<double> cpu;
    };
    // The order matters further down: the ratios pick their reference by index, Project1 must come
    // first, and the first four must match phaseModes because the instruction rows take their
    // names from here.
    QList<Program> programs = {
        {QStringLiteral("Project1"), project1, {}, {}, {}, {}},
        {QStringLiteral("TextFloor"), textFloor, {}, {}, {}, {}},
        {QStringLiteral("Replica"), replica, {}, {}, {}, {}},
        {QStringLiteral("EmptyWindow"), empty, {}, {}, {}, {}},
        {QStringLiteral("EmptyWindow text"), empty, {QStringLiteral("text")}, {}, {}, {}},
    };
    std::fprintf(stderr, "bench: start-up, %d launches of each program in turn...\n", launches);
    const QByteArray runtime = runtimeDir.path().toLocal8Bit();
    // This span covers the warm-up launches too, although their results are thrown away.
    LoadSpan startupLoad;
    for (const Program &program : std::as_const(programs))
        meter.measure(program.path, runtime, program.arguments); // warm the file cache
    for (int k = 0; k < launches; ++k) {
        for (qsizetype turn = 0; turn < programs.size(); ++turn) {
            // The start of each round moves on by one, so that no program keeps the same place:
            // round 0 begins with Project1, round 1 with TextFloor, and round 5 with Project1
            // again.
            Program &program = programs[(turn + k) % programs.size()];
            const Launch launch = meter.measure(program.path, runtime, program.arguments);
            // Both fields are needed: a lost X connection can leave a valid peak without a
            // start-up time.
            if (launch.startupMs < 0 || launch.peakMiB < 0) {
                std::fprintf(stderr, "bench: a launch of %s failed\n", qPrintable(program.name));
                return 1;
            }
            program.startup.append(launch.startupMs);
            program.peak.append(launch.peakMiB);
            program.cpu.append(launch.cpuMs);
        }
    }
    startupLoad.end();

    std::fprintf(stderr, "bench: start-up in phases, %d launches of the window, the text floor, the replica and "
                 "the empty window in turn...\n", phaseLaunches);
    LoadSpan phaseLoad;
    // These are the arguments bench_phases understands. phaseColumns holds the headings for the
    // same four in the same order, so the two lists have to change together.
    const QStringList phaseModes = {QStringLiteral("lesson"), QStringLiteral("text"), QStringLiteral("replica"),
                                    QStringLiteral("empty")};
    QList<Phases> phases(phaseModes.size());
    const QString marksFile = runtimeDir.filePath(QStringLiteral("phases"));
    for (int k = 0; k < phaseModes.size() * phaseLaunches; ++k) {
        const auto mode = k % phaseModes.size();
        // Removing the old marks means that a launch that writes none is seen as failed and does
        // not pick up those of the launch before.
        QFile::remove(marksFile);
        const Launch launch = meter.measure(phasesPath, runtime, {phaseModes.at(mode)}, marksFile.toLocal8Bit());
        if (!phases[mode].add(launch, marksFile)) {
            std::fprintf(stderr, "bench: a launch of bench_phases failed\n");
            return 1;
        }
    }
    phaseLoad.end();

    const QList<double> instructions = countInstructions(phasesPath, phaseModes, runtimeDir.path());

    // "bench startup" measures the start-up and memory only.
    const bool startupOnly = app.arguments().contains(QStringLiteral("startup"));
    // Declaring the spans already takes a reading, too early for the later parts. Each part
    // therefore assigns a fresh span just before it starts, which runs LoadAverage::now() again.
    LoadSpan stepLoad, xcbStepLoad, cadenceLoad, runsLoad;
    QMap<QString, QList<double>> steps, xcbSteps, cadence, runs;
    if (!startupOnly) {
        std::fprintf(stderr, "bench: %d steps offscreen...\n", stepCount);
        stepLoad = {};
        steps = probe(probePath, {QStringLiteral("steps"), QString::number(stepCount)},
                      QStringLiteral("offscreen"), runtimeDir.path());
        stepLoad.end();
        std::fprintf(stderr, "bench: %d steps on xcb...\n", stepCount);
        xcbStepLoad = {};
        xcbSteps = probe(probePath, {QStringLiteral("steps"), QString::number(stepCount)},
                         QStringLiteral("xcb"), runtimeDir.path());
        xcbStepLoad.end();
        std::fprintf(stderr, "bench: %d automatic runs in real time (about %d s)...\n", autoRuns, autoRuns * 31);
        cadenceLoad = {};
        cadence = probe(probePath, {QStringLiteral("cadence"), QString::number(autoRuns)},
                        QStringLiteral("xcb"), runtimeDir.path());
        cadenceLoad.end();
        std::fprintf(stderr, "bench: %d complete runs in one process...\n", runCount);
        runsLoad = {};
        runs = probe(probePath, {QStringLiteral("runs"), QString::number(runCount)},
                     QStringLiteral("offscreen"), runtimeDir.path());
        runsLoad.end();
    }
    const LoadAverage loadAfter = LoadAverage::now();

    // A step's time (us), with the same figure over five equal blocks as
    // its spread.
    struct StepTimes
    {
        // The printed median and p99 come from all the steps, and the blocks serve for the spread
        // alone. That shows whether the figure drifted during the run, which the extremes of
        // single steps would not.
        QList<double> us;
        QList<double> blockMedians, blockP99s;

        explicit StepTimes(const QList<double> &ns)
        {
            for (double value : ns)
                us.append(value / 1000.0);
            // With 20,000 steps a block holds 4,000, and a remainder from the division is left out
            // of the blocks. Fewer than five samples give a block of zero, so the loop does not
            // run and the spread prints as a dash.
            const qsizetype block = us.size() / 5;
            for (qsizetype b = 0; block > 0 && b < 5; ++b) {
                blockMedians.append(median(us.mid(b * block, block)));
                blockP99s.append(percentile(us.mid(b * block, block), 0.99));
            }
        }
    };
    // A name missing from the probe's map yields an empty list, so a skipped or failed part passes
    // through the calculations below without special handling.
    const StepTimes offscreenStep(steps.value(QStringLiteral("step-ns")));
    const StepTimes xcbStep(xcbSteps.value(QStringLiteral("step-ns")));
    QList<double> intervalMs, runS;
    for (double ns : cadence.value(QStringLiteral("interval-ns")))
        intervalMs.append(ns / 1e6);
    for (double ns : cadence.value(QStringLiteral("run-ns")))
        runS.append(ns / 1e9);
    const QList<double> rss = runs.value(QStringLiteral("rss-kib"));
    // The growth is the second reading minus the first. Any other number of readings gives NaN,
    // which fails the comparison with the goal.
    const double growth = rss.size() == 2 ? rss.at(1) - rss.at(0) : std::nan("");

    auto fixed = [](double value, int decimals) { return QString::number(value, 'f', decimals); };
    // all_of is true for an empty list, so the check for emptiness keeps a part without data from
    // counting as met. Each interval has to be within the tolerance, not just the median.
    const bool intervalsMet = !intervalMs.isEmpty()
                              && std::all_of(intervalMs.begin(), intervalMs.end(),
                                             [](double ms) { return std::abs(ms - 1000.0) <= 5.0; });
    const bool runsMet = !runS.isEmpty() && std::all_of(runS.begin(), runS.end(), [](double s) {
        return std::abs(s - 31.0) <= 0.1;
    });
    const double p99 = percentile(xcbStep.us, 0.99);

    const bool startupLoaded = startupLoad.loaded();
    QList<Row> rows;
    // The pointer to member chooses which list of samples is shown, so one lambda serves start-up,
    // CPU time and peak memory, with one row per program.
    auto figures = [&](const char *what, const char *unit, QList<double> Program::*values, int decimals) {
        for (const Program &program : std::as_const(programs))
            rows.append({QStringLiteral("%1: %2 (%3)").arg(QLatin1String(what), program.name, QLatin1String(unit)),
                         fixed(median(program.*values), decimals), spread(program.*values, decimals), {}, {},
                         startupLoaded});
    };
    // Project1 against a reference: the ratio of the medians, with the
    // ratios of the launches taken in the same turn as its spread.
    auto ratio = [&](const char *what, QList<double> Program::*values, const Program &reference, double goal) {
        const Program &lesson = programs.first();
        // Samples with the same index come from the same round, so both launches of a pair ran
        // under similar conditions. This relies on every program having the same number of
        // samples.
        QList<double> pairs;
        for (qsizetype k = 0; k < (lesson.*values).size(); ++k)
            pairs.append((lesson.*values).at(k) / (reference.*values).at(k));
        // The verdict uses the unrounded ratio: against a goal of 1.20, a ratio of 1.204 is
        // printed as 1.20 and still counts as missed. A goal of 0 means there is none, and both
        // cells stay empty.
        const double value = median(lesson.*values) / median(reference.*values);
        rows.append({QStringLiteral("%1: Project1 / %2").arg(QLatin1String(what), reference.name), fixed(value, 2),
                     spread(pairs, 2), goal > 0 ? QStringLiteral("<= %1").arg(goal, 0, 'f', 2) : QString(),
                     goal > 0 ? verdict(value <= goal) : QString(), startupLoaded});
    };
    figures("start-up, exec to first frame", "ms", &Program::startup, 1);
    ratio("start-up", &Program::startup, programs.at(1), 1.20);
    ratio("start-up", &Program::startup, programs.at(2), 0);
    ratio("start-up", &Program::startup, programs.at(3), 0);
    ratio("start-up", &Program::startup, programs.at(4), 0);
    // CPU time is what a loaded machine distorts least: waiting for a core
    // does not count. It covers the whole run, the idle wait and the exit too.
    figures("CPU time (user+sys), exec to exit", "ms", &Program::cpu, 1);
    ratio("CPU time", &Program::cpu, programs.at(1), 0);
    ratio("CPU time", &Program::cpu, programs.at(2), 0);
    ratio("CPU time", &Program::cpu, programs.at(3), 0);
    figures("peak resident memory", "MiB", &Program::peak, 1);
    ratio("peak memory", &Program::peak, programs.at(1), 1.08);
    ratio("peak memory", &Program::peak, programs.at(2), 0);
    ratio("peak memory", &Program::peak, programs.at(3), 0);
    ratio("peak memory", &Program::peak, programs.at(4), 0);
    // Instruction counts do not move with the machine's load.
    for (qsizetype k = 0; k < instructions.size(); ++k) {
        // Instruction counts follow the order of phaseModes, which agrees with the first four
        // programs, so the fifth is never reached here.
        rows.append({QStringLiteral("instructions, exec to first frame: %1 (M)").arg(programs.at(k).name),
                     instructions.at(k) < 0 ? QStringLiteral("-") : fixed(instructions.at(k) / 1e6, 1), {}, {}, {},
                     false});
    }
    // Both counts must be positive, since a failed run is stored as -1 and would give a
    // meaningless ratio.
    if (instructions.size() > 1 && instructions.at(0) > 0 && instructions.at(1) > 0)
        rows.append({QStringLiteral("instructions, exec to first frame: window / text floor"),
                     fixed(instructions.at(0) / instructions.at(1), 2), {}, {}, {}, false});
    // The probe sends the mean multiplied by 1000, so 2500 stands for 2.5 widgets per step.
    const double paintsPerStep = xcbSteps.value(QStringLiteral("paints-per-step-x1000")).value(0) / 1000.0;
    // The default is -1 and not 0, because 0 is the goal and a missing figure would otherwise
    // count as met.
    const double repeatedPaints = xcbSteps.value(QStringLiteral("repeated-paints")).value(0, -1);
    // The goal texts and the run count in the labels are written out by hand, apart from the
    // comparisons and from runCount, so a change to one has to be made in the other as well.
    const QList<Row> probeRows = {
        {QStringLiteral("one step + repaint, xcb: median (us)"), fixed(median(xcbStep.us), 1),
         spread(xcbStep.blockMedians, 1), {}, {}, xcbStepLoad.loaded()},
        {QStringLiteral("one step + repaint, xcb: p99 (us)"), fixed(p99, 1), spread(xcbStep.blockP99s, 1),
         QStringLiteral("<= 1000"), verdict(p99 <= 1000.0), xcbStepLoad.loaded()},
        {QStringLiteral("one step + repaint, offscreen: median (us)"), fixed(median(offscreenStep.us), 1),
         spread(offscreenStep.blockMedians, 1), {}, {}, stepLoad.loaded()},
        {QStringLiteral("one step + repaint, offscreen: p99 (us)"), fixed(percentile(offscreenStep.us, 0.99), 1),
         spread(offscreenStep.blockP99s, 1), {}, {}, stepLoad.loaded()},
        {QStringLiteral("one step: widgets painted (mean over 64 steps)"), fixed(paintsPerStep, 2), {}, {}, {},
         false},
        {QStringLiteral("one step: widgets painted more than once (64 steps)"), fixed(repeatedPaints, 0), {},
         QStringLiteral("0"), verdict(repeatedPaints == 0), false},
        {QStringLiteral("automatic run: tick after previous step's end (ms)"), fixed(median(intervalMs), 2),
         spread(intervalMs, 2), QStringLiteral("each 995 .. 1005"), verdict(intervalsMet), cadenceLoad.loaded()},
        {QStringLiteral("automatic run: Auto pressed to last step done (s)"), fixed(median(runS), 3),
         spread(runS, 3), QStringLiteral("each 30.9 .. 31.1"), verdict(runsMet), cadenceLoad.loaded()},
        {QStringLiteral("resident memory after 1 run (KiB)"), fixed(rss.value(0), 0), {}, {}, {}, runsLoad.loaded()},
        {QStringLiteral("resident memory after 10,000 runs (KiB)"), fixed(rss.value(1), 0), {}, {}, {},
         runsLoad.loaded()},
        {QStringLiteral("growth over 10,000 runs (KiB)"), fixed(growth, 0), {}, QStringLiteral("<= 256"),
         verdict(growth <= 256.0), runsLoad.loaded()},
    };
    if (!startupOnly)
        rows += probeRows;

    std::printf("\nload average (1, 5, 15 min) before: %s, after: %s; %d cores\n", qPrintable(loadBefore.text()),
                qPrintable(loadAfter.text()), cores());
    std::printf("\n%-60s %10s  %-18s %-17s %-7s %s\n", "figure", "median", "spread (min .. max)", "goal", "", "load");
    // The widths are minimums: a longer text is printed whole and pushes the columns after it to
    // the right.
    for (const Row &row : rows)
        std::printf("%-60s %10s  %-18s %-17s %-7s %s\n", qPrintable(row.figure), qPrintable(row.value),
                    qPrintable(row.spread), qPrintable(row.goal), qPrintable(row.verdict),
                    row.loaded ? "LOADED" : "");
    std::printf("\nLOADED: taken while the 1-minute load average was above 0.5 per core at the start or the end "
                "of that part (start-up %s .. %s, phases %s .. %s",
                qPrintable(startupLoad.before.text()), qPrintable(startupLoad.after.text()),
                qPrintable(phaseLoad.before.text()), qPrintable(phaseLoad.after.text()));
    if (!startupOnly)
        std::printf(", steps offscreen %s .. %s, on xcb %s .. %s, automatic runs %s .. %s, many runs %s .. %s",
                    qPrintable(stepLoad.before.text()), qPrintable(stepLoad.after.text()),
                    qPrintable(xcbStepLoad.before.text()), qPrintable(xcbStepLoad.after.text()),
                    qPrintable(cadenceLoad.before.text()), qPrintable(cadenceLoad.after.text()),
                    qPrintable(runsLoad.before.text()), qPrintable(runsLoad.after.text()));
    std::printf(")\nstart-up and memory: %d launches of each (the goals are against the text floor); instructions: "
                "one run of bench_phases each under %s\n",
                launches, instructions.isEmpty() ? "callgrind, which is not installed" : "callgrind");
    if (!startupOnly)
        std::printf("step: %lld steps on each platform (spread over 5 blocks); automatic run: %lld intervals "
                    "over %lld runs; memory: %d runs, manual and automatic in turn\n",
                    qlonglong(xcbStep.us.size()), qlonglong(intervalMs.size()), qlonglong(runS.size()), runCount);

    std::printf("\nwhere start-up goes: bench_phases, %d launches of each in turn; median length of each phase "
                "(ms) and resident memory at its end (MiB)%s\n",
                phaseLaunches, phaseLoad.loaded() ? " (LOADED)" : "");
    std::printf("%-38s", "phase");
    // The headings are printed twice, first over the times and then over the memory figures.
    for (int pass = 0; pass < 2; ++pass) {
        for (const QString &column : phaseColumns)
            std::printf(" %8s", qPrintable(column));
    }
    std::printf("\n");
    // Builds one line of eight cells, the four medians in ms and then the four in MiB. Without
    // memory the last four are dashes, which keeps the columns aligned.
    auto phaseRow = [&](const QString &name, const QString &phase, bool withMemory) {
        QStringList cells;
        for (const Phases &p : std::as_const(phases))
            cells.append(fixed(median(p.ms.value(phase)), 1));
        for (const Phases &p : std::as_const(phases))
            cells.append(withMemory ? fixed(median(p.mib.value(phase)), 1) : QStringLiteral("-"));
        std::printf("%-38s", qPrintable(name));
        for (const QString &cell : std::as_const(cells))
            std::printf(" %8s", qPrintable(cell));
        std::printf("\n");
    };
    for (const auto &[phase, name] : phaseNames)
        phaseRow(name, phase, true);
    // These two are derived from the X server's report and not from a mark in the child, so no
    // memory reading belongs to them.
    phaseRow(QStringLiteral("frame reaches the X server"), QStringLiteral("seen"), false);
    phaseRow(QStringLiteral("exec to first frame, whole"), QStringLiteral("total"), false);
    std::printf("%-38s", "peak resident memory (at exit)");
    // Blanks fill the time columns so that the peaks stand under the memory headings.
    for (qsizetype k = 0; k < phases.size(); ++k)
        std::printf(" %8s", "");
    for (const Phases &p : std::as_const(phases))
        std::printf(" %8s", qPrintable(fixed(median(p.mib.value(QStringLiteral("peak"))), 1)));
    std::printf("\n");
    // Missed goals do not change the exit status; they are visible in the table alone.
    return 0;
}
