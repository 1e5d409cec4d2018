#include "lesson.h"
#include "stepperfixture.h"

#include "toolkit/tpagecontrol.h"

#include <QApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QSignalSpy>
#include <QTabBar>
#include <QTest>

#include <memory>

// The lesson performed with the keyboard alone: Space presses the focused
// button, Tab and Shift+Tab move between the buttons, and the keys of Pascal
// IDEs (F7, F8, F9, Pause, Ctrl+F2) press the button they stand for wherever
// the focus is.
class tst_Keyboard : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void focusStartsOnStart();
    void wholeManualRun();
    void focusAfterPress_data();
    void focusAfterPress();
    void focusAfterAutomaticRunEnds();
    void ideKeyActsAsClick_data();
    void ideKeyActsAsClick();

private:
    QString focused() const;
    bool press(const QString &key);
    QWidget *focusOn(const QString &place, const QString &pressed);
    QString shown() const;

    std::unique_ptr<StepperFixture> f;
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
    f = std::make_unique<StepperFixture>();
    QVERIFY(f->show());
    QVERIFY(QTest::qWaitForWindowActive(&f->form));
}

void tst_Keyboard::cleanup()
{
    f.reset();
}

// The caption of the focused button, or the focused widget's class name.
QString tst_Keyboard::focused() const
{
    QWidget *widget = QApplication::focusWidget();
    if (!widget)
        return QStringLiteral("nothing");
    if (auto *button = qobject_cast<TBitBtn *>(widget))
        return button->caption();
    return QString::fromLatin1(widget->metaObject()->className());
}

// Presses a key, written as in a key sequence ("Space", "Ctrl+F2"), on the
// focused widget; false when nothing has the focus or the key is unknown.
bool tst_Keyboard::press(const QString &key)
{
    QWidget *widget = QApplication::focusWidget();
    if (!widget)
        return false;
    if (key == QLatin1String("Shift+Tab")) {
        QTest::keyClick(widget, Qt::Key_Backtab, Qt::ShiftModifier);
        return true;
    }
    const QKeySequence sequence = QKeySequence::fromString(key, QKeySequence::PortableText);
    if (sequence.count() != 1 || sequence[0].key() == Qt::Key_unknown)
        return false;
    QTest::keyClick(widget, sequence[0].key(), sequence[0].keyboardModifiers());
    return true;
}

// Puts the focus on a place: the screen, the tab bar, the copy tab's text, or
// a button (the one given, else the first enabled one). Returns the widget.
QWidget *tst_Keyboard::focusOn(const QString &place, const QString &pressed)
{
    QWidget *target = nullptr;
    if (place == QLatin1String("screen")) {
        target = f->form.mOut;
    } else if (place == QLatin1String("tab bar")) {
        target = TabBarOf(*f->form.PageControl1);
    } else if (place == QLatin1String("copy text")) {
        f->showPage(f->form.TabSheet2);
        target = f->form.Memo1;
    } else if (place == QLatin1String("button")) {
        target = f->button(pressed);
        for (TBitBtn *b : {f->form.bbStart, f->form.bbNext, f->form.bbStop, f->form.bbAuto, f->form.bbPauseAuto})
            if (!target && b->isEnabled())
                target = b;
    }
    if (target)
        target->setFocus(Qt::OtherFocusReason);
    return target;
}

// Everything a press could change: buttons, line, cells, screen, stepper state.
QString tst_Keyboard::shown() const
{
    return QStringList{f->buttons(), QString::number(f->highlighted()), f->form.z_i->caption(),
                       f->form.z_a->caption(), f->screen().join(QLatin1Char('|')),
                       QString::number(TForm1TestAccess::nextStep(f->form)),
                       QString::number(TForm1TestAccess::automatic(f->form)),
                       QString::number(f->form.Timer1->enabled())}
        .join(QLatin1Char(' '));
}

void tst_Keyboard::focusStartsOnStart()
{
    QCOMPARE(focused(), QStringLiteral("Start"));
}

void tst_Keyboard::wholeManualRun()
{
    QVERIFY(press(QStringLiteral("Space")));
    QCOMPARE(f->screen(), QStringList{});
    QCOMPARE(f->highlighted(), 6);
    QCOMPARE(focused(), QStringLiteral("Next"));

    for (int k = 1; k <= 31; ++k) {
        QCOMPARE(focused(), QStringLiteral("Next"));
        QVERIFY(press(QStringLiteral("Space")));
        if (k == 30)
            QCOMPARE(f->form.z_i->caption(), QStringLiteral("11"));
    }

    const QStringList screen = f->screen();
    QCOMPARE(screen.size(), 2);
    QCOMPARE(screen.first().size(), 30);
    QCOMPARE(screen.last(), Lesson::closingLine);
    QCOMPARE(f->buttons(), idleButtons);
    // Next ended the run and is disabled; after it come Stop (disabled) and Auto.
    QCOMPARE(focused(), QStringLiteral("Auto"));
}

void tst_Keyboard::focusAfterPress_data()
{
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("buttons");
    QTest::addColumn<QString>("focus");

    QTest::newRow("Start hands on to Next") << "Space" << manualButtons << "Next";
    QTest::newRow("Tab from Next to Stop") << "Space Tab" << manualButtons << "Stop";
    QTest::newRow("Stop hands on to Auto") << "Space Tab Space" << idleButtons << "Auto";
    QTest::newRow("Tab from Start skips to Auto") << "Tab" << idleButtons << "Auto";
    QTest::newRow("Auto hands on to Pause") << "Tab Space" << automaticButtons << "Pause";
    QTest::newRow("Pause keeps the focus") << "Tab Space Space" << manualButtons << "Pause";
    QTest::newRow("Stop in an automatic run hands on to Auto")
        << "Tab Space Shift+Tab Space" << idleButtons << "Auto";
    QTest::newRow("Start again after Stop") << "Space Tab Space Shift+Tab Space" << manualButtons << "Next";
    // The keys of Pascal IDEs on their own focused button hand on at once, as Space does.
    QTest::newRow("F7 on Start hands on to Next") << "F7" << manualButtons << "Next";
    QTest::newRow("F8 on Start hands on to Next") << "F8" << manualButtons << "Next";
    QTest::newRow("F8 on Next keeps the focus") << "F7 F8" << manualButtons << "Next";
    QTest::newRow("F9 on Auto hands on to Pause") << "Tab F9" << automaticButtons << "Pause";
    QTest::newRow("Ctrl+F2 on Stop hands on to Auto") << "F7 Tab Ctrl+F2" << idleButtons << "Auto";
    QTest::newRow("Ctrl+F2 on Stop in an automatic run hands on to Auto")
        << "Tab F9 Shift+Tab Ctrl+F2" << idleButtons << "Auto";
    QTest::newRow("Pause on Pause keeps the focus") << "Tab F9 Pause" << manualButtons << "Pause";
    QTest::newRow("F9 on Pause in a manual run keeps the focus") << "F7 Tab Tab F9" << automaticButtons << "Pause";
    QTest::newRow("F8 ending the run on Next hands on to Auto")
        << QStringLiteral("F7") + QStringLiteral(" F8").repeated(31) << idleButtons << "Auto";
}

void tst_Keyboard::focusAfterPress()
{
    QFETCH(QString, keys);
    QFETCH(QString, buttons);
    QFETCH(QString, focus);

    for (const QString &key : keys.split(QLatin1Char(' ')))
        QVERIFY2(press(key), qPrintable(key));
    QCOMPARE(f->buttons(), buttons);
    QCOMPARE(focused(), focus);
}

void tst_Keyboard::focusAfterAutomaticRunEnds()
{
    QVERIFY(press(QStringLiteral("Tab")));
    QVERIFY(press(QStringLiteral("Space")));
    QCOMPARE(focused(), QStringLiteral("Pause"));
    int ticks = 0;
    while (f->tick())
        ++ticks;
    QCOMPARE(ticks, 31);
    // The run's end disabled the focused Pause; the focus goes on to Start, not to the screen.
    QCOMPARE(f->buttons(), idleButtons);
    QTRY_COMPARE(focused(), QStringLiteral("Start"));
}

void tst_Keyboard::ideKeyActsAsClick_data()
{
    QTest::addColumn<QString>("place");
    QTest::addColumn<QString>("run");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("pressed");
    QTest::addColumn<QString>("buttons");

    // The button each key presses in each state of the stepper ("" for none)
    // and the buttons' enabled states after the press.
    struct Case
    {
        const char *state;
        const char *run;
        const char *key;
        const char *pressed;
        QString buttons;
    };
    const Case cases[] = {
        {"before a run", "", "F7", "Start", manualButtons},
        {"before a run", "", "F8", "Start", manualButtons},
        {"before a run", "", "F9", "Auto", automaticButtons},
        {"before a run", "", "Pause", "", idleButtons},
        {"before a run", "", "Ctrl+F2", "", idleButtons},
        {"in a manual run", "Start", "F7", "Next", manualButtons},
        {"in a manual run", "Start", "F8", "Next", manualButtons},
        {"in a manual run", "Start", "F9", "Pause", automaticButtons},
        {"in a manual run", "Start", "Pause", "Pause", automaticButtons},
        {"in a manual run", "Start", "Ctrl+F2", "Stop", idleButtons},
        {"in an automatic run", "Auto", "F7", "", automaticButtons},
        {"in an automatic run", "Auto", "F8", "", automaticButtons},
        {"in an automatic run", "Auto", "F9", "", automaticButtons},
        {"in an automatic run", "Auto", "Pause", "Pause", manualButtons},
        {"in an automatic run", "Auto", "Ctrl+F2", "Stop", idleButtons},
        {"paused", "Auto,Pause", "F7", "Next", manualButtons},
        {"paused", "Auto,Pause", "F8", "Next", manualButtons},
        {"paused", "Auto,Pause", "F9", "Pause", automaticButtons},
        {"paused", "Auto,Pause", "Pause", "Pause", automaticButtons},
        {"paused", "Auto,Pause", "Ctrl+F2", "Stop", idleButtons},
        {"after a stop", "Start,Stop", "F8", "Start", manualButtons},
        {"after a stop", "Start,Stop", "Ctrl+F2", "", idleButtons},
    };
    for (const char *place : {"screen", "tab bar", "copy text", "button"}) {
        for (const Case &c : cases) {
            const QString name = QStringLiteral("%1 %2, focus on the %3").arg(c.key, c.state, place);
            QTest::newRow(qPrintable(name)) << place << c.run << c.key << c.pressed << c.buttons;
        }
    }
}

void tst_Keyboard::ideKeyActsAsClick()
{
    QFETCH(QString, place);
    QFETCH(QString, run);
    QFETCH(QString, key);
    QFETCH(QString, pressed);
    QFETCH(QString, buttons);

    f->clickAll(run);
    QWidget *target = focusOn(place, pressed);
    QVERIFY(target);
    QTRY_COMPARE(QApplication::focusWidget(), target);

    const QStringList &captions = Lesson::captions;
    std::vector<std::unique_ptr<QSignalSpy>> clicks;
    for (const QString &caption : captions)
        clicks.push_back(std::make_unique<QSignalSpy>(f->button(caption), &TBitBtn::clicked));
    const QString before = shown();
    KeyPressWatcher watcher;

    QVERIFY(press(key));
    // A screen reader stops speaking what has gone stale when it sees a key
    // pressed; a shortcut would take the press before it is delivered.
    const QKeySequence sequence = QKeySequence::fromString(key, QKeySequence::PortableText);
    QVERIFY2(watcher.pressed.contains(sequence[0]), qPrintable(key + " was not delivered as a key press"));
    for (qsizetype k = 0; k < captions.size(); ++k)
        QCOMPARE(clicks.at(k)->count(), captions.at(k) == pressed ? 1 : 0);
    QCOMPARE(f->buttons(), buttons);
    if (pressed.isEmpty())
        QCOMPARE(shown(), before);
    else
        QVERIFY2(f->button(pressed)->toolTip().contains(key), qPrintable(f->button(pressed)->toolTip()));

    if (place == QLatin1String("button")) {
        QTRY_VERIFY(qobject_cast<TBitBtn *>(QApplication::focusWidget()));
        QVERIFY(QApplication::focusWidget()->isEnabled());
    } else {
        QCOMPARE(QApplication::focusWidget(), target);
    }
}

QTEST_MAIN(tst_Keyboard)
#include "tst_keyboard.moc"
