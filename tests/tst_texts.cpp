#include "grabs.h"
#include "lesson.h"
#include "stepperfixture.h"
#include "toolkit/fonts.h"
#include "toolkit/tbitbtn.h"
#include "toolkit/textmetrics.h"
#include "toolkit/tlabel.h"
#include "toolkit/tmemo.h"
#include "toolkit/tpagecontrol.h"
#include "toolkit/tpanel.h"
#include "testmain.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QPainter>
#include <QTabBar>
#include <QTest>

// Every text of the window is shown whole, whichever face the desktop gives
// for Tahoma. Run once as it is and once with Tahoma hidden (the test's
// environment then points the data directories and fontconfig elsewhere, and
// LESSON_EXPECT_NO_TAHOMA is set), when a stand-in face must keep the texts
// whole. A text is whole when its extent fits in the part of its control that
// the control's parents leave visible. Bold texts carry clearly more ink than
// the same texts in the regular face, whether the desktop's bold face is
// heavier by itself or is emboldened.
class tst_Texts : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void labels();
    void cellCaptions_data();
    void cellCaptions();
    void buttonCaptions();
    void tabCaptions();
    void boldLooksBold_data();
    void boldLooksBold();
    void realBoldIsTakenAsItIs();

private:
    static QString whole(const QWidget *control, const QString &text, QSize extent, int offset);

    StepperFixture fixture;
    TForm1 *const form = &fixture.form;
};

void tst_Texts::initTestCase()
{
    QVERIFY(fixture.show());
    const QString face = QFontInfo(TForm1TestAccess::codeLines(*form).first()->font()).family();
    if (qEnvironmentVariableIsSet("LESSON_EXPECT_NO_TAHOMA"))
        QVERIFY2(face != QStringLiteral("Tahoma"), "Tahoma is still found: nothing is tested");
    qInfo("code lines in %s", qPrintable(face));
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
    for (const QString &caption : Lesson::captions) {
        TBitBtn *button = fixture.button(caption);
        QVERIFY2(button, qPrintable(caption));
        const QImage grab = button->grab().toImage();
        const std::optional<ButtonFace> face = FindButtonFace(grab, GlyphOf(button, grab.devicePixelRatio()));
        QVERIFY2(face, qPrintable(caption + ": glyph or caption not drawn"));

        // The caption's ink as wide as the caption's own, set alone in the
        // button's face, and glyph and caption where the button is seen.
        const QFontMetrics metrics(button->font());
        QImage alone(metrics.horizontalAdvance(caption) + 2 * metrics.height(), metrics.height(),
                     QImage::Format_RGB32);
        alone.fill(Qt::white);
        QPainter painter(&alone);
        painter.setFont(button->font());
        painter.setPen(Qt::black);
        painter.drawText(metrics.height(), metrics.ascent(), caption);
        painter.end();
        const int ownWidth = InkExtent(alone, alone.rect()).width();
        const QRect shown = LogicalArea(grab, face->glyph | face->caption);
        const QRect visible = button->visibleRegion().boundingRect();
        QVERIFY2(qAbs(face->caption.width() - ownWidth) <= 1 && visible.contains(shown),
                 qPrintable(QStringLiteral("%1: caption ink %2 px wide of its own %3, glyph and caption at %4,%5 %6x%7, visible %8,%9 %10x%11")
                                .arg(caption).arg(face->caption.width()).arg(ownWidth)
                                .arg(shown.x()).arg(shown.y()).arg(shown.width()).arg(shown.height())
                                .arg(visible.x()).arg(visible.y()).arg(visible.width()).arg(visible.height())));
    }
}

void tst_Texts::tabCaptions()
{
    const QTabBar *tabs = TabBarOf(*form->PageControl1);
    QCOMPARE(tabs->count(), 2);
    for (int k = 0; k < tabs->count(); ++k) {
        const int needed = tabs->fontMetrics().horizontalAdvance(tabs->tabText(k));
        QVERIFY2(tabs->tabRect(k).width() > needed, qPrintable(tabs->tabText(k)));
    }
}

namespace {

// The ink texts add to a control: how far each pixel of its picture is from
// the picture of the control without the texts.
qint64 Ink(const QImage &with, const QImage &without)
{
    qint64 ink = 0;
    for (int y = 0; y < with.height(); ++y)
        for (int x = 0; x < with.width(); ++x)
            ink += qAbs(qGray(with.pixel(x, y)) - qGray(without.pixel(x, y)));
    return ink;
}

} // namespace

void tst_Texts::boldLooksBold_data()
{
    QTest::addColumn<QString>("texts");
    QTest::newRow("code column at start") << "CodePanel";
    QTest::newRow("cell i, no value yet") << "z_i";
    QTest::newRow("cell a, no value yet") << "z_a";
}

void tst_Texts::boldLooksBold()
{
    QFETCH(QString, texts);
    QWidget *shown = form->findChild<QWidget *>(texts);
    QVERIFY(shown);
    // The texts are the code lines in the code column, else the cell's caption.
    QList<QWidget *> parts;
    for (TLabel *line : TForm1TestAccess::codeLines(*form))
        if (line->parentWidget() == shown)
            parts.append(line);
    if (parts.isEmpty())
        parts = {qobject_cast<TPanel *>(shown)};
    QVERIFY(parts.first());

    const auto caption = [](QWidget *part) {
        auto *label = qobject_cast<TLabel *>(part);
        return label ? label->caption() : qobject_cast<TPanel *>(part)->caption();
    };
    const auto setCaption = [](QWidget *part, const QString &text) {
        if (auto *label = qobject_cast<TLabel *>(part))
            label->setCaption(text);
        else
            qobject_cast<TPanel *>(part)->setCaption(text);
    };
    const auto picture = [shown] { return shown->grab().toImage(); };

    const QImage bold = picture();
    QStringList captions;
    QList<QFont> fonts;
    for (QWidget *part : std::as_const(parts)) {
        captions.append(caption(part));
        fonts.append(part->font());
        QVERIFY(part->font().bold());
        setCaption(part, QString());
    }
    const QImage blank = picture();
    for (int k = 0; k < parts.size(); ++k) {
        setCaption(parts.at(k), captions.at(k));
        parts.at(k)->setFont(MakeFont(fonts.at(k).family(), fonts.at(k).pixelSize(), false));
    }
    const QImage regular = picture();
    for (int k = 0; k < parts.size(); ++k)
        parts.at(k)->setFont(fonts.at(k));
    QCOMPARE(picture(), bold);

    const double ratio = double(Ink(bold, blank)) / double(Ink(regular, blank));
    qInfo("%s in %s: %.2f times the ink of the regular face", qPrintable(texts),
          qPrintable(QFontInfo(fonts.first()).family()), ratio);
    // A stand-in's own bold face is taken as it is, and Liberation Sans Bold
    // at 24 pixels is a little lighter than an emboldened Tahoma.
    const double least = qEnvironmentVariableIsSet("LESSON_EXPECT_NO_TAHOMA") ? 1.3 : 1.4;
    QVERIFY2(ratio >= least, qPrintable(QString::number(ratio)));
}

void tst_Texts::realBoldIsTakenAsItIs()
{
    // Where the family's bold face is itself heavy (the screen's Courier New
    // stand-in always; Tahoma's stand-in when Tahoma is missing), the text is
    // set in that face, the one a plain bold request of the family resolves
    // to, and not in the regular face emboldened.
    QList<QWidget *> realBold = {form->mOut};
    if (qEnvironmentVariableIsSet("LESSON_EXPECT_NO_TAHOMA"))
        realBold += {TForm1TestAccess::codeLines(*form).first(), form->z_i, form->Label1};
    for (const QWidget *text : std::as_const(realBold)) {
        const QFont set = text->font();
        QFont plain(set.family());
        plain.setPixelSize(set.pixelSize());
        plain.setStyleHint(set.styleHint());
        const QString regularStyle = QFontInfo(plain).styleName();
        plain.setBold(true);
        const QFontInfo boldFace(plain);
        const QFontInfo face(set);
        const QString seen = text->objectName() + " in " + face.family() + " " + face.styleName();
        QVERIFY2(boldFace.styleName() != regularStyle,
                 qPrintable(boldFace.family() + " has no bold face of its own: nothing is tested"));
        QVERIFY2(face.bold(), qPrintable(seen));
        QVERIFY2(face.family() == boldFace.family() && face.styleName() == boldFace.styleName(),
                 qPrintable(seen + ", not " + boldFace.styleName()));
    }
}

LESSON_TEST_MAIN(tst_Texts)
#include "tst_texts.moc"
