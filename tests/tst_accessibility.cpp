#include "stepperfixture.h"
#include "toolkit/runtime.h"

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

private:
    QList<QAccessibleInterface *> all() const;
    QList<QAccessibleInterface *> named(const QString &name) const;
    QAccessibleInterface *only(QAccessible::Role role, const QString &name) const;

    std::unique_ptr<StepperFixture> f;
};

namespace {

const QStringList captions = {"Start", "Next", "Stop", "Auto", "Pause"};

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

} // namespace

void tst_Accessibility::init()
{
    f = std::make_unique<StepperFixture>();
    QVERIFY(f->show());
}

void tst_Accessibility::cleanup()
{
    f.reset();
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
        if (node->role() == QAccessible::Button && captions.contains(node->text(QAccessible::Name)))
            order.append(node->text(QAccessible::Name));
    QCOMPARE(order, captions);

    for (int k = 0; k < captions.size(); ++k) {
        QAccessibleInterface *button = only(QAccessible::Button, captions.at(k));
        QVERIFY2(button, qPrintable(captions.at(k)));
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

    QTest::newRow("task line") << "Задание: вывести на экран 10 случайных чисел от 0 до 99.";
    const QStringList program = {"program lab;", "var ", "  i, a: integer;", "begin", "  randomize;",
                                 "  for i := 1 to 10 do", "  begin ", "    a := random(100); ",
                                 "    write(a:3);", "  end;", "end."};
    for (int k = 0; k < program.size(); ++k)
        QTest::addRow("code line %d", k + 1) << program.at(k);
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
    QTest::newRow("screen, at the end") << "Экран:" << 31 << field.repeated(10) + "\\nПрограмма закончена\\.\\.\\.";
    QTest::newRow("copy text") << "Скопировать текст программы" << -1
                               << "program lab;\\nvar \\n  i, a: integer;\\n(.*\\n){7}end\\.";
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

QTEST_MAIN(tst_Accessibility)
#include "tst_accessibility.moc"
