/*
 * Builds one form on the xcb platform and checks it from inside the process, first through its
 * native window and geometry, then through its widgets and a rendered image. The slots share the
 * form made in initTestCase and leave it as they found it: the one resize they attempt must have
 * no effect. Qt Test runs buttons once for each row that buttons_data adds.
 */
#include "lesson.h"
#include "stepperfixture.h"
#include "toolkit/tbitbtn.h"
#include "toolkit/tlabel.h"
#include "toolkit/tmemo.h"
#include "toolkit/tpagecontrol.h"
#include "toolkit/tpanel.h"
#include "toolkit/ttabsheet.h"
#include "testmain.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <QWindow>

#include <memory>

// Runs on a real X server: the frame, placement and size the desktop sees.
class tst_WindowX11 : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void windowOnTheDesktop();
    void cannotBeResized();
    void buttons_data();
    void buttons();
    void content();

private:
    std::unique_ptr<StepperFixture> window;
    // Points into the fixture that window owns, so it is valid only between initTestCase and
    // cleanupTestCase.
    TForm1 *form = nullptr;
};

void tst_WindowX11::initTestCase()
{
    // A failure in initTestCase makes Qt Test skip the test slots, so none of them runs on another
    // platform plugin.
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
    window = std::make_unique<StepperFixture>();
    form = &window->form;
    QVERIFY(window->show());
}

void tst_WindowX11::cleanupTestCase()
{
    form = nullptr;
    window.reset();
}

void tst_WindowX11::windowOnTheDesktop()
{
    QWindow *handle = form->windowHandle();
    QVERIFY(handle);
    QCOMPARE(handle->title(), Lesson::title);
    QCOMPARE(form->geometry().size(), Lesson::windowSize);

    // QRect::center rounds down, hence the tolerance of one pixel. On a desktop 1920 wide the
    // centre is 959; a frame 801 wide has its centre at 959 when x is 559 and at 960 when x is
    // 560.
    const QRect desktop = QGuiApplication::primaryScreen()->virtualGeometry();
    const QPoint offset = form->frameGeometry().center() - desktop.center();
    QVERIFY2(qAbs(offset.x()) <= 1 && qAbs(offset.y()) <= 1,
             qPrintable(QStringLiteral("frame %1,%2 off centre")
                            .arg(form->frameGeometry().x()).arg(form->frameGeometry().y())));

    const Qt::WindowFlags flags = handle->flags();
    QVERIFY(flags.testFlag(Qt::WindowCloseButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowMinimizeButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));
    // Compared for equality because the Qt::Window bit is also set in other types, such as
    // Qt::Dialog.
    QCOMPARE(handle->type(), Qt::Window);
}

void tst_WindowX11::cannotBeResized()
{
    QWindow *handle = form->windowHandle();
    QCOMPARE(handle->minimumSize(), Lesson::windowSize);
    QCOMPARE(handle->maximumSize(), Lesson::windowSize);
    // Equal limits permit a single size, so the form must still have it straight after this
    // request.
    form->resize(1000, 700);
    QCOMPARE(form->size(), Lesson::windowSize);
}

void tst_WindowX11::buttons_data()
{
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QRect>("inWindow");
    QTest::addColumn<bool>("enabled");

    // Positions in the window's client area, left to right: page at 4,24,
    // button bar at 0,463 in the page.
    const QList<QRect> places = {QRect(4, 488, 81, 40), QRect(85, 488, 75, 40), QRect(160, 488, 75, 40),
                                 QRect(253, 488, 81, 40), QRect(334, 488, 81, 40)};
    // Stops here on a mismatch, before the loop indexes captions with the positions of places.
    QCOMPARE(places.size(), Lesson::captions.size());
    for (qsizetype k = 0; k < places.size(); ++k) {
        const QString &caption = Lesson::captions.at(k);
        QTest::newRow(qPrintable(caption)) << caption << places.at(k) << (idleButtons.at(k) == QLatin1Char('1'));
    }
}

void tst_WindowX11::buttons()
{
    QFETCH(QString, caption);
    QFETCH(QRect, inWindow);
    QFETCH(bool, enabled);

    TBitBtn *button = window->button(caption);
    QVERIFY2(button, qPrintable(caption));
    // mapTo adds up the offsets of all parents in between, so the check holds however deeply the
    // button is nested.
    QCOMPARE(QRect(button->mapTo(form, QPoint(0, 0)), button->size()), inWindow);
    QCOMPARE(button->isEnabled(), enabled);
    QVERIFY(button->isVisible());
}

void tst_WindowX11::content()
{
    QCOMPARE(form->z_i->caption(), Lesson::noValue);
    QCOMPARE(form->z_a->caption(), Lesson::noValue);
    // grab renders the widgets themselves, so a window lying over the form cannot change the pixel
    // read below.
    const QImage image = form->grab().toImage();
    QCOMPARE(image.pixel(form->z_i->mapTo(form, QPoint(8, 8))), clInfoBk().rgb());
    QCOMPARE(form->mOut->toPlainText(), QString());
    // findChildren searches recursively, so both panels must hold exactly one label per program
    // line at any depth.
    QCOMPARE(form->CodePanel->findChildren<TLabel *>().size(), Lesson::program.size());
    QCOMPARE(form->NPanel->findChildren<TLabel *>().size(), Lesson::program.size());
    QCOMPARE(ShownPage(*form->PageControl1), form->Демонстрация);
    QCOMPARE(form->Memo1->lines(), Lesson::program);
}

LESSON_TEST_MAIN(tst_WindowX11)
#include "tst_window_x11.moc"
