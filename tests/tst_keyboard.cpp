#include "lesson.h"
#include "stepperfixture.h"
#include "toolkit/tpagecontrol_p.h"
#include "testmain.h"

#include <QApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QSignalSpy>
#include <QTest>

#include <memory>
#include <optional>

using namespace Learner;

namespace {

// Where the focus is put before a key is pressed.
enum class FocusPlace { Screen, TabBar, CopyText, Button };

// The button a key presses, if any.
using Pressed = std::optional<Button>;

} // namespace

Q_DECLARE_METATYPE(FocusPlace)
Q_DECLARE_METATYPE(Event)
Q_DECLARE_METATYPE(Pressed)

// The lesson performed with the keyboard alone: Space presses the focused
// button, Tab and Shift+Tab move between the buttons, and the keys of Pascal
// IDEs (F7, F8, F9, Pause, Ctrl+F2) press the button they stand for wherever
// the focus is.
class tst_Keyboard : public WindowTest
{
    Q_OBJECT

private slots:
    void init();
    void focusStartsOnStart();
    void wholeManualRun();
    void focusAfterPress_data();
    void focusAfterPress();
    void focusAfterAutomaticRunEnds();
    void ideKeyActsAsClick_data();
    void ideKeyActsAsClick();

private:
    QString focused() const;
    QWidget *focusOn(FocusPlace place, Pressed pressed);
};

// Watches, as assistive technology does through an application-wide event
// filter, for the key presses the application is given.
class KeyPressWatcher : public QObject
{
public:
    KeyPressWatcher() { qApp->installEventFilter(this); }
    ~KeyPressWatcher() override { qApp->removeEventFilter(this); }

    QList<QKeyCombination> pressed;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress && event->spontaneous())
            pressed.append(static_cast<QKeyEvent *>(event)->keyCombination());
        return QObject::eventFilter(watched, event);
    }
};

void tst_Keyboard::init()
{
    open();
    QVERIFY(QTest::qWaitForWindowActive(form));
}

// The caption of the focused button, or the focused widget's class name.
QString tst_Keyboard::focused() const
{
    QWidget *widget = QApplication::focusWidget();
    if (!widget)
        return QStringLiteral("nothing");
    if (auto *button = qobject_cast<TBitBtn *>(widget))
        return button->text();
    return QString::fromLatin1(widget->metaObject()->className());
}

// Puts the focus on a place: the screen, the tab bar, the copy tab's text, or
// a button (the one pressed, else the first enabled one). Returns the widget.
QWidget *tst_Keyboard::focusOn(FocusPlace place, Pressed pressed)
{
    QWidget *target = nullptr;
    switch (place) {
    case FocusPlace::Screen:
        target = form->mOut;
        break;
    case FocusPlace::TabBar:
        target = TabBarOf(*form->PageControl1);
        break;
    case FocusPlace::CopyText:
        if (const QString fault = f->perform(OtherTab); !fault.isEmpty())
            QTest::qFail(qPrintable(fault), __FILE__, __LINE__);
        target = form->Memo1;
        break;
    case FocusPlace::Button:
        if (pressed)
            target = f->button(*pressed);
        for (TBitBtn *b : f->buttonRow())
            if (!target && b->isEnabled())
                target = b;
        break;
    }
    if (target)
        target->setFocus(Qt::OtherFocusReason);
    return target;
}

void tst_Keyboard::focusStartsOnStart()
{
    QCOMPARE(focused(), QStringLiteral("Start"));
}

void tst_Keyboard::wholeManualRun()
{
    QCOMPARE(f->run(SpaceKey), QString());
    QCOMPARE(f->screen(), QStringList{});
    QCOMPARE(f->highlighted(), 6);
    QCOMPARE(focused(), QStringLiteral("Next"));

    for (int k = 1; k <= stepsToTheEnd; ++k) {
        QCOMPARE(focused(), QStringLiteral("Next"));
        QCOMPARE(f->run(SpaceKey), QString());
        if (k == stepsToTheEnd - 1)
            QCOMPARE(form->z_i->caption(), QStringLiteral("11"));
    }

    const QStringList screen = f->screen();
    QCOMPARE(screen.size(), 2);
    QCOMPARE(screen.first().size(), 30);
    QCOMPARE(screen.last(), Lesson::closingLine);
    QCOMPARE(f->buttons(), idleButtons);
    // Next ended the run and is disabled; the focus goes back to Start, where
    // the run began, a moment after the end.
    QTRY_COMPARE(focused(), QStringLiteral("Start"));
}

void tst_Keyboard::focusAfterPress_data()
{
    QTest::addColumn<Script>("keys");
    QTest::addColumn<QString>("buttons");
    QTest::addColumn<QString>("focus");

    const Event Space = SpaceKey;
    const Event Tab = TabKey;
    const Event ShiftTab = ShiftTabKey;
    QTest::newRow("Start hands on to Next") << Script{Space} << manualButtons << "Next";
    QTest::newRow("Tab from Next to Stop") << Script{Space, Tab} << manualButtons << "Stop";
    QTest::newRow("Stop gives the focus back to Start") << Script{Space, Tab, Space} << idleButtons << "Start";
    QTest::newRow("Tab from Start skips to Auto") << Script{Tab} << idleButtons << "Auto";
    QTest::newRow("Auto hands on to Pause") << Script{Tab, Space} << automaticButtons << "Pause";
    QTest::newRow("Pause keeps the focus") << Script{Tab, Space, Space} << manualButtons << "Pause";
    QTest::newRow("Stop in an automatic run gives the focus back to Auto")
        << Script{Tab, Space, ShiftTab, Space} << idleButtons << "Auto";
    QTest::newRow("Start again after Stop") << Script{Space, Tab, Space, Space} << manualButtons << "Next";
    // The keys of Pascal IDEs on their own focused button hand on at once, as Space does.
    QTest::newRow("F7 on Start hands on to Next") << Script{F7Key} << manualButtons << "Next";
    QTest::newRow("F8 on Start hands on to Next") << Script{F8Key} << manualButtons << "Next";
    QTest::newRow("F8 on Next keeps the focus") << Script{F7Key, F8Key} << manualButtons << "Next";
    QTest::newRow("F9 on Auto hands on to Pause") << Script{Tab, F9Key} << automaticButtons << "Pause";
    QTest::newRow("Ctrl+F2 on Stop gives the focus back to Start") << Script{F7Key, Tab, CtrlF2Key} << idleButtons << "Start";
    QTest::newRow("Ctrl+F2 on Stop in an automatic run gives the focus back to Auto")
        << Script{Tab, F9Key, ShiftTab, CtrlF2Key} << idleButtons << "Auto";
    QTest::newRow("Pause on Pause keeps the focus") << Script{Tab, F9Key, PauseKey} << manualButtons << "Pause";
    QTest::newRow("F9 on Pause in a manual run keeps the focus")
        << Script{F7Key, Tab, Tab, F9Key} << automaticButtons << "Pause";
    QTest::newRow("F8 ending the run on Next gives the focus back to Start")
        << Script{F7Key, F8Key * stepsToTheEnd} << idleButtons << "Start";
    QTest::newRow("F8 ending a run begun on Auto gives the focus back to Auto")
        << Script{Tab, F7Key, F8Key * stepsToTheEnd} << idleButtons << "Auto";
}

void tst_Keyboard::focusAfterPress()
{
    QFETCH(Script, keys);
    QFETCH(QString, buttons);
    QFETCH(QString, focus);

    // Each key is pressed where the focus has gone, as a learner who listens
    // for it does (at the end of a run it waits a moment).
    for (const Event &key : keys.events) {
        QTRY_VERIFY(QApplication::focusWidget() && QApplication::focusWidget()->isEnabled());
        QCOMPARE(f->run(key), QString());
    }
    QCOMPARE(f->buttons(), buttons);
    QTRY_COMPARE(focused(), focus);
}

void tst_Keyboard::focusAfterAutomaticRunEnds()
{
    QCOMPARE(f->run({TabKey, SpaceKey}), QString());
    QCOMPARE(focused(), QStringLiteral("Pause"));
    int ticks = 0;
    while (f->model.countdownPending()) {
        QCOMPARE(f->run(Tick), QString());
        ++ticks;
    }
    QCOMPARE(ticks, stepsToTheEnd);
    // The run's end disabled the focused Pause; the focus goes back to Auto,
    // where the run began, not to the screen.
    QCOMPARE(f->buttons(), idleButtons);
    QTRY_COMPARE(focused(), QStringLiteral("Auto"));
}

void tst_Keyboard::ideKeyActsAsClick_data()
{
    QTest::addColumn<FocusPlace>("place");
    QTest::addColumn<Script>("run");
    QTest::addColumn<Event>("key");
    QTest::addColumn<Pressed>("pressed");
    QTest::addColumn<QString>("buttons");

    // The button each key presses in each state of the stepper (none for
    // none) and the buttons' enabled states after the press.
    struct Case
    {
        const char *state;
        Script run;
        Event key;
        Pressed pressed;
        QString buttons;
    };
    const Pressed none;
    const Case cases[] = {
        {"before a run", {}, F7Key, Button::Start, manualButtons},
        {"before a run", {}, F8Key, Button::Start, manualButtons},
        {"before a run", {}, F9Key, Button::Auto, automaticButtons},
        {"before a run", {}, PauseKey, none, idleButtons},
        {"before a run", {}, CtrlF2Key, none, idleButtons},
        {"in a manual run", Start, F7Key, Button::Next, manualButtons},
        {"in a manual run", Start, F8Key, Button::Next, manualButtons},
        {"in a manual run", Start, F9Key, Button::Pause, automaticButtons},
        {"in a manual run", Start, PauseKey, Button::Pause, automaticButtons},
        {"in a manual run", Start, CtrlF2Key, Button::Stop, idleButtons},
        {"in an automatic run", Auto, F7Key, none, automaticButtons},
        {"in an automatic run", Auto, F8Key, none, automaticButtons},
        {"in an automatic run", Auto, F9Key, none, automaticButtons},
        {"in an automatic run", Auto, PauseKey, Button::Pause, manualButtons},
        {"in an automatic run", Auto, CtrlF2Key, Button::Stop, idleButtons},
        {"paused", {Auto, Pause}, F7Key, Button::Next, manualButtons},
        {"paused", {Auto, Pause}, F8Key, Button::Next, manualButtons},
        {"paused", {Auto, Pause}, F9Key, Button::Pause, automaticButtons},
        {"paused", {Auto, Pause}, PauseKey, Button::Pause, automaticButtons},
        {"paused", {Auto, Pause}, CtrlF2Key, Button::Stop, idleButtons},
        {"after a stop", {Start, Stop}, F8Key, Button::Start, manualButtons},
        {"after a stop", {Start, Stop}, CtrlF2Key, none, idleButtons},
    };
    const std::pair<FocusPlace, const char *> places[] = {
        {FocusPlace::Screen, "screen"}, {FocusPlace::TabBar, "tab bar"}, {FocusPlace::CopyText, "copy text"}, {FocusPlace::Button, "button"}};
    for (const auto &[place, where] : places) {
        for (const Case &c : cases) {
            const QString name = QStringLiteral("%1 %2, focus on the %3").arg(c.key.describe(), c.state, where);
            QTest::newRow(qPrintable(name)) << place << c.run << c.key << c.pressed << c.buttons;
        }
    }
}

void tst_Keyboard::ideKeyActsAsClick()
{
    QFETCH(FocusPlace, place);
    QFETCH(Script, run);
    QFETCH(Event, key);
    QFETCH(Pressed, pressed);
    QFETCH(QString, buttons);

    QCOMPARE(f->run(run), QString());
    QWidget *target = focusOn(place, pressed);
    QVERIFY(target);
    QTRY_COMPARE(QApplication::focusWidget(), target);

    std::vector<std::unique_ptr<QSignalSpy>> clicks;
    for (TBitBtn *button : f->buttonRow())
        clicks.push_back(std::make_unique<QSignalSpy>(button, &TBitBtn::clicked));
    KeyPressWatcher watcher;

    // The fixture checks the window against the model after the press: a
    // key that presses nothing leaves everything as it was.
    QCOMPARE(f->run(key), QString());
    // A screen reader stops speaking what has gone stale when it sees a key
    // pressed; a shortcut would take the press before it is delivered.
    QVERIFY2(watcher.pressed.contains(key.key), qPrintable(key.describe() + " was not delivered as a key press"));
    for (Button button : StepperModel::buttons)
        QCOMPARE(clicks.at(std::size_t(button))->count(), pressed == button ? 1 : 0);
    QCOMPARE(f->buttons(), buttons);
    if (pressed)
        QVERIFY2(f->button(*pressed)->toolTip().contains(key.describe()), qPrintable(f->button(*pressed)->toolTip()));

    if (place == FocusPlace::Button) {
        QTRY_VERIFY(qobject_cast<TBitBtn *>(QApplication::focusWidget())
                    && QApplication::focusWidget()->isEnabled());
    } else {
        QCOMPARE(QApplication::focusWidget(), target);
    }
}

LESSON_TEST_MAIN(tst_Keyboard)
#include "tst_keyboard.moc"
