#include "stepperfixture.h"

#include <QApplication>
#include <QTest>

#include <memory>

// The lesson performed with the keyboard alone: Space presses the focused
// button, Tab and Shift+Tab move between the buttons.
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

private:
    QString focused() const;
    void press(const QString &key);

    std::unique_ptr<StepperFixture> f;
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

void tst_Keyboard::press(const QString &key)
{
    QWidget *widget = QApplication::focusWidget();
    QVERIFY(widget);
    if (key == QLatin1String("Space"))
        QTest::keyClick(widget, Qt::Key_Space);
    else if (key == QLatin1String("Tab"))
        QTest::keyClick(widget, Qt::Key_Tab);
    else if (key == QLatin1String("Shift+Tab"))
        QTest::keyClick(widget, Qt::Key_Backtab, Qt::ShiftModifier);
    else
        QFAIL(qPrintable(QStringLiteral("unknown key ") + key));
}

void tst_Keyboard::focusStartsOnStart()
{
    QCOMPARE(focused(), QStringLiteral("Start"));
}

void tst_Keyboard::wholeManualRun()
{
    press(QStringLiteral("Space"));
    QCOMPARE(f->screen(), QStringList{});
    QCOMPARE(f->highlighted(), 6);
    QCOMPARE(focused(), QStringLiteral("Next"));

    for (int k = 1; k <= 31; ++k) {
        QCOMPARE(focused(), QStringLiteral("Next"));
        press(QStringLiteral("Space"));
        if (k == 30)
            QCOMPARE(f->form.z_i->caption(), QStringLiteral("11"));
    }

    const QStringList screen = f->screen();
    QCOMPARE(screen.size(), 2);
    QCOMPARE(screen.first().size(), 30);
    QCOMPARE(screen.last(), QStringLiteral("Программа закончена..."));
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
}

void tst_Keyboard::focusAfterPress()
{
    QFETCH(QString, keys);
    QFETCH(QString, buttons);
    QFETCH(QString, focus);

    for (const QString &key : keys.split(QLatin1Char(' ')))
        press(key);
    QCOMPARE(f->buttons(), buttons);
    QCOMPARE(focused(), focus);
}

void tst_Keyboard::focusAfterAutomaticRunEnds()
{
    press(QStringLiteral("Tab"));
    press(QStringLiteral("Space"));
    QCOMPARE(focused(), QStringLiteral("Pause"));
    int ticks = 0;
    while (f->tick())
        ++ticks;
    QCOMPARE(ticks, 31);
    // The run's end disabled the focused Pause; the focus goes on to Start, not to the screen.
    QCOMPARE(f->buttons(), idleButtons);
    QTRY_COMPARE(focused(), QStringLiteral("Start"));
}

QTEST_MAIN(tst_Keyboard)
#include "tst_keyboard.moc"
