#include "Unit1.h"
#include "toolkit/tbitbtn.h"
#include "toolkit/tlabel.h"
#include "toolkit/tmemo.h"
#include "toolkit/tpagecontrol.h"
#include "toolkit/tpanel.h"
#include "toolkit/ttabsheet.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <QWindow>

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
    TForm1 *form = nullptr;
};

void tst_WindowX11::initTestCase()
{
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
    form = new TForm1;
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form));
}

void tst_WindowX11::cleanupTestCase()
{
    delete form;
}

void tst_WindowX11::windowOnTheDesktop()
{
    QWindow *window = form->windowHandle();
    QVERIFY(window);
    QCOMPARE(window->title(), QStringLiteral("Циклы со счетчиком. Случайные числа."));
    QCOMPARE(form->geometry().size(), QSize(854, 533));

    const QRect desktop = QGuiApplication::primaryScreen()->virtualGeometry();
    const QPoint offset = form->frameGeometry().center() - desktop.center();
    QVERIFY2(qAbs(offset.x()) <= 1 && qAbs(offset.y()) <= 1,
             qPrintable(QStringLiteral("frame %1,%2 off centre")
                            .arg(form->frameGeometry().x()).arg(form->frameGeometry().y())));

    const Qt::WindowFlags flags = window->flags();
    QVERIFY(flags.testFlag(Qt::WindowCloseButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowMinimizeButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));
    QCOMPARE(window->type(), Qt::Window);
}

void tst_WindowX11::cannotBeResized()
{
    QWindow *window = form->windowHandle();
    QCOMPARE(window->minimumSize(), QSize(854, 533));
    QCOMPARE(window->maximumSize(), QSize(854, 533));
    form->resize(1000, 700);
    QCOMPARE(form->size(), QSize(854, 533));
}

void tst_WindowX11::buttons_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("inWindow");
    QTest::addColumn<bool>("enabled");

    // Positions in the window's client area: page at 4,24, button bar at 0,463 in the page.
    QTest::newRow("Start") << "bbStart" << QRect(4, 488, 81, 40) << true;
    QTest::newRow("Next") << "bbNext" << QRect(85, 488, 75, 40) << false;
    QTest::newRow("Stop") << "bbStop" << QRect(160, 488, 75, 40) << false;
    QTest::newRow("Auto") << "bbAuto" << QRect(253, 488, 81, 40) << true;
    QTest::newRow("Pause") << "bbPauseAuto" << QRect(334, 488, 81, 40) << false;
}

void tst_WindowX11::buttons()
{
    QFETCH(QString, name);
    QFETCH(QRect, inWindow);
    QFETCH(bool, enabled);

    auto *button = form->findChild<TBitBtn *>(name);
    QVERIFY(button);
    QCOMPARE(QRect(button->mapTo(form, QPoint(0, 0)), button->size()), inWindow);
    QCOMPARE(button->isEnabled(), enabled);
    QVERIFY(button->isVisible());
}

void tst_WindowX11::content()
{
    QCOMPARE(form->z_i->caption(), QStringLiteral("?!"));
    QCOMPARE(form->z_a->caption(), QStringLiteral("?!"));
    const QImage image = form->grab().toImage();
    QCOMPARE(image.pixel(form->z_i->mapTo(form, QPoint(8, 8))), clInfoBk().rgb());
    QCOMPARE(form->mOut->toPlainText(), QString());
    QCOMPARE(form->CodePanel->findChildren<TLabel *>().size(), 11);
    QCOMPARE(form->NPanel->findChildren<TLabel *>().size(), 11);
    QCOMPARE(form->PageControl1->activePage(), form->Демонстрация);
    QCOMPARE(form->Memo1->lines().size(), 11);
    QCOMPARE(form->Memo1->lines().at(5), QStringLiteral("  for i := 1 to 10 do"));
}

QTEST_MAIN(tst_WindowX11)
#include "tst_window_x11.moc"
