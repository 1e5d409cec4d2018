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
    const QList<QByteArray> lines = program.readAllStandardError().trimmed().split('\n');
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 1);
    QCOMPARE(lines.size(), 1);
    QVERIFY2(lines.first().contains("no display"), lines.first().constData());
}

void tst_Startup::platformChosen_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("variables");
    QTest::addColumn<QByteArray>("expectedErrors");

    const QByteArray none;
    const QByteArray noTahoma = "Tahoma was not found; Liberation Sans stands in for it. "
                                "The Debian package fonts-wine provides it.";
    const QStringList withoutTahoma = {
        QStringLiteral("XDG_DATA_DIRS=" LESSON_NO_DATA), QStringLiteral("XDG_DATA_HOME=" LESSON_NO_DATA),
        QStringLiteral("FONTCONFIG_FILE=" LESSON_FONTS_WITHOUT_TAHOMA)};
    QTest::newRow("offscreen by the environment")
        << QStringList() << QStringList{QStringLiteral("QT_QPA_PLATFORM=offscreen")} << none;
    QTest::newRow("offscreen by the command line")
        << QStringList{QStringLiteral("-platform"), QStringLiteral("offscreen")} << QStringList() << none;
    // On GNOME's Wayland session the program goes through XWayland unless
    // told otherwise; the display named here has no server, so only the
    // platform asked for can open the window.
    const QStringList gnomeWayland = {QStringLiteral("XDG_SESSION_TYPE=wayland"),
                                      QStringLiteral("XDG_CURRENT_DESKTOP=ubuntu:GNOME"),
                                      QStringLiteral("DISPLAY=:lesson-no-server")};
    QTest::newRow("offscreen by the environment on GNOME's Wayland session")
        << QStringList() << (gnomeWayland + QStringList{QStringLiteral("QT_QPA_PLATFORM=offscreen")}) << none;
    QTest::newRow("without Tahoma")
        << QStringList() << (QStringList{QStringLiteral("QT_QPA_PLATFORM=offscreen")} + withoutTahoma)
        << noTahoma;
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
    // A program that fails to start ends well within this.
    const bool ended = program.waitForFinished(3000);
    program.kill();
    program.waitForFinished();
    const QByteArray errors = program.readAllStandardError().trimmed();
    QVERIFY2(!ended, errors.constData());
    if (expectedErrors.isEmpty()) {
        QVERIFY2(errors.isEmpty(), errors.constData());
    } else {
        QCOMPARE(errors.count('\n'), 0);
        QVERIFY2(errors.contains(expectedErrors), errors.isEmpty() ? "nothing on stderr" : errors.constData());
    }
}

QTEST_GUILESS_MAIN(tst_Startup)
#include "tst_startup.moc"
