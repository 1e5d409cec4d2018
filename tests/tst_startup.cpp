#include "launch.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

// Starts the real Project1 in the environments a learner's machine may give
// it: no display at all, Qt's platform chosen by the environment or by the
// command line (by the environment also where the program would choose
// another), and a desktop without the Wine Tahoma.
class tst_Startup : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void noDisplay();
    void platformChosen_data();
    void platformChosen();

private:
    QProcessEnvironment environment() const;

    QTemporaryDir runtimeDir;
};

namespace {

// What the program wrote on stderr holds expected, on one line.
bool saidOnce(const QByteArray &errors, const QByteArray &expected)
{
    return !errors.contains('\n') && errors.contains(expected);
}

} // namespace

void tst_Startup::initTestCase()
{
    QVERIFY(runtimeDir.isValid());
}

// No display of any kind, and no platform asked for.
QProcessEnvironment tst_Startup::environment() const
{
    QProcessEnvironment environment = Launch::withRuntimeDir(runtimeDir.path());
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(QString::fromLatin1(name));
    return environment;
}

void tst_Startup::noDisplay()
{
    QProcess program;
    QVERIFY(Launch::start(program, environment()));
    QVERIFY(program.waitForFinished(60000));
    const QByteArray errors = program.readAllStandardError().trimmed();
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 1);
    QVERIFY2(saidOnce(errors, "no display"), errors.constData());
}

void tst_Startup::platformChosen_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("variables");
    QTest::addColumn<QByteArray>("expectedErrors");

    const QByteArray none;
    const QByteArray noTahoma = "Tahoma was not found; Liberation Sans stands in for it. "
                                "The Debian package fonts-wine provides it.";
    const QStringList offscreen = {QStringLiteral("QT_QPA_PLATFORM=offscreen")};
    const QStringList withoutTahoma = {
        QStringLiteral("XDG_DATA_DIRS=" LESSON_NO_DATA), QStringLiteral("XDG_DATA_HOME=" LESSON_NO_DATA),
        QStringLiteral("FONTCONFIG_FILE=" LESSON_FONTS_WITHOUT_TAHOMA)};
    // On GNOME's Wayland session the program goes through XWayland unless
    // told otherwise; the display named here has no server, so only the
    // platform asked for can open the window.
    const QStringList gnomeWayland = {QStringLiteral("XDG_SESSION_TYPE=wayland"),
                                      QStringLiteral("XDG_CURRENT_DESKTOP=ubuntu:GNOME"),
                                      QStringLiteral("DISPLAY=:lesson-no-server")};
    QTest::newRow("offscreen by the environment") << QStringList() << offscreen << none;
    QTest::newRow("offscreen by the command line")
        << QStringList{QStringLiteral("-platform"), QStringLiteral("offscreen")} << QStringList() << none;
    QTest::newRow("offscreen by the environment on GNOME's Wayland session")
        << QStringList() << gnomeWayland + offscreen << none;
    QTest::newRow("without Tahoma") << QStringList() << offscreen + withoutTahoma << noTahoma;
}

// The window opens on the platform asked for and the program keeps running;
// what it says on stderr comes once.
void tst_Startup::platformChosen()
{
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, variables);
    QFETCH(QByteArray, expectedErrors);

    QProcessEnvironment environment = this->environment();
    for (const QString &variable : std::as_const(variables))
        environment.insert(variable.section(QLatin1Char('='), 0, 0), variable.section(QLatin1Char('='), 1));
    QProcess program;
    QVERIFY(Launch::start(program, environment, arguments));
    // Qt loads the platform's plugin before it opens the window.
    QTRY_VERIFY2_WITH_TIMEOUT(program.state() == QProcess::NotRunning
                                  || Launch::mappedFiles(program).contains("/libqoffscreen.so"),
                              "no offscreen platform loaded", 60000);
    // A program that fails to open its window ends well within this.
    program.waitForFinished(3000);
    const bool ended = program.state() == QProcess::NotRunning;
    program.kill();
    program.waitForFinished();
    const QByteArray errors = program.readAllStandardError().trimmed();
    QVERIFY2(!ended, errors.constData());
    if (expectedErrors.isEmpty())
        QVERIFY2(errors.isEmpty(), errors.constData());
    else
        QVERIFY2(saidOnce(errors, expectedErrors), errors.isEmpty() ? "nothing on stderr" : errors.constData());
}

QTEST_GUILESS_MAIN(tst_Startup)
#include "tst_startup.moc"
