/*
 * Walks the lesson window's accessibility tree to check the roles, names, states and texts it
 * offers, then listens to what is announced while the lesson runs. Before a test, init opens and
 * activates the window, sets the opening announcement aside and empties the list of things heard,
 * so that later counts start from nothing. The look-ups search a new walk of the tree on each
 * call. Scripts of clicks, keys and ticks drive the window through f, and the announcements
 * gathered there are compared with texts built from the lesson model. Where order matters, an
 * event filter records notifications and focus moves in one list.
 */
#include "stepperfixture.h"
#include "toolkit/tannouncer.h"
#include "toolkit/tbitbtn.h"
#include "toolkit/tnotification.h"
#include "testmain.h"

#include <QAccessible>
#include <QApplication>
#include <QKeySequence>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

using namespace Learner;

// What a screen reader finds in the window, reached only through Qt's
// accessibility interfaces, starting from the window's own.
class tst_Accessibility : public WindowTest
{
    Q_OBJECT

private slots:
    // Qt Test calls this before each test function, and again before each row of a data-driven
    // one.
    void init();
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
    void endHeardBeforeTheFocusMoves_data();
    void endHeardBeforeTheFocusMoves();
    void taskLineAnnouncedWhenActive();
    void announcementsKeepTheirText();
    void announcingPaintsNothing();

private:
    // The interfaces returned here and by the next two belong to Qt's accessibility cache: callers
    // must not delete them, and they last no longer than the objects they describe.
    QList<QAccessibleInterface *> all() const;
    QList<QAccessibleInterface *> named(const QString &name) const;
    QAccessibleInterface *only(QAccessible::Role role, const QString &name) const;
    QString runAndListen(const Script &script);

    // What was announced while the window opened. init saves it before clearing f->heard, and
    // taskLineAnnouncedWhenActive reads it.
    QStringList opening;
};

namespace {

// Appends the node before its children and takes the children by index, so the list is in tree
// order, parents first. buttons() depends on that order. Null children are skipped, so the list
// holds no null pointers.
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

// A node without a text interface yields a marker instead of an empty string, so that a missing
// interface is not mistaken for an empty text and shows up in the failure message.
QString shownText(QAccessibleInterface *node)
{
    QAccessibleTextInterface *text = node->textInterface();
    return text ? text->text(0, text->characterCount()) : QStringLiteral("<no text>");
}

// What a screen reader hears of, in order: each notification shown and each
// move of the focus, as "notification: text" and "focus: caption". (Qt sends
// accessibility events only while a platform bridge is active, which the
// offscreen platform has not; the show event is the moment Qt would send its
// own.)
QStringList heardInOrder;

// Has to be installed on the application object, not on one widget: notifications and focus moves
// happen on different widgets, and their order relative to each other is what counts.
class OrderRecorder : public QObject
{
public:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The role is checked as well as the class, so a TNotification that does not present
        // itself as a notification to accessibility is not recorded.
        if (event->type() == QEvent::Show && qobject_cast<TNotification *>(watched)) {
            QAccessibleInterface *node = QAccessible::queryAccessibleInterface(watched);
            if (node && node->role() == QAccessible::Notification)
                heardInOrder.append(QStringLiteral("notification: ") + node->text(QAccessible::Name));
        } else if (event->type() == QEvent::FocusIn && watched->isWidgetType()) {
            // A button is recorded by its caption, another widget by its class name, so that focus
            // landing in an unexpected place can be recognised in the failure message.
            auto *button = qobject_cast<TBitBtn *>(watched);
            heardInOrder.append(QStringLiteral("focus: ")
                                + (button ? button->text() : QString::fromLatin1(watched->metaObject()->className())));
        }
        // The event goes on to its receiver; returning true would swallow it, and the notification
        // or focus change under test would not run its course.
        return false;
    }
};

} // namespace

void tst_Accessibility::init()
{
    open();
    // The task line is spoken once the window is active, so activation is waited for first and the
    // single announcement after it.
    f->form.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&f->form));
    QTRY_COMPARE(f->heard.size(), 1);
    // The copy must come before the clear, which leaves the tests a list holding just what their
    // own actions cause.
    opening = f->said();
    f->heard.clear();
}

// Performs the scenario with the event loop's turn after each event, in
// which the announcements are made.
QString tst_Accessibility::runAndListen(const Script &script)
{
    for (const Event &event : script.events) {
        // The first event that reports a fault ends the script, and its text goes back to the
        // caller. An empty string means that the whole script went through.
        if (const QString fault = f->run(event); !fault.isEmpty())
            return fault;
        QCoreApplication::processEvents();
    }
    return {};
}

QList<QAccessibleInterface *> tst_Accessibility::all() const
{
    QList<QAccessibleInterface *> nodes;
    // Nothing is kept between calls, so a look-up made after a step sees the tree as it is then.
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
    // None and several both give nullptr, so a duplicate with the same role and name fails the
    // caller's check just as a missing node does.
    return found.size() == 1 ? found.first() : nullptr;
}

void tst_Accessibility::buttons_data()
{
    QTest::addColumn<Script>("script");
    // One character per caption, in the order of Lesson::captions, with 1 for enabled: "10010"
    // would mean that the first and fourth buttons can be pressed.
    QTest::addColumn<QString>("enabled");

    QTest::newRow("at start") << Script{} << idleButtons;
    QTest::newRow("after Start") << Script{Start} << manualButtons;
    QTest::newRow("after Auto") << Script{Auto} << automaticButtons;
    QTest::newRow("after Start and Pause") << Script{Start, Pause} << automaticButtons;
    QTest::newRow("after Start and Stop") << Script{Start, Stop} << idleButtons;
}

void tst_Accessibility::buttons()
{
    QFETCH(Script, script);
    QFETCH(QString, enabled);

    QCOMPARE(f->run(script), QString());
    // Comparing the collected names with the whole caption list proves three things at once: no
    // button is missing, none appears twice, and a screen reader meets them in the captions'
    // order.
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
    // The press may take effect after doAction has returned, so the button states are polled
    // instead of compared at once.
    QTRY_COMPARE(f->buttons(), manualButtons);
    QCOMPARE(description(named(QStringLiteral("i")).value(0)), QStringLiteral("1"));
}

void tst_Accessibility::cellsShowEveryValue()
{
    const QList<QAccessibleInterface *> is = named(QStringLiteral("i"));
    const QList<QAccessibleInterface *> as = named(QStringLiteral("a"));
    QCOMPARE(is.size(), 1);
    QCOMPARE(as.size(), 1);
    // Both interfaces are fetched once and kept through the run, so the loop also shows that a
    // node obtained early goes on reporting current values.
    QAccessibleInterface *i = is.first();
    QAccessibleInterface *a = as.first();
    QCOMPARE(description(i), Lesson::noValue);
    QCOMPARE(description(a), Lesson::noValue);

    QStringList iValues{description(i)};
    // One pass more than stepsToTheEnd: pass 0 clicks Start, the others click Next. After each,
    // the description and the text must both match the caption on the panel.
    for (int step = 0; step <= stepsToTheEnd; ++step) {
        QCOMPARE(f->run(step == 0 ? Start : Next), QString());
        QCOMPARE(description(i), f->form.z_i->caption());
        QCOMPARE(description(a), f->form.z_a->caption());
        QCOMPARE(shownText(i), f->form.z_i->caption());
        QCOMPARE(shownText(a), f->form.z_a->caption());
        // Values are noted when they change, so captions 1, 1, 1, 2 add just 1 and 2 to the list.
        if (description(i) != iValues.last())
            iValues.append(description(i));
    }
    // The model's captions are reduced in the same way, beginning with the empty cell, so that the
    // two lists can be compared whole.
    QStringList shown{Lesson::noValue};
    for (const Lesson::Step &step : Lesson::manualRun())
        if (step.i.caption != shown.last())
            shown.append(step.i.caption);
    QCOMPARE(iValues, shown);
    QCOMPARE(description(a), Lesson::noValue);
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
    QTest::addColumn<Script>("script");
    QTest::addColumn<QString>("pattern");

    // A printed number takes three characters: two spaces and one digit, or one space and two
    // digits.
    const QString field = QStringLiteral("(  \\d| \\d\\d)");
    QTest::newRow("screen, empty") << "Экран:" << Script{} << "";
    // Start begins the loop; the five steps after it draw, print, count, draw and print, which
    // makes two fields.
    QTest::newRow("screen, two numbers printed") << "Экран:" << Script{Start, Next * 5} << field.repeated(2);
    QTest::newRow("screen, at the end") << "Экран:" << Script{Start, Next * stepsToTheEnd}
                                        << field.repeated(10) + "\\n" + QRegularExpression::escape(Lesson::closingLine);
    // The program text is escaped because its punctuation would otherwise be read as regular
    // expression syntax.
    QTest::newRow("copy text") << Lesson::copyTab << Script{}
                               << QRegularExpression::escape(Lesson::program.join(QLatin1Char('\n')));
}

void tst_Accessibility::readOnlyTexts()
{
    QFETCH(QString, name);
    QFETCH(Script, script);
    QFETCH(QString, pattern);

    QCOMPARE(f->run(script), QString());
    QAccessibleInterface *text = only(QAccessible::EditableText, name);
    QVERIFY(text);
    QVERIFY(text->state().readOnly);
    QVERIFY(text->state().multiLine);
    QAccessibleTextInterface *content = text->textInterface();
    QVERIFY(content);
    const QString shown = content->text(0, content->characterCount());
    // Anchoring makes the pattern cover the whole text. Without it the empty pattern of the first
    // row would match whatever the screen holds.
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
    // Start gives i a value and the next step draws a, so both cells hold a real number here.
    QCOMPARE(f->run({Start, Next}), QString());
    for (TPanel *cell : {f->form.z_i, f->form.z_a}) {
        QAccessibleInterface *node = QAccessible::queryAccessibleInterface(cell);
        QAccessibleTextInterface *text = node->textInterface();
        QVERIFY(text);
        QCOMPARE(text->text(0, text->characterCount()), cell->caption());
        const QRect onScreen(cell->mapToGlobal(QPoint(0, 0)), cell->size());
        // Starts at the cell's left edge and then follows the right edge of the last character, so
        // the characters must run from left to right without one starting before the previous one
        // ends.
        int right = onScreen.left();
        for (int k = 0; k < text->characterCount(); ++k) {
            const QRect character = text->characterRect(k);
            QVERIFY2(onScreen.contains(character), qPrintable(QString::number(k)));
            QVERIFY(character.left() >= right);
            // The way back must agree with the way there: the centre of character k's rectangle
            // has to give offset k again.
            QCOMPARE(text->offsetAtPoint(character.center()), k);
            right = character.right();
        }
        // The offset just past the last character has no character, so its rectangle must be
        // invalid.
        QVERIFY(!text->characterRect(text->characterCount()).isValid());
    }
}

void tst_Accessibility::stepsAnnounced_data()
{
    QTest::addColumn<Script>("script");
    QTest::addColumn<QStringList>("announced");

    // In the announcements %1 stands for the number drawn last, %2 for the
    // one before it. By hand, what changed comes first
    // and the line after it; an automatic run says only what it prints.
    const QList<Lesson::Step> &byHand = Lesson::manualRun();
    // Turns the model's named placeholders into markers that stepsAnnounced fills once the numbers
    // are known. With "%2" as the second argument, {a} stands for the number before the last one,
    // as the row with two printed numbers needs.
    auto heard = [](QString text, const char *drawn = "%1") {
        // {printed}: in these rows one number at most, the one drawn last.
        return text.replace(QLatin1String("{a}"), QLatin1String(drawn))
            .replace(QLatin1String("{printed}"), QLatin1String("%1"))
            .replace(QLatin1String("{closingLine}"), Lesson::closingLine);
    };
    // The first four steps by hand are the loop's start, the draw, the print and the count; the
    // rows below are put together from them.
    const QString loop1 = heard(byHand.at(0).says);
    const QString draw = heard(byHand.at(1).says);
    const QString print = heard(byHand.at(2).says);
    const QString end = heard(Lesson::spoken("endNothingPrinted"));
    const QString endAutomatic = heard(Lesson::spoken("endOfAutomaticRun"));
    const QString paused = Lesson::spoken("paused");
    const QString resumed = Lesson::spoken("resumed");
    const QString number = heard(Lesson::spoken("printedInAutomaticRun"));
    const QString numberBefore = heard(Lesson::spoken("printedInAutomaticRun"), "%2");
    QTest::newRow("by hand: Start, the loop begins") << Script{Start} << QStringList{loop1};
    QTest::newRow("by hand: a is drawn, printed, i counts")
        << Script{Start, Next * 3} << QStringList{loop1, draw, print, heard(byHand.at(3).says)};
    QTest::newRow("by hand: Stop at once") << Script{Start, Stop} << QStringList{loop1, end};
    QTest::newRow("by hand: Stop after a number")
        << Script{Start, Next * 2, Stop} << QStringList{loop1, draw, print, heard(byHand.last().says)};
    QTest::newRow("automatic: the steps before a number say nothing")
        << Script{Auto, Tick} << QStringList{};
    // The five ticks draw, print, count, draw and print. With 7 and then 42 drawn, numberBefore is
    // filled with 7 and number with 42.
    QTest::newRow("automatic: a number printed, then the next")
        << Script{Auto, Tick * 5} << QStringList{numberBefore, number};
    QTest::newRow("automatic: Stop after a number says only the end")
        << Script{Auto, Tick * 2, Stop} << QStringList{number, endAutomatic};
    QTest::newRow("automatic: Pause") << Script{Auto, Pause} << QStringList{paused};
    QTest::newRow("automatic: Next while paused speaks in full")
        << Script{Auto, Pause, Next * 2} << QStringList{paused, draw, print};
    // The first tick draws, silently. Neither Pause performs a step, so the last tick is the one
    // that prints and speaks the number.
    QTest::newRow("automatic: Pause again resumes, briefly")
        << Script{Auto, Tick, Pause, Pause, Tick} << QStringList{paused, resumed, number};
    QTest::newRow("by hand: Pause makes the run automatic")
        << Script{Start, Pause, Tick * 2} << QStringList{loop1, resumed, number};
}

void tst_Accessibility::stepsAnnounced()
{
    QFETCH(Script, script);
    QFETCH(QStringList, announced);

    QCOMPARE(runAndListen(script), QString());
    const QList<int> &drawn = f->drawn;
    for (QString &text : announced) {
        // QString::arg replaces the lowest marker present, so %1 has to be filled before %2. The
        // checks keep arg away from texts without a marker, about which it would print a warning.
        if (text.contains(QLatin1String("%1")))
            text = text.arg(drawn.value(drawn.size() - 1));
        if (text.contains(QLatin1String("%2")))
            text = text.arg(drawn.value(drawn.size() - 2));
    }
    QCOMPARE(f->said(), announced);
    // The newest node must still carry its text after the script has ended, when a screen reader
    // may come to ask for it. An empty list has no last node to look at.
    if (!announced.isEmpty())
        QCOMPARE(f->heard.last().node->text(QAccessible::Name), announced.last());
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

    const Script run = automatic ? Script{Auto, Tick * stepsToTheEnd} : Script{Start, Next * stepsToTheEnd};
    QCOMPARE(runAndListen(run), QString());
    // Start being enabled again shows that the run has ended and that the step count was enough.
    QVERIFY(f->form.bbStart->isEnabled());
    // Simplifying turns the padded fields into single spaces, so that "  7 42" splits into 7 and
    // 42 with no empty parts.
    const QStringList numbers = f->form.mOut->lines().first().simplified().split(QLatin1Char(' '));
    QCOMPARE(numbers.size(), 10);
    const QList<int> drawn = f->drawnInRun;
    QCOMPARE(drawn.size(), numbers.size());
    QStringList expected;
    if (automatic) {
        // An automatic run speaks once for each number and once at the end, so ten numbers give
        // eleven announcements.
        for (int n : drawn)
            expected.append(Lesson::filled(Lesson::spoken("printedInAutomaticRun"), n, {}));
        expected.append(Lesson::filled(Lesson::spoken("endOfAutomaticRun"), drawn.last(), drawn));
    } else {
        // Each step says what it shows, with the numbers drawn up to it.
        qsizetype draws = 0;
        for (const Lesson::Step &step : Lesson::manualRun()) {
            // Counted before the text is filled, because the step that draws a number already
            // speaks of it. At the first step draws is 0 and the value falls back to -1; at the
            // second it is 1 and picks the first number drawn.
            if (step.a.mark == Lesson::Mark::Written)
                ++draws;
            expected.append(Lesson::filled(step.says, drawn.value(draws - 1, -1), drawn.mid(0, step.printed)));
        }
    }
    QCOMPARE(f->said(), expected);
}

void tst_Accessibility::endHeardBeforeTheFocusMoves_data()
{
    QTest::addColumn<Script>("actions");
    // The caption of the button the run was begun from, which need not be the one that had the
    // focus during the run.
    QTest::addColumn<QString>("focus");

    const Script byHand{SpaceKey, SpaceKey * stepsToTheEnd};
    const Script toTheEnd = Tick * stepsToTheEnd;
    QTest::newRow("F9 on a fresh window, to the end") << Script{F9Key, toTheEnd} << "Start";
    QTest::newRow("Auto clicked on a fresh window, to the end") << Script{Auto, toTheEnd} << "Auto";
    QTest::newRow("Space on Auto, to the end") << Script{TabKey, SpaceKey, toTheEnd} << "Auto";
    QTest::newRow("Space on Start and Next, to the end") << byHand << "Start";
    QTest::newRow("F9 after a run by hand, to the end") << Script{byHand, F9Key, toTheEnd} << "Start";
    // Pausing and resuming perform no step, so one tick before the pause and stepsToTheEnd - 1
    // after it make up a whole run.
    QTest::newRow("F9, paused and resumed, to the end") << Script{F9Key, Tick, PauseKey, F9Key, Tick * (stepsToTheEnd - 1)} << "Start";
    QTest::newRow("F9, then Ctrl+F2") << Script{F9Key, Tick, Tick, CtrlF2Key} << "Start";
    QTest::newRow("F9, then Space on Stop, where the focus went") << Script{F9Key, Tick, SpaceKey} << "Start";
    QTest::newRow("F9 on Auto, then Ctrl+F2") << Script{TabKey, F9Key, Tick, CtrlF2Key} << "Auto";
    QTest::newRow("Space on Start, then Ctrl+F2") << Script{SpaceKey, SpaceKey, CtrlF2Key} << "Start";
}

// Whatever the run and however it ends, the end is announced before the focus
// leaves the button the end disables, and the focus moves once, to the button
// the run began from.
void tst_Accessibility::endHeardBeforeTheFocusMoves()
{
    QFETCH(Script, actions);
    QFETCH(QString, focus);

    OrderRecorder recorder;
    qApp->installEventFilter(&recorder);
    for (const Event &action : actions.events) {
        // Cleared before each action, so what remains after the loop comes from the last action,
        // the one that ends the run. The list is shared by the rows, so this also drops what an
        // earlier row left.
        heardInOrder.clear();
        QCOMPARE(f->run(action), QString());
        QCoreApplication::processEvents();
    }
    QCOMPARE(f->buttons(), QStringLiteral("10010"));
    // The focus waits a moment at the end, for the announcement to reach the
    // screen reader first.
    QTRY_VERIFY2(heardInOrder.size() >= 2, qPrintable(heardInOrder.join(QLatin1String(" | "))));
    qApp->removeEventFilter(&recorder);
    // The wait above accepts two or more entries, so that a surplus one ends it at once; here the
    // count must be exactly two, which rules out a second focus move.
    QVERIFY2(heardInOrder.size() == 2, qPrintable(heardInOrder.join(QLatin1String(" | "))));
    // The closing line has to come first; the numbers printed may follow it in the same
    // announcement.
    QVERIFY2(heardInOrder.first().startsWith(QStringLiteral("notification: ") + Lesson::closingLine),
             qPrintable(heardInOrder.first()));
    QCOMPARE(heardInOrder.last(), QStringLiteral("focus: ") + focus);
}

void tst_Accessibility::taskLineAnnouncedWhenActive()
{
    QCOMPARE(opening, QStringList{Lesson::task});

    // A second window takes the activation away and gives it back. If that spoke the task line
    // again, it would be found below in place of the step, or beside it.
    QWidget other;
    other.show();
    other.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&other));
    f->form.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&f->form));
    QCOMPARE(f->run(Start), QString());
    QTRY_COMPARE(f->heard.size(), 1);
    QCOMPARE(f->said().first(), Lesson::manualRun().first().says);
}

void tst_Accessibility::announcementsKeepTheirText()
{
    TAnnouncer *announcer = TForm1TestAccess::announcer(f->form);
    QSignalSpy announced(announcer, &TAnnouncer::announced);
    const QStringList parts = {"one", "two", "three", "four"};
    for (const QString &part : parts) {
        announcer->say(part);
        // Each text is waited for before the next is said, so the signal count must be the part's
        // position plus one.
        QTRY_COMPARE(announced.size(), parts.indexOf(part) + 1);
        QCOMPARE(announced.last().first().toString(), part);
    }
    QCOMPARE(f->said(), parts);
    for (int k = 0; k < parts.size(); ++k)
        QCOMPARE(f->heard.at(k).node->text(QAccessible::Name), parts.at(k));
    // Notifications that have been replaced are no longer visible, yet the loop above could still
    // read their names: a late query gets the text that was announced.
    for (int k = 0; k + 1 < parts.size(); ++k)
        QVERIFY(f->heard.at(k).node->state().invisible);
    QVERIFY(!f->heard.last().node->state().invisible);
}

void tst_Accessibility::announcingPaintsNothing()
{
    QCOMPARE(f->run(Start), QString());
    QTRY_COMPARE(f->heard.size(), 1);
    auto *shown = qobject_cast<QWidget *>(f->heard.last().node->object());
    QVERIFY(shown && shown->isVisible());
    // The window is grabbed with the notification shown and again with it hidden. Equal images
    // mean that showing it changes no pixel the user sees.
    const QImage announcing = f->form.grab().toImage();
    shown->hide();
    QCOMPARE(f->form.grab().toImage(), announcing);
}

LESSON_TEST_MAIN(tst_Accessibility)
#include "tst_accessibility.moc"
