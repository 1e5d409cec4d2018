#include "launch.h"

#include <QDBusInterface>
#include <QDBusReply>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

// Runs the real Project1 inside KDE's Wayland session (kwin_wayland with
// XWayland, started by tests/wayland/in-kwin-session) as Plasma starts it.
// KWin frames Wayland clients itself, so the program stays a Wayland client
// there although DISPLAY is set, and KWin shows its frame centred on the
// screen, with a close button and no resizing or maximising. What KWin knows
// of the window is asked through its scripting interface: the script's
// print() lands in KWin's log (LESSON_COMPOSITOR_LOG).
class tst_DesktopKWinWayland : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void nativeWindowFramedByKWin();

private:
    QByteArray askKWin(const QString &script);

    QTemporaryDir scripts;
    std::unique_ptr<QProcess> program;
    int asked = 0;
};

namespace {

constexpr int patience = 30000;

} // namespace

void tst_DesktopKWinWayland::initTestCase()
{
    if (qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") || qEnvironmentVariableIsEmpty("LESSON_COMPOSITOR_LOG")
        || qEnvironmentVariableIsEmpty("LESSON_DESKTOP"))
        QFAIL("not inside a KWin Wayland session (tests/wayland/in-kwin-session)");
    QVERIFY2(!qEnvironmentVariableIsEmpty("DISPLAY"), "KWin started no XWayland");
    QVERIFY(scripts.isValid());
}

void tst_DesktopKWinWayland::cleanup()
{
    if (program) {
        program->kill();
        program->waitForFinished();
        program.reset();
    }
}

// Loads and runs a KWin script; what it printed since.
QByteArray tst_DesktopKWinWayland::askKWin(const QString &script)
{
    QFile log(qEnvironmentVariable("LESSON_COMPOSITOR_LOG"));
    if (!log.open(QIODevice::ReadOnly))
        return {};
    log.seek(log.size());
    const QString path = scripts.filePath(QStringLiteral("ask%1.js").arg(++asked));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(script.toUtf8()) < 0)
        return {};
    file.close();
    const QString name = QStringLiteral("lesson-ask-%1").arg(asked);
    QDBusInterface scripting(QStringLiteral("org.kde.KWin"), QStringLiteral("/Scripting"),
                             QStringLiteral("org.kde.kwin.Scripting"));
    const QDBusReply<int> id = scripting.call(QStringLiteral("loadScript"), path, name);
    if (!id.isValid())
        return {};
    // KWin 6 publishes a loaded script below /Scripting, KWin 5 at the root.
    const QDBusReply<QString> children = QDBusInterface(QStringLiteral("org.kde.KWin"), QStringLiteral("/Scripting"),
                                                         QStringLiteral("org.freedesktop.DBus.Introspectable"))
                                              .call(QStringLiteral("Introspect"));
    const QString node = QStringLiteral("Script%1").arg(id.value());
    const QString object = children.isValid() && children.value().contains(QStringLiteral("<node name=\"%1\"/>").arg(node))
        ? QStringLiteral("/Scripting/") + node
        : QStringLiteral("/%1").arg(id.value());
    QDBusInterface loaded(QStringLiteral("org.kde.KWin"), object, QStringLiteral("org.kde.kwin.Script"));
    const bool ran = QDBusReply<void>(loaded.call(QStringLiteral("run"))).isValid();
    // print() is written before the run call returns; the unload is the next
    // call KWin answers, so the line is in the log once it returns.
    scripting.call(QStringLiteral("unloadScript"), name);
    return ran ? log.readAll() : QByteArray();
}

void tst_DesktopKWinWayland::nativeWindowFramedByKWin()
{
    program = std::make_unique<QProcess>();
    program->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QVERIFY(Launch::start(*program, Launch::inWaylandSession()));

    // KWin lists the window once it is mapped: until then the script prints
    // nothing. KWin 6 calls the list windowList(), KWin 5 clientList().
    const QString script = QStringLiteral(
        "(workspace.windowList ? workspace.windowList() : workspace.clientList()).forEach(function (c) {"
        "  if (c.pid !== %1) return;"
        "  var f = c.frameGeometry;"
        "  print('lesson-window ' + f.x + ' ' + f.y + ' ' + f.width + ' ' + f.height + ' noBorder=' + c.noBorder"
        "        + ' closeable=' + c.closeable + ' resizeable=' + c.resizeable + ' maximizable=' + c.maximizable"
        "        + ' minimizable=' + c.minimizable);"
        "});").arg(program->processId());
    static const QRegularExpression line(
        QStringLiteral("lesson-window (-?\\d+) (-?\\d+) (\\d+) (\\d+) (?<offered>noBorder=.*)"));
    QRegularExpressionMatch seen;
    QTRY_VERIFY_WITH_TIMEOUT((seen = line.match(QString::fromUtf8(askKWin(script)))).hasMatch(), patience);
    qInfo("%s", qPrintable(seen.captured(0)));

    const QByteArray maps = Launch::mappedFiles(*program);
    QVERIFY2(maps.contains("libqwayland"), "not a Wayland client");
    QVERIFY2(!maps.contains("libqxcb.so"), "an X client");

    const QStringList screen = qEnvironmentVariable("LESSON_SCREEN").split(QLatin1Char('x'));
    QCOMPARE(screen.size(), 2);
    const QRect frame(seen.captured(1).toInt(), seen.captured(2).toInt(), seen.captured(3).toInt(),
                      seen.captured(4).toInt());
    QVERIFY2(qAbs(2 * frame.x() + frame.width() - screen.at(0).toInt()) <= 2, qPrintable(seen.captured(0)));
    QVERIFY2(qAbs(2 * frame.y() + frame.height() - screen.at(1).toInt()) <= 2, qPrintable(seen.captured(0)));
    QVERIFY2(frame.width() >= 854 && frame.height() > 533, "no frame around the client area");
    // KWin's frame with a close button and minimising, and no resizing or maximising.
    QCOMPARE(seen.captured(u"offered"),
             QStringLiteral("noBorder=false closeable=true resizeable=false maximizable=false minimizable=true"));
}

QTEST_GUILESS_MAIN(tst_DesktopKWinWayland)
#include "tst_desktop_kwin_wayland.moc"
