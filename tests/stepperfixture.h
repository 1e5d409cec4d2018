#ifndef STEPPERFIXTURE_H
#define STEPPERFIXTURE_H

#include "Unit1_p.h"
#include "lesson.h"
#include "repaintnow.h"
#include "steppermodel.h"
#include "toolkit/tbitbtn.h"
#include "toolkit/tbitbtn_p.h"
#include "toolkit/tlabel.h"
#include "toolkit/tmemo.h"
#include "toolkit/tnotification.h"
#include "toolkit/tpagecontrol_p.h"
#include "toolkit/tpanel.h"
#include "toolkit/ttimer.h"
#include "toolkit/ttimer_p.h"

#include <QAccessible>
#include <QApplication>
#include <QElapsedTimer>
#include <QKeySequence>
#include <QMetaType>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStringList>
#include <QTabBar>
#include <QTest>

#include <array>
#include <initializer_list>
#include <memory>
#include <optional>

// What the window shows, as the tests name it: the colour of a cell that was
// just read, and the enabled states of Start, Next, Stop, Auto and Pause
// ("1" on, "0" off) when idle, in a manual run (or paused) and in an
// automatic run, as the lesson data gives them.
using Lesson::readColor;
inline const QString idleButtons = Lesson::buttons("idle");
inline const QString manualButtons = Lesson::buttons("manual");
inline const QString automaticButtons = Lesson::buttons("automatic");

// The numbers as write(a:3) prints them, each right-aligned in three places.
inline QString screenFields(const QList<int> &numbers)
{
    QString line;
    for (int n : numbers)
        line += QString::number(n).rightJustified(3, QLatin1Char(' '));
    return line;
}

// A picture as drawn, with its transparent pixels: where it shows in a grab.
struct Picture
{
    QImage image;

    bool sameOpaquePixels(const Picture &other) const
    {
        if (image.size() != other.image.size())
            return false;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (qAlpha(image.pixel(x, y)) != 0 && image.pixel(x, y) != other.image.pixel(x, y))
                    return false;
        return true;
    }

    // Where in the grab every opaque pixel of the picture shows unchanged, if anywhere.
    std::optional<QPoint> foundIn(const QImage &grab) const
    {
        for (int oy = 0; oy + image.height() <= grab.height(); ++oy)
            for (int ox = 0; ox + image.width() <= grab.width(); ++ox)
                if (drawnAt(grab, QPoint(ox, oy)))
                    return QPoint(ox, oy);
        return std::nullopt;
    }

    bool drawnAt(const QImage &grab, QPoint origin) const
    {
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QRgb pixel = image.pixel(x, y);
                if (qAlpha(pixel) != 0 && grab.pixel(origin + QPoint(x, y)) != pixel)
                    return false;
            }
        return true;
    }
};

// A button's glyph file as the button shows it, enabled or as the embossed
// silhouette, at the file's own density.
inline Picture glyphPicture(const QString &resource, bool enabled)
{
    const QImage picture = QImage(resource).convertToFormat(QImage::Format_ARGB32);
    return {enabled ? picture : DisabledGlyph(picture)};
}

// The colours a widget is painted in, as its palette gives them to its
// painting: its background and its text.
inline QColor BackgroundOf(const QWidget *widget)
{
    return widget->palette().color(widget->backgroundRole());
}
inline QColor TextColourOf(const QWidget *widget)
{
    return widget->palette().color(widget->foregroundRole());
}

using Button = StepperModel::Button;
using Mark = StepperModel::Mark;

// One thing done to the window: a click on a button (where the learner sees
// it), a key pressed on the focused widget, the automatic run's tick as the
// event loop delivers it when the second has run out, or a click on the tab
// that is not on show.
struct Event
{
    enum class Kind { Click, Key, Tick, OtherTab };

    Kind kind = Kind::Click;
    Button button = Button::Start;
    QKeyCombination key;

    QString describe() const
    {
        switch (kind) {
        case Kind::Click:
            return StepperModel::name(button);
        case Kind::Key:
            return QKeySequence(key).toString(QKeySequence::PortableText);
        case Kind::Tick:
            return QStringLiteral("tick");
        case Kind::OtherTab:
            return QStringLiteral("tab");
        }
        return {};
    }
};

// A scenario: events in order, written as Script{Start, Next * 7, Stop}.
struct Script
{
    QList<Event> events;

    Script() = default;
    Script(const Event &event)
        : events{event}
    {
    }
    Script(std::initializer_list<Script> parts)
    {
        for (const Script &part : parts)
            events += part.events;
    }

    QString describe() const
    {
        QStringList words;
        for (const Event &event : events)
            words.append(event.describe());
        return words.join(QLatin1Char(' '));
    }
};
Q_DECLARE_METATYPE(Script)
Q_DECLARE_METATYPE(Lesson::Step)

inline Script operator*(const Event &event, int times)
{
    Script repeated;
    for (int k = 0; k < times; ++k)
        repeated.events.append(event);
    return repeated;
}

// The words of the scenarios.
namespace Learner {
inline Event Click(Button button)
{
    Event event;
    event.button = button;
    return event;
}
inline Event Key(QKeyCombination key)
{
    Event event;
    event.kind = Event::Kind::Key;
    event.key = key;
    return event;
}
inline Event Of(Event::Kind kind)
{
    Event event;
    event.kind = kind;
    return event;
}

inline const Event Start = Click(Button::Start);
inline const Event Next = Click(Button::Next);
inline const Event Stop = Click(Button::Stop);
inline const Event Auto = Click(Button::Auto);
inline const Event Pause = Click(Button::Pause);
inline const Event Tick = Of(Event::Kind::Tick);
inline const Event OtherTab = Of(Event::Kind::OtherTab);

inline const Event SpaceKey = Key(Qt::Key_Space);
inline const Event TabKey = Key(Qt::Key_Tab);
inline const Event ShiftTabKey = Key(Qt::ShiftModifier | Qt::Key_Backtab);
inline const Event F7Key = Key(Qt::Key_F7);
inline const Event F8Key = Key(Qt::Key_F8);
inline const Event F9Key = Key(Qt::Key_F9);
inline const Event PauseKey = Key(Qt::Key_Pause);
inline const Event CtrlF2Key = Key(Qt::ControlModifier | Qt::Key_F2);

// The steps of a run after its start, to its end: one press of Next or one
// tick each.
inline const int stepsToTheEnd = int(Lesson::manualRun().size()) - 1;
} // namespace Learner

// A memory cell as the learner sees it: its caption on its colour.
struct CellSeen
{
    QString caption;
    std::optional<Mark> mark; // none: a colour that is no mark

    bool operator==(const CellSeen &other) const = default;
};

// What the learner sees of the stepper at one moment.
struct Seen
{
    QString buttons;  // Start, Next, Stop, Auto, Pause: "1" on, "0" off
    int line = 0;     // the lit line; 0 for none, -1 for more than one
    QList<int> blue;  // the lines whose text is blue
    CellSeen i;
    CellSeen a;
    QStringList screen;
    bool copyTabShown = false;
};

// The columns of a table of scenarios: the events, and what the learner sees
// at the end: the buttons, the lit line, the cell of i, how many of the
// numbers drawn in the last run the screen's first line holds, and whether
// the closing line follows them.
inline void addScenarioColumns()
{
    QTest::addColumn<Script>("script");
    QTest::addColumn<QString>("buttons");
    QTest::addColumn<int>("line");
    QTest::addColumn<QString>("i");
    QTest::addColumn<int>("printed");
    QTest::addColumn<bool>("ended");
}

// One announcement as a screen reader gets it when it is shown: its
// interface and the name it has then. (Qt sends accessibility events only
// while a platform bridge is active, which the offscreen platform has not;
// the show event is the moment Qt would send its own.)
struct Heard
{
    QAccessibleInterface *node = nullptr;
    QString name;
};

// Every warning while a scenario runs is a fault of the window.
namespace Warnings {
inline QtMessageHandler previous = nullptr;
inline QStringList seen;

inline void collect(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type != QtDebugMsg && type != QtInfoMsg)
        seen.append(message);
    previous(type, context, message);
}
} // namespace Warnings

// Drives the lesson window the way a learner does, in the one language of
// Event and Script, and reads back what it shows and says. Every event goes
// to the stepper model too: after each one the window must show what the
// model says, hold at most one countdown, keep its screen in the shape the
// lesson prints, and warn of nothing; run() returns the first disagreement.
class StepperFixture : public QObject
{
public:
    TForm1 form;
    StepperModel model;
    // The numbers the window drew, in order, over all runs and in the last one.
    QList<int> drawn;
    QList<int> drawnInRun;
    // Every announcement since the fixture was made.
    QList<Heard> heard;

    StepperFixture()
    {
        Warnings::seen.clear();
        Warnings::previous = qInstallMessageHandler(Warnings::collect);
        qApp->installEventFilter(this);
        for (Button button : StepperModel::buttons)
            connect(this->button(button), &TBitBtn::clicked, this, [this, button] { clicked.append(button); });
    }
    ~StepperFixture() override
    {
        qApp->removeEventFilter(this);
        qInstallMessageHandler(Warnings::previous);
    }

    bool show()
    {
        form.show();
        return QTest::qWaitForWindowExposed(&form);
    }

    // Start, Next, Stop, Auto and Pause, left to right.
    std::array<TBitBtn *, 5> buttonRow() const
    {
        return {form.bbStart, form.bbNext, form.bbStop, form.bbAuto, form.bbPauseAuto};
    }

    TBitBtn *button(Button button) const { return buttonRow().at(std::size_t(button)); }

    TBitBtn *button(const QString &caption) const
    {
        for (TBitBtn *b : buttonRow())
            if (b->text() == caption)
                return b;
        return nullptr;
    }

    // Shows a page as the learner does, by a click on its tab.
    void showPage(const TTabSheet *page) const
    {
        QTabBar *tabs = TabBarOf(*form.PageControl1);
        for (int k = 0; k < tabs->count(); ++k)
            if (tabs->tabText(k) == page->caption())
                QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(k).center());
    }

    // Performs the scenario's events in order; the first thing that went
    // wrong, with the event it followed, or nothing.
    QString run(const Script &script)
    {
        for (qsizetype k = 0; k < script.events.size(); ++k) {
            const QString fault = perform(script.events.at(k));
            if (!fault.isEmpty())
                return QStringLiteral("after event %1 of \"%2\" (%3): %4")
                    .arg(k + 1).arg(script.describe(), script.events.at(k).describe(), fault);
        }
        return {};
    }

    QString perform(const Event &event)
    {
        clicked.clear();
        const bool wasAutomatic = model.automatic();
        const bool wasIdle = model.mode() == StepperModel::Mode::Idle;
        bool ticked = false;
        QElapsedTimer sinceEvent;
        sinceEvent.start();
        switch (event.kind) {
        case Event::Kind::Click:
            if (const QString fault = click(event.button); !fault.isEmpty())
                return fault;
            break;
        case Event::Kind::Key: {
            QWidget *focused = QApplication::focusWidget();
            if (!focused)
                return QStringLiteral("nothing has the focus");
            QTest::keyClick(focused, event.key.key(), event.key.keyboardModifiers());
            break;
        }
        case Event::Kind::Tick: {
            ticked = TTimerTestAccess::expire(*form.Timer1);
            if (ticked != model.countdownPending())
                return QStringLiteral("a countdown was %1 running").arg(ticked ? "" : "not");
            break;
        }
        case Event::Kind::OtherTab: {
            QTabBar *tabs = TabBarOf(*form.PageControl1);
            QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(copyTabShown ? 0 : 1).center());
            copyTabShown = !copyTabShown;
            break;
        }
        }
        // The window is laid out and repainted as the event loop would do it,
        // but no tick can arrive unless the scenario delivers it.
        RepaintNow(form);

        if (ticked)
            model.tick();
        for (Button button : std::as_const(clicked))
            model.click(button);
        if (wasIdle && model.mode() != StepperModel::Mode::Idle)
            drawnInRun.clear();
        if (model.awaitsDraw()) {
            const QString caption = form.z_a->caption();
            static const QRegularExpression decimal(QStringLiteral("^(0|[1-9][0-9]?)$"));
            if (!decimal.match(caption).hasMatch())
                return QStringLiteral("drawn number '%1' is not one of 0 to 99").arg(caption);
            model.setDrawn(caption.toInt());
            drawn.append(caption.toInt());
            drawnInRun.append(caption.toInt());
        }
        if (!Warnings::seen.isEmpty())
            return QStringLiteral("warning: ") + Warnings::seen.join(QLatin1String(" | "));
        // A run turned automatic waits a whole second for its first tick: a
        // countdown started during this event, however long the event took.
        if (model.automatic() && !wasAutomatic) {
            const int remaining = TTimerTestAccess::timer(*form.Timer1).remainingTime();
            const qint64 taken = sinceEvent.elapsed();
            if (remaining < 1000 - taken - 1)
                return QStringLiteral("the first step comes %1 ms after the run turned automatic, %2 ms into the event")
                    .arg(remaining).arg(taken);
        }
        return disagreement();
    }

    // Runs the scenario of the current row of a table made by
    // addScenarioColumns() and compares what the learner sees at its end with
    // the row; the model checks everything after every event.
    void runScenarioRow()
    {
        QFETCH(Script, script);
        QFETCH(QString, buttons);
        QFETCH(int, line);
        QFETCH(QString, i);
        QFETCH(int, printed);
        QFETCH(bool, ended);

        QCOMPARE(run(script), QString());
        const Seen now = seen();
        QCOMPARE(now.buttons, buttons);
        QCOMPARE(now.line, line);
        QCOMPARE(now.i.caption, i);
        QStringList screen;
        if (printed > 0)
            screen.append(screenFields(drawnInRun.mid(0, printed)));
        if (ended)
            screen.append(Lesson::closingLine);
        QCOMPARE(now.screen, screen);
    }

    // The window's snapshot against the model's, and the lesson's own rules.
    QString disagreement() const
    {
        QStringList faults;
        auto expect = [&faults](bool ok, const QString &what) {
            if (!ok)
                faults.append(what);
        };
        auto differs = [&expect](const auto &shown, const auto &wanted, const QString &what) {
            expect(shown == wanted, QStringLiteral("%1 is %2, the model says %3")
                                        .arg(what, QVariant(shown).toString(), QVariant(wanted).toString()));
        };

        const Seen now = seen();
        differs(now.copyTabShown, copyTabShown, "copy tab shown");
        for (Button button : StepperModel::buttons)
            differs(this->button(button)->isEnabled(), model.isEnabled(button), StepperModel::name(button));

        const int countdowns = TTimerTestAccess::countdowns(*form.Timer1);
        expect(countdowns <= 1, QStringLiteral("%1 countdowns pending").arg(countdowns));
        differs(countdowns == 1, model.countdownPending(), "countdown pending");
        differs(TForm1TestAccess::automatic(form), model.automatic(), "Auto");
        differs(TForm1TestAccess::nextStep(form), model.nextStep(), "NextStep");
        differs(form.x_i, model.i(), "x_i");
        differs(form.x_a, model.a(), "x_a");

        // Code that no run has coloured yet is in the theme's text colour,
        // which must stay legible on the line's own background.
        const QList<TLabel *> &lines = TForm1TestAccess::codeLines(form);
        for (int k = 0; k < lines.size(); ++k) {
            const int line = k + 1;
            const QColor background = BackgroundOf(lines.at(k));
            const QColor text = TextColourOf(lines.at(k));
            expect(background == QColor(line == model.highlightedLine() ? clYellow : clWhite),
                   QStringLiteral("line %1 background %2").arg(line).arg(background.name()));
            bool shown = text == QColor(clBlack);
            if (model.codeText() == StepperModel::CodeText::Untouched)
                shown = text != QColor(clBlue) && ContrastRatio(text, background) >= 4.5;
            else if (model.codeText() == StepperModel::CodeText::Loop && Lesson::loopBody.contains(line))
                shown = text == QColor(clBlue);
            expect(shown, QStringLiteral("line %1 text %2").arg(line).arg(text.name()));
        }

        const std::pair<CellSeen, StepperModel::Cell> cells[] = {{now.i, model.cellI()}, {now.a, model.cellA()}};
        for (const auto &[shown, wanted] : cells) {
            expect(shown.caption == wanted.caption,
                   QStringLiteral("a cell shows '%1', the model says '%2'").arg(shown.caption, wanted.caption));
            expect(shown.mark == wanted.mark, QStringLiteral("the cell showing '%1' has another mark").arg(shown.caption));
        }

        // The screen in the shape the lesson prints: on the first line up to
        // ten three-character fields of 0 to 99 or, when nothing was printed,
        // the closing line; after the fields only the closing line.
        const QStringList &screen = now.screen;
        static const QRegularExpression fields(QStringLiteral("^(?:  [0-9]| [1-9][0-9]){0,10}$"));
        expect(screen.size() <= 2, QStringLiteral("screen has %1 lines").arg(screen.size()));
        if (!screen.isEmpty()) {
            const bool printed = fields.match(screen.first()).hasMatch() && !screen.first().isEmpty();
            expect(printed || (screen.size() == 1 && screen.first() == Lesson::closingLine),
                   QStringLiteral("first screen line '%1'").arg(screen.first()));
            if (screen.size() == 2)
                expect(printed && screen.at(1) == Lesson::closingLine,
                       QStringLiteral("second screen line '%1'").arg(screen.at(1)));
        }
        expect(screen == model.screen(), QStringLiteral("screen '%1', the model says '%2'")
                                             .arg(screen.join(QLatin1Char('|')), model.screen().join(QLatin1Char('|'))));
        return faults.join(QLatin1String("; "));
    }

    // What the learner sees now.
    Seen seen() const
    {
        Seen now;
        for (TBitBtn *b : buttonRow())
            now.buttons += b->isEnabled() ? QLatin1Char('1') : QLatin1Char('0');
        const QList<TLabel *> &lines = TForm1TestAccess::codeLines(form);
        for (int k = 0; k < lines.size(); ++k) {
            if (BackgroundOf(lines.at(k)) == QColor(clYellow))
                now.line = now.line == 0 ? k + 1 : -1;
            if (TextColourOf(lines.at(k)) == QColor(clBlue))
                now.blue.append(k + 1);
        }
        now.i = cell(form.z_i);
        now.a = cell(form.z_a);
        now.screen = form.mOut->lines();
        now.copyTabShown = ShownPage(*form.PageControl1) == form.TabSheet2;
        return now;
    }

    QString buttons() const { return seen().buttons; }
    int highlighted() const { return seen().line; }
    QList<int> blueLines() const { return seen().blue; }
    QStringList screen() const { return form.mOut->lines(); }

    // What the screen reader was given, in order.
    QStringList said() const
    {
        QStringList names;
        for (const Heard &one : heard)
            names.append(one.name);
        return names;
    }

    static CellSeen cell(const TPanel *cell)
    {
        std::optional<Mark> mark;
        const QColor colour = BackgroundOf(cell);
        if (colour == QColor(clYellow))
            mark = Mark::Written;
        else if (colour == QColor(readColor))
            mark = Mark::Read;
        else if (colour == QColor(clInfoBk()))
            mark = Mark::Normal;
        return {cell->caption(), mark};
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show && qobject_cast<TNotification *>(watched)) {
            QAccessibleInterface *node = QAccessible::queryAccessibleInterface(watched);
            if (node && node->role() == QAccessible::Notification)
                heard.append({node, node->text(QAccessible::Name)});
        }
        return false;
    }

private:
    // A click where the button is seen; on the copy tab the same place is
    // the copy text, which takes the click instead.
    QString click(Button button)
    {
        TBitBtn *target = this->button(button);
        const QPoint inForm = target->mapTo(&form, target->rect().center());
        QWidget *hit = form.childAt(inForm);
        if (!hit)
            return QStringLiteral("nothing under the %1 button").arg(StepperModel::name(button));
        if (!copyTabShown && hit != target)
            return QStringLiteral("%1 lies over the %2 button").arg(hit->objectName(), StepperModel::name(button));
        QTest::mouseClick(hit, Qt::LeftButton, {}, hit->mapFrom(&form, inForm));
        return {};
    }

    QList<Button> clicked;
    bool copyTabShown = false;
};

// The test class of every test that opens the window: a fresh window, shown,
// for each test function and each row of its table.
class WindowTest : public QObject
{
    Q_OBJECT

protected:
    void open()
    {
        form = nullptr;
        f.reset();
        f = std::make_unique<StepperFixture>();
        form = &f->form;
        QVERIFY(f->show());
    }

    std::unique_ptr<StepperFixture> f;
    TForm1 *form = nullptr;

protected slots:
    void init() { open(); }
    void cleanup()
    {
        form = nullptr;
        f.reset();
    }
};

#endif
