#include "stepperfixture.h"
#include "toolkit/runtime.h"
#include "toolkit/tannouncer.h"
#include "toolkit/tnotification.h"

#include <QAccessible>
#include <QRegularExpression>
#include <QTest>

#include <memory>

// What a screen reader finds in the window, reached only through Qt's
// accessibility interfaces, starting from the window's own.
class tst_Accessibility : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void buttons_data();
    void buttons();
    void pressedThroughAccessibility();
    void cellsShowEveryValue();
    void labels_data();
    void labels();
    void readOnlyTexts_data();
    void readOnlyTexts();
    void windowIsAFrame();
    void cellValuesAreText();
    void stepsAnnounced_data();
    void stepsAnnounced();
    void wholeRunAnnounced_data();
    void wholeRunAnnounced();
    void taskLineAnnouncedWhenActive();
    void announcementsKeepTheirText();
    void announcingPaintsNothing();

private:
    QList<QAccessibleInterface *> all() const;
    QList<QAccessibleInterface *> named(const QString &name) const;
    QAccessibleInterface *only(QAccessible::Role role, const QString &name) const;

    std::unique_ptr<StepperFixture> f;
    QStringList opening;
};

namespace {

void collect(QAccessibleInterface *node, QList<QAccessibleInterface *> &into)
{
    into.append(node);
    for (int k = 0; k < node->childCount(); ++k)
        if (QAccessibleInterface *child = node->child(k))
            collect(child, into);
}

QString description(QAccessibleInterface *node)
{
    return node->text(QAccessible::Description);
}

QString shownText(QAccessibleInterface *node)
{
    QAccessibleTextInterface *text = node->textInterface();
    return text ? text->text(0, text->characterCount()) : QStringLiteral("<no text>");
}

// Every notification shown, as a screen reader gets it when the widget is
// shown: its interface and the name it has then. (Qt sends accessibility
// events only while a platform bridge is active, which the offscreen platform
// has not; the show event is the moment Qt would send its own.)
struct Shown
{
    QAccessibleInterface *node;
    QString name;
};
QList<Shown> notifications;

class NotificationRecorder : public QObject
{
public:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show && qobject_cast<TNotification *>(watched)) {
            QAccessibleInterface *node = QAccessible::queryAccessibleInterface(watched);
            if (node && node->role() == QAccessible::Notification)
                notifications.append({node, node->text(QAccessible::Name)});
        }
        return false;
    }
};
NotificationRecorder recorder;

QStringList said()
{
    QStringList names;
    for (const Shown &shown : std::as_const(notifications))
        names.append(shown.name);
    return names;
}

} // namespace

void tst_Accessibility::init()
{
    notifications.clear();
    qApp->installEventFilter(&recorder);
    f = std::make_unique<StepperFixture>();
    QVERIFY(f->show());
    f->form.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&f->form));
    QTRY_COMPARE(notifications.size(), 1);
    opening = said();
    notifications.clear();
}

void tst_Accessibility::cleanup()
{
    f.reset();
    qApp->removeEventFilter(&recorder);
}

QList<QAccessibleInterface *> tst_Accessibility::all() const
{
    QList<QAccessibleInterface *> nodes;
    collect(QAccessible::queryAccessibleInterface(&f->form), nodes);
    return nodes;
}

QList<QAccessibleInterface *> tst_Accessibility::named(const QString &name) const
{
    QList<QAccessibleInterface *> found;
    for (QAccessibleInterface *node : all())
        if (node->text(QAccessible::Name) == name)
            found.append(node);
    return found;
}

QAccessibleInterface *tst_Accessibility::only(QAccessible::Role role, const QString &name) const
{
    QList<QAccessibleInterface *> found;
    for (QAccessibleInterface *node : named(name))
        if (node->role() == role)
            found.append(node);
    return found.size() == 1 ? found.first() : nullptr;
}

void tst_Accessibility::buttons_data()
{
    QTest::addColumn<QString>("clicks");
    QTest::addColumn<QString>("enabled");

    QTest::newRow("at start") << "" << idleButtons;
    QTest::newRow("after Start") << "Start" << manualButtons;
    QTest::newRow("after Auto") << "Auto" << automaticButtons;
    QTest::newRow("after Start and Pause") << "Start,Pause" << automaticButtons;
    QTest::newRow("after Start and Stop") << "Start,Stop" << idleButtons;
}

void tst_Accessibility::buttons()
{
    QFETCH(QString, clicks);
    QFETCH(QString, enabled);

    f->clickAll(clicks);
    QStringList order;
    for (QAccessibleInterface *node : all())
        if (node->role() == QAccessible::Button && Lesson::captions.contains(node->text(QAccessible::Name)))
            order.append(node->text(QAccessible::Name));
    QCOMPARE(order, Lesson::captions);

    for (int k = 0; k < Lesson::captions.size(); ++k) {
        QAccessibleInterface *button = only(QAccessible::Button, Lesson::captions.at(k));
        QVERIFY2(button, qPrintable(Lesson::captions.at(k)));
        QVERIFY(button->state().focusable);
        QCOMPARE(!button->state().disabled, enabled.at(k) == QLatin1Char('1'));
    }
}

void tst_Accessibility::pressedThroughAccessibility()
{
    QAccessibleInterface *start = only(QAccessible::Button, QStringLiteral("Start"));
    QVERIFY(start);
    QAccessibleActionInterface *actions = start->actionInterface();
    QVERIFY(actions);
    QVERIFY(actions->actionNames().contains(QAccessibleActionInterface::pressAction()));
    actions->doAction(QAccessibleActionInterface::pressAction());
    QTRY_COMPARE(f->buttons(), manualButtons);
    QCOMPARE(description(named(QStringLiteral("i")).value(0)), QStringLiteral("1"));
}

void tst_Accessibility::cellsShowEveryValue()
{
    const QList<QAccessibleInterface *> is = named(QStringLiteral("i"));
    const QList<QAccessibleInterface *> as = named(QStringLiteral("a"));
    QCOMPARE(is.size(), 1);
    QCOMPARE(as.size(), 1);
    QAccessibleInterface *i = is.first();
    QAccessibleInterface *a = as.first();
    QCOMPARE(description(i), QStringLiteral("?!"));
    QCOMPARE(description(a), QStringLiteral("?!"));

    QStringList iValues{description(i)};
    f->click(QStringLiteral("Start"));
    for (int step = 0; step <= 31; ++step) {
        if (step > 0)
            f->click(QStringLiteral("Next"));
        QCOMPARE(description(i), f->form.z_i->caption());
        QCOMPARE(description(a), f->form.z_a->caption());
        QCOMPARE(shownText(i), f->form.z_i->caption());
        QCOMPARE(shownText(a), f->form.z_a->caption());
        if (f->highlighted() == 8)
            QCOMPARE(description(a), IntToStr(f->form.x_a));
        if (description(i) != iValues.last())
            iValues.append(description(i));
    }
    QCOMPARE(iValues, (QStringList{"?!", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "?!"}));
    QCOMPARE(description(a), QStringLiteral("?!"));
}

void tst_Accessibility::labels_data()
{
    QTest::addColumn<QString>("text");

    QTest::newRow("task line") << Lesson::task;
    for (int k = 0; k < Lesson::program.size(); ++k)
        QTest::addRow("code line %d", k + 1) << Lesson::program.at(k);
}

void tst_Accessibility::labels()
{
    QFETCH(QString, text);

    QAccessibleInterface *label = only(QAccessible::StaticText, text);
    QVERIFY(label);
    QVERIFY(!label->state().invisible);
    QVERIFY(!label->state().focusable);
}

void tst_Accessibility::readOnlyTexts_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("nexts");
    QTest::addColumn<QString>("pattern");

    const QString field = QStringLiteral("(  \\d| \\d\\d)");
    QTest::newRow("screen, empty") << "Экран:" << -1 << "";
    QTest::newRow("screen, two numbers printed") << "Экран:" << 5 << field.repeated(2);
    QTest::newRow("screen, at the end")
        << "Экран:" << 31 << field.repeated(10) + "\\n" + QRegularExpression::escape(Lesson::closingLine);
    QTest::newRow("copy text") << "Скопировать текст программы" << -1
                               << QRegularExpression::escape(Lesson::program.join(QLatin1Char('\n')));
}

void tst_Accessibility::readOnlyTexts()
{
    QFETCH(QString, name);
    QFETCH(int, nexts);
    QFETCH(QString, pattern);

    if (nexts >= 0) {
        f->click(QStringLiteral("Start"));
        f->clickNext(nexts);
    }
    QAccessibleInterface *text = only(QAccessible::EditableText, name);
    QVERIFY(text);
    QVERIFY(text->state().readOnly);
    QVERIFY(text->state().multiLine);
    QAccessibleTextInterface *content = text->textInterface();
    QVERIFY(content);
    const QString shown = content->text(0, content->characterCount());
    const QRegularExpression expected(QRegularExpression::anchoredPattern(pattern));
    QVERIFY2(expected.match(shown).hasMatch(), qPrintable(shown));
}

void tst_Accessibility::windowIsAFrame()
{
    QAccessibleInterface *window = QAccessible::queryAccessibleInterface(&f->form);
    QCOMPARE(window->role(), QAccessible::Window);
    QCOMPARE(window->text(QAccessible::Name), Lesson::title);
}

void tst_Accessibility::cellValuesAreText()
{
    f->click(QStringLiteral("Start"));
    f->clickNext(1);
    for (TPanel *cell : {f->form.z_i, f->form.z_a}) {
        QAccessibleInterface *node = QAccessible::queryAccessibleInterface(cell);
        QAccessibleTextInterface *text = node->textInterface();
        QVERIFY(text);
        QCOMPARE(text->text(0, text->characterCount()), cell->caption());
        const QRect onScreen(cell->mapToGlobal(QPoint(0, 0)), cell->size());
        int right = onScreen.left();
        for (int k = 0; k < text->characterCount(); ++k) {
            const QRect character = text->characterRect(k);
            QVERIFY2(onScreen.contains(character), qPrintable(QString::number(k)));
            QVERIFY(character.left() >= right);
            QCOMPARE(text->offsetAtPoint(character.center()), k);
            right = character.right();
        }
        QVERIFY(!text->characterRect(text->characterCount()).isValid());
    }
}

void tst_Accessibility::stepsAnnounced_data()
{
    QTest::addColumn<QString>("actions");
    QTest::addColumn<QStringList>("announced");

    // The actions are clicks on the buttons by caption and "tick" for the
    // automatic run's timer; in the announcements %1 stands for the number
    // drawn last, %2 for the one before it. By hand, what changed comes first
    // and the line after it; an automatic run says only what it prints.
    const QString loop1 = "i = 1. Строка 6: for i := 1 to 10 do";
    const QString draw = "a = %1. Строка 8: a := random(100)";
    const QString print = "Экран: %1. прочитано a = %1. Строка 9: write(a:3)";
    const QString end = Lesson::closingLine;
    QTest::newRow("by hand: Start, the loop begins") << "Start" << QStringList{loop1};
    QTest::newRow("by hand: a is drawn, printed, i counts")
        << "Start,Next,Next,Next"
        << QStringList{loop1, draw, print, "i = 2. Строка 6: for i := 1 to 10 do"};
    QTest::newRow("by hand: Stop at once") << "Start,Stop" << QStringList{loop1, end};
    QTest::newRow("by hand: Stop after a number")
        << "Start,Next,Next,Stop" << QStringList{loop1, draw, print, end + " Экран: %1"};
    QTest::newRow("automatic: the steps before a number say nothing")
        << "Auto,tick" << QStringList{};
    QTest::newRow("automatic: a number printed, then the next")
        << "Auto,tick,tick,tick,tick,tick" << QStringList{"%2", "%1"};
    QTest::newRow("automatic: Stop after a number says only the end")
        << "Auto,tick,tick,Stop" << QStringList{"%1", end};
    QTest::newRow("automatic: Pause") << "Auto,Pause" << QStringList{"Пауза"};
    QTest::newRow("automatic: Next while paused speaks in full")
        << "Auto,Pause,Next,Next" << QStringList{"Пауза", draw, print};
    QTest::newRow("automatic: Pause again resumes, briefly")
        << "Auto,tick,Pause,Pause,tick" << QStringList{"Пауза", "Продолжение", "%1"};
    QTest::newRow("by hand: Pause makes the run automatic")
        << "Start,Pause,tick,tick" << QStringList{loop1, "Продолжение", "%1"};
}

void tst_Accessibility::stepsAnnounced()
{
    QFETCH(QString, actions);
    QFETCH(QStringList, announced);

    QList<int> drawn;
    for (const QString &action : actions.split(QLatin1Char(','))) {
        const int before = f->highlighted();
        if (action == QLatin1String("tick"))
            QVERIFY(f->tick());
        else
            f->click(action);
        if (f->highlighted() == 8 && before != 8)
            drawn.prepend(f->form.x_a);
        // Announcements are made once the event has been handled.
        QCoreApplication::processEvents();
    }
    for (QString &text : announced) {
        if (text.contains(QLatin1String("%1")))
            text = text.arg(drawn.value(0));
        if (text.contains(QLatin1String("%2")))
            text = text.arg(drawn.value(1));
    }
    QCOMPARE(said(), announced);
    if (!announced.isEmpty())
        QCOMPARE(notifications.last().node->text(QAccessible::Name), announced.last());
}

void tst_Accessibility::wholeRunAnnounced_data()
{
    QTest::addColumn<bool>("automatic");

    QTest::newRow("by hand") << false;
    QTest::newRow("automatic") << true;
}

void tst_Accessibility::wholeRunAnnounced()
{
    QFETCH(bool, automatic);

    f->click(automatic ? QStringLiteral("Auto") : QStringLiteral("Start"));
    QCoreApplication::processEvents();
    for (int k = 0; k < 31; ++k) {
        if (automatic)
            QVERIFY(f->tick());
        else
            f->click(QStringLiteral("Next"));
        QCoreApplication::processEvents();
    }
    QVERIFY(f->form.bbStart->isEnabled());
    const QStringList numbers = f->form.mOut->lines().first().simplified().split(QLatin1Char(' '));
    QCOMPARE(numbers.size(), 10);
    const QString end = Lesson::closingLine;
    if (automatic) {
        QCOMPARE(said(), numbers + QStringList{end});
        return;
    }
    QCOMPARE(said().size(), 32);
    QCOMPARE(said().last(), end + QStringLiteral(" Экран: ") + numbers.join(QLatin1Char(' ')));
    QCOMPARE(said().filter(QRegularExpression("^i = \\d+\\. Строка 6: ")).size(), 11);
    QCOMPARE(said().filter(QRegularExpression("^Экран: \\d+\\. прочитано a = \\d+\\. Строка 9: ")).size(), 10);
}

void tst_Accessibility::taskLineAnnouncedWhenActive()
{
    QCOMPARE(opening, QStringList{Lesson::task});

    QWidget other;
    other.show();
    other.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&other));
    f->form.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&f->form));
    f->click(QStringLiteral("Start"));
    QTRY_COMPARE(notifications.size(), 1);
    QCOMPARE(said().first(), QStringLiteral("i = 1. Строка 6: for i := 1 to 10 do"));
}

void tst_Accessibility::announcementsKeepTheirText()
{
    TAnnouncer *announcer = TForm1TestAccess::announcer(f->form);
    const QStringList parts = {"one", "two", "three", "four"};
    for (const QString &part : parts) {
        announcer->say(part);
        QTRY_COMPARE(announcer->text(), part);
    }
    QCOMPARE(said(), parts);
    for (int k = 0; k < parts.size(); ++k)
        QCOMPARE(notifications.at(k).node->text(QAccessible::Name), parts.at(k));
    for (int k = 0; k + 1 < parts.size(); ++k)
        QVERIFY(notifications.at(k).node->state().invisible);
    QVERIFY(!notifications.last().node->state().invisible);
}

void tst_Accessibility::announcingPaintsNothing()
{
    f->click(QStringLiteral("Start"));
    QTRY_COMPARE(notifications.size(), 1);
    auto *shown = qobject_cast<QWidget *>(notifications.last().node->object());
    QVERIFY(shown && shown->isVisible());
    const QImage announcing = f->form.grab().toImage();
    shown->hide();
    QCOMPARE(f->form.grab().toImage(), announcing);
}

QTEST_MAIN(tst_Accessibility)
#include "tst_accessibility.moc"
