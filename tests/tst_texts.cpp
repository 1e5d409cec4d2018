#include "formaccess.h"
#include "toolkit/tbitbtn.h"
#include "toolkit/textmetrics.h"
#include "toolkit/tlabel.h"
#include "toolkit/tpagecontrol.h"
#include "toolkit/tpanel.h"

#include <QFontInfo>
#include <QTabBar>
#include <QTest>

// Every text of the window is shown whole, whichever face the desktop gives
// for Tahoma. Run once as it is and once with Tahoma hidden (the test's
// environment then points the data directories and fontconfig elsewhere, and
// LESSON_EXPECT_NO_TAHOMA is set), when a stand-in face must keep the texts
// whole. A text is whole when its extent fits in the part of its control that
// the control's parents leave visible.
class tst_Texts : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void labels();
    void cellCaptions_data();
    void cellCaptions();
    void buttonCaptions();
    void tabCaptions();

private:
    static QString whole(const QWidget *control, const QString &text, QSize extent, int offset);

    TForm1 *form = nullptr;
};

void tst_Texts::initTestCase()
{
    form = new TForm1;
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form));
    const QString face = QFontInfo(TForm1TestAccess::codeLines(*form).first()->font()).family();
    if (qEnvironmentVariableIsSet("LESSON_EXPECT_NO_TAHOMA"))
        QVERIFY2(face != QStringLiteral("Tahoma"), "Tahoma is still found: nothing is tested");
    qInfo("code lines in %s", qPrintable(face));
}

void tst_Texts::cleanupTestCase()
{
    delete form;
}

// Empty when the text fits, else what is cut off.
QString tst_Texts::whole(const QWidget *control, const QString &text, QSize extent, int offset)
{
    const QRect visible = control->visibleRegion().boundingRect();
    if (offset >= visible.left() && offset + extent.width() <= visible.right() + 1
        && extent.height() <= visible.height())
        return {};
    return QStringLiteral("%1 \"%2\": text %3x%4 at x %5, visible %6x%7 at x %8")
        .arg(control->objectName(), text)
        .arg(extent.width()).arg(extent.height()).arg(offset)
        .arg(visible.width()).arg(visible.height()).arg(visible.x());
}

void tst_Texts::labels()
{
    const QList<TLabel *> labels = form->findChildren<TLabel *>();
    QVERIFY(labels.size() >= 27);
    QStringList cut;
    for (const TLabel *label : labels) {
        if (!label->isVisibleTo(form) || label->caption().isEmpty())
            continue;
        const QSize extent(TextWidth(label->font(), label->caption()), TextMetrics(label->font()).height);
        // Aligned left, centred or right, a text narrower than its label
        // stays inside it.
        const QString fault = whole(label, label->caption(), extent, 0);
        if (!fault.isEmpty())
            cut.append(fault);
    }
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QLatin1String("; "))));
}

void tst_Texts::cellCaptions_data()
{
    QTest::addColumn<QString>("caption");
    QTest::newRow("no value yet") << "?!";
    QTest::newRow("widest value") << "99";
    QTest::newRow("loop end") << "11";
}

void tst_Texts::cellCaptions()
{
    QFETCH(QString, caption);
    for (TPanel *cell : {form->z_i, form->z_a}) {
        const QString shown = cell->caption();
        cell->setCaption(caption);
        const QSize extent(TextWidth(cell->font(), caption), TextMetrics(cell->font()).height);
        const QString fault = whole(cell, caption, extent, (cell->width() - extent.width()) / 2);
        cell->setCaption(shown);
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
    }
}

void tst_Texts::buttonCaptions()
{
    const QList<TBitBtn *> buttons = form->findChildren<TBitBtn *>();
    QCOMPARE(buttons.size(), 5);
    for (const TBitBtn *button : buttons) {
        // The glyph (24 pixels and a 4-pixel gap) and the caption, centred.
        const QSize extent(24 + 4 + TextWidth(button->font(), button->caption()),
                           TextMetrics(button->font()).height);
        const QString fault = whole(button, button->caption(), extent, (button->width() - extent.width()) / 2);
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
    }
}

void tst_Texts::tabCaptions()
{
    const QTabBar *tabs = form->PageControl1->tabBar();
    QCOMPARE(tabs->count(), 2);
    for (int k = 0; k < tabs->count(); ++k) {
        const int needed = tabs->fontMetrics().horizontalAdvance(tabs->tabText(k));
        QVERIFY2(tabs->tabRect(k).width() > needed, qPrintable(tabs->tabText(k)));
    }
}

QTEST_MAIN(tst_Texts)
#include "tst_texts.moc"
