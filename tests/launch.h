#ifndef LAUNCH_H
#define LAUNCH_H

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#ifndef LESSON_PROJECT1
#error "LESSON_PROJECT1 names the program the tests start"
#endif

// The real Project1 started as a process, as a learner's desktop starts it,
// for the tests that watch it from outside. LESSON_SESSION_WRAPPER, when set,
// is a command that the program is run under (the leak check runs it under
// valgrind, which then reports on the program's stderr).
namespace Launch {

// This process's environment with a private runtime directory: a desktop
// session gives every program one, and without it Qt warns on stderr at
// start-up.
inline QProcessEnvironment withRuntimeDir(const QString &runtimeDir)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeDir);
    return environment;
}

// Inside a Wayland session (WAYLAND_DISPLAY set, LESSON_DESKTOP naming the
// desktop): this process's environment, whose runtime directory holds the
// compositor's socket, as that desktop gives it to a program it starts, with
// no platform asked for.
inline QProcessEnvironment inWaylandSession()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    environment.insert(QStringLiteral("XDG_SESSION_TYPE"), QStringLiteral("wayland"));
    environment.insert(QStringLiteral("XDG_CURRENT_DESKTOP"), qEnvironmentVariable("LESSON_DESKTOP"));
    return environment;
}

// Starts Project1 with the arguments, under the wrapper if one is set; false
// if it could not be started.
inline bool start(QProcess &program, const QProcessEnvironment &environment, const QStringList &arguments = {})
{
    QStringList command = QProcess::splitCommand(qEnvironmentVariable("LESSON_SESSION_WRAPPER"));
    command << QStringLiteral(LESSON_PROJECT1) << arguments;
    program.setProcessEnvironment(environment);
    program.start(command.takeFirst(), command);
    return program.waitForStarted();
}

// The files a running process has mapped: its libraries and plugins among them.
inline QByteArray mappedFiles(const QProcess &program)
{
    QFile maps(QStringLiteral("/proc/%1/maps").arg(program.processId()));
    return maps.open(QIODevice::ReadOnly) ? maps.readAll() : QByteArray();
}

} // namespace Launch

#endif
