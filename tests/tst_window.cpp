#include "formaccess.h"
#include "toolkit/tbitbtn.h"
#include "toolkit/tlabel.h"
#include "toolkit/tmemo.h"
#include "toolkit/tpagecontrol.h"
#include "toolkit/tpanel.h"
#include "toolkit/ttabsheet.h"
#include "toolkit/ttimer.h"

#include <QClipboard>
#include <QFontInfo>
#include <QGuiApplication>
#include <QTest>

namespace {

// Grabs are read in logical pixels, so the same checks hold at any scale factor.
QRgb pixelAt(const QImage &image, QPoint logical)
{
    return image.pixel(logical * image.devicePixelRatio());
}

bool contains(const QImage &image, QRect logical, QRgb colour)
{
    const qreal ratio = image.devicePixelRatio();
    const QRect device(logical.topLeft() * ratio, logical.size() * ratio);
    for (int y = device.top(); y <= device.bottom(); ++y)
        for (int x = device.left(); x <= device.right(); ++x)
            if (image.pixel(x, y) == colour)
                return true;
    return false;
}

} // namespace

class tst_Window : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void layout_data();
    void layout();
    void fonts_data();
    void fonts();
    void backgrounds_data();
    void backgrounds();
    void startState();
    void textsAreReadOnlyAndCopyable_data();
    void textsAreReadOnlyAndCopyable();
    void rendering();

private:
    QWidget *component(const QString &name) const;
    static QString captionOf(const QWidget *widget);

    TForm1 *form = nullptr;
};

void tst_Window::init()
{
    form = new TForm1;
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form));
}

void tst_Window::cleanup()
{
    delete form;
    form = nullptr;
}

QWidget *tst_Window::component(const QString &name) const
{
    if (name == QLatin1String("Form1"))
        return form;
    return form->findChild<QWidget *>(name);
}

QString tst_Window::captionOf(const QWidget *widget)
{
    if (auto *label = qobject_cast<const TLabel *>(widget))
        return label->caption();
    if (auto *panel = qobject_cast<const TPanel *>(widget))
        return panel->caption();
    if (auto *button = qobject_cast<const TBitBtn *>(widget))
        return button->caption();
    if (auto *page = qobject_cast<const TTabSheet *>(widget))
        return page->caption();
    return {};
}

void tst_Window::layout_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("parent");
    QTest::addColumn<QRect>("at");
    QTest::addColumn<QString>("caption");

    auto row = [](const char *name, const char *parent, QRect at, const QString &caption = {}) {
        QTest::newRow(name) << QString::fromUtf8(name) << QString::fromUtf8(parent) << at << caption;
    };
    row("PageControl1", "Form1", {0, 0, 854, 533});
    row("Демонстрация", "PageControl1", {4, 24, 846, 505}, QStringLiteral("Демонстрация"));
    row("TabSheet2", "PageControl1", {4, 24, 846, 505}, QStringLiteral("Скопировать текст программы"));
    row("Panel7", "Демонстрация", {0, 0, 846, 27});
    row("Label4", "Panel7", {1, 1, 844, 25},
        QStringLiteral("Задание: вывести на экран 10 случайных чисел от 0 до 99."));
    row("Panel6", "Демонстрация", {0, 463, 846, 42});
    row("bbStart", "Panel6", {0, 1, 81, 40}, QStringLiteral("Start"));
    row("bbNext", "Panel6", {81, 1, 75, 40}, QStringLiteral("Next"));
    row("bbStop", "Panel6", {156, 1, 75, 40}, QStringLiteral("Stop"));
    row("bbAuto", "Panel6", {249, 1, 81, 40}, QStringLiteral("Auto"));
    row("bbPauseAuto", "Panel6", {330, 1, 81, 40}, QStringLiteral("Pause"));
    row("Label9", "Panel6", {663, 25, 180, 13}, QStringLiteral("Урок «Циклы со счетчиком»"));
    row("Panel8", "Демонстрация", {0, 27, 320, 436});
    row("NPanel", "Panel8", {1, 1, 30, 434});
    row("Panel1", "Panel8", {31, 1, 15, 434});
    row("CodePanel", "Panel8", {46, 1, 273, 434});
    row("Panel2", "Демонстрация", {320, 27, 526, 436});
    row("Label3", "Panel2", {4, 2, 520, 23}, QStringLiteral("Память:"));
    row("Label1", "Panel2", {151, 37, 21, 29}, QStringLiteral("I:"));
    row("Label2", "Panel2", {274, 37, 25, 29}, QStringLiteral("A:"));
    row("z_i", "Panel2", {148, 71, 120, 81}, QStringLiteral("?!"));
    row("z_a", "Panel2", {271, 71, 120, 81}, QStringLiteral("?!"));
    row("Panel5", "Panel2", {1, 169, 524, 266});
    row("Label8", "Panel5", {3, 1, 520, 23}, QStringLiteral("Экран:"));
    row("mOut", "Panel5", {0, 25, 524, 241});
    row("Memo1", "TabSheet2", {0, 0, 846, 505});
}

void tst_Window::layout()
{
    QFETCH(QString, name);
    QFETCH(QString, parent);
    QFETCH(QRect, at);
    QFETCH(QString, caption);

    // The copy page is laid out when it is first shown.
    form->PageControl1->setActivePage(form->TabSheet2);
    form->PageControl1->setActivePage(form->Демонстрация);

    QWidget *widget = component(name);
    QVERIFY2(widget, qPrintable(name));
    QCOMPARE(widget->parentWidget(), component(parent));
    QCOMPARE(widget->geometry(), at);
    QCOMPARE(captionOf(widget), caption);
}

void tst_Window::fonts_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("family");
    QTest::addColumn<int>("pixelSize");
    QTest::addColumn<bool>("bold");

    const QString tahoma = QStringLiteral("Tahoma");
    QTest::newRow("window") << "Form1" << tahoma << 11 << false;
    QTest::newRow("task line") << "Label4" << tahoma << 11 << false;
    QTest::newRow("credit line") << "Label9" << tahoma << 11 << false;
    QTest::newRow("button") << "bbStart" << tahoma << 11 << false;
    QTest::newRow("memory caption") << "Label3" << tahoma << 19 << false;
    QTest::newRow("screen caption") << "Label8" << tahoma << 19 << false;
    QTest::newRow("I label") << "Label1" << tahoma << 24 << true;
    QTest::newRow("A label") << "Label2" << tahoma << 24 << true;
    QTest::newRow("cell i") << "z_i" << tahoma << 40 << true;
    QTest::newRow("cell a") << "z_a" << tahoma << 40 << true;
    QTest::newRow("screen") << "mOut" << QStringLiteral("Courier New") << 27 << true;
    QTest::newRow("copy text") << "Memo1" << tahoma << 24 << false;
}

void tst_Window::fonts()
{
    QFETCH(QString, name);
    QFETCH(QString, family);
    QFETCH(int, pixelSize);
    QFETCH(bool, bold);

    const QFont font = component(name)->font();
    QCOMPARE(font.family(), family);
    QCOMPARE(font.pixelSize(), pixelSize);
    QCOMPARE(font.bold(), bold);

    // The faces must really resolve on a machine set up by the build, not fall back.
    const QFontInfo resolved(font);
    if (family == QLatin1String("Courier New"))
        QVERIFY2(resolved.fixedPitch(), qPrintable(resolved.family()));
    else
        QCOMPARE(resolved.family(), family);
}

void tst_Window::backgrounds_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<TColor>("color");
    QTest::addColumn<QPoint>("inside");

    QTest::newRow("number column") << "NPanel" << clWhite << QPoint(15, 400);
    QTest::newRow("gap") << "Panel1" << clWhite << QPoint(7, 100);
    QTest::newRow("code column") << "CodePanel" << clWhite << QPoint(200, 400);
    QTest::newRow("memory area") << "Panel2" << clBtnFace() << QPoint(20, 100);
    QTest::newRow("cell i") << "z_i" << clInfoBk() << QPoint(10, 70);
    QTest::newRow("cell a") << "z_a" << clInfoBk() << QPoint(110, 10);
}

void tst_Window::backgrounds()
{
    QFETCH(QString, name);
    QFETCH(TColor, color);
    QFETCH(QPoint, inside);

    auto *panel = qobject_cast<TPanel *>(component(name));
    QVERIFY(panel);
    QCOMPARE(panel->color(), color);
    QCOMPARE(pixelAt(panel->grab().toImage(), inside), color.rgb());
}

void tst_Window::startState()
{
    QCOMPARE(form->windowTitle(), QStringLiteral("Циклы со счетчиком. Случайные числа."));
    QCOMPARE(form->size(), QSize(854, 533));
    QCOMPARE(form->minimumSize(), form->maximumSize());
    QCOMPARE(form->PageControl1->activePage(), form->Демонстрация);
    QVERIFY(form->Демонстрация->isVisible());
    QVERIFY(!form->TabSheet2->isVisible());

    QCOMPARE(form->z_i->caption(), QStringLiteral("?!"));
    QCOMPARE(form->z_a->caption(), QStringLiteral("?!"));
    QCOMPARE(form->mOut->toPlainText(), QString());
    QCOMPARE(form->mOut->lineCount(), 0);
    QCOMPARE(form->mOut->color(), clCream);

    QCOMPARE(form->bbStart->isEnabled(), true);
    QCOMPARE(form->bbNext->isEnabled(), false);
    QCOMPARE(form->bbStop->isEnabled(), false);
    QCOMPARE(form->bbAuto->isEnabled(), true);
    QCOMPARE(form->bbPauseAuto->isEnabled(), false);
    QCOMPARE(form->Timer1->enabled(), false);
    QCOMPARE(form->Timer1->interval(), 1000);

    for (TLabel *label : {form->Label1, form->Label2, form->Label3, form->Label8})
        QVERIFY2(!label->isEnabled(), qPrintable(label->objectName()));
    QVERIFY(form->Label4->isEnabled());
    QCOMPARE(TForm1TestAccess::codeLines(*form).size(), 11);
}

void tst_Window::textsAreReadOnlyAndCopyable_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");

    QTest::newRow("copy tab") << "Memo1"
                              << QStringLiteral("program lab;\nvar \n  i, a: integer;\nbegin\n  randomize;\n"
                                                "  for i := 1 to 10 do\n  begin \n    a := random(100); \n"
                                                "    write(a:3);\n  end;\nend.");
    QTest::newRow("screen") << "mOut" << QStringLiteral(" 42 7\nПрограмма закончена...");
}

void tst_Window::textsAreReadOnlyAndCopyable()
{
    QFETCH(QString, name);
    QFETCH(QString, text);

    auto *memo = qobject_cast<TMemo *>(component(name));
    QVERIFY(memo);
    if (memo == form->mOut)
        memo->setLines(text.split(QLatin1Char('\n')));
    form->PageControl1->setActivePage(memo == form->Memo1 ? form->TabSheet2 : form->Демонстрация);
    QCOMPARE(memo->toPlainText(), text);

    memo->setFocus();
    QTRY_VERIFY(memo->hasFocus());
    QTest::keyClicks(memo, QStringLiteral("xyz"));
    QTest::keyClick(memo, Qt::Key_Delete);
    QTest::keyClick(memo, Qt::Key_Backspace);
    QTest::keyClick(memo, Qt::Key_Return);
    QCOMPARE(memo->toPlainText(), text);

    QGuiApplication::clipboard()->clear();
    QTest::keyClick(memo, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(memo, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QGuiApplication::clipboard()->text(), text);
}

void tst_Window::rendering()
{
    using A = TForm1TestAccess;
    A::HighlightLine(*form, 6);
    A::ColorCodeLines(*form, {6, 7, 8, 9, 10});
    A::MarkCellWritten(*form, form->z_i);
    A::MarkCellRead(*form, form->z_a);
    const QImage image = form->grab().toImage();

    auto at = [this](QWidget *widget, QPoint local) { return widget->mapTo(form, local); };
    auto pixel = [&image](QPoint p) { return pixelAt(image, p); };
    auto contains = [&image](QRect r, QRgb colour) { return ::contains(image, r, colour); };

    const QList<TLabel *> &lines = A::codeLines(*form);
    TLabel *line6 = lines.at(5);
    // The highlight is a bar across the code column, right to its edge.
    QCOMPARE(pixel(at(line6, {line6->width() - 2, line6->height() / 2})), clYellow.rgb());
    QCOMPARE(pixel(at(lines.at(4), {lines.at(4)->width() - 2, 3})), clWhite.rgb());
    QCOMPARE(pixel(at(form->NPanel, {2, line6->y() + line6->height() / 2})), clWhite.rgb());
    // Blue text on the highlighted line, black on the others.
    QVERIFY(contains(QRect(at(line6, {0, 0}), line6->size()), clBlue.rgb()));
    QVERIFY(contains(QRect(at(lines.at(0), {0, 0}), lines.at(0)->size()), clBlack.rgb()));
    QVERIFY(!contains(QRect(at(lines.at(0), {0, 0}), lines.at(0)->size()), clBlue.rgb()));

    // Grey line numbers, level with their lines.
    const QRect numbers(at(form->NPanel, {0, line6->y()}), QSize(form->NPanel->width(), line6->height()));
    QVERIFY(contains(numbers, qRgb(233, 233, 233)));

    // The cells' marks and their maroon values.
    QCOMPARE(pixel(at(form->z_i, {8, 8})), clYellow.rgb());
    QCOMPARE(pixel(at(form->z_a, {8, 8})), qRgb(255, 194, 128));
    QVERIFY(contains(QRect(at(form->z_i, {0, 0}), form->z_i->size()), clMaroon.rgb()));
    // The sunken edge: shadow on the outer top-left line.
    QCOMPARE(pixel(at(form->z_i, {0, 0})), clBtnShadow().rgb());

    // The screen's background, and the embossed disabled captions.
    QCOMPARE(pixel(at(form->mOut, {form->mOut->width() / 2, form->mOut->height() / 2})), clCream.rgb());
    const QRect memory(at(form->Label3, {0, 0}), form->Label3->size());
    QVERIFY(contains(memory, clBtnShadow().rgb()));
    QVERIFY(contains(memory, clBtnHighlight().rgb()));
    QVERIFY(!contains(memory, clWindowText().rgb()));
}

QTEST_MAIN(tst_Window)
#include "tst_window.moc"
