#ifndef STEPPERFIXTURE_H
#define STEPPERFIXTURE_H

#include "Unit1_p.h"
#include "lesson.h"
#include "toolkit/ttimer_p.h"
#include "toolkit/tbitbtn.h"
#include "toolkit/tbitbtn_p.h"
#include "toolkit/tlabel.h"
#include "toolkit/tmemo.h"
#include "toolkit/tpagecontrol_p.h"
#include "toolkit/tpanel.h"
#include "toolkit/ttimer.h"

#include <QStringList>
#include <QTest>

#include <array>
#include <optional>

// What the window shows, as the tests name it: the colour of a cell that was
// just read (the lesson's), and the enabled states of Start, Next, Stop, Auto
// and Pause ("1" on, "0" off) when idle, in a manual run (or paused) and in an
// automatic run.
using Lesson::readColor;
inline const QString idleButtons = QStringLiteral("10010");
inline const QString manualButtons = QStringLiteral("01101");
inline const QString automaticButtons = QStringLiteral("00101");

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

// Drives the lesson window the way a learner does and reads back what it shows.
struct StepperFixture
{
    TForm1 form;

    bool show()
    {
        form.show();
        return QTest::qWaitForWindowExposed(&form);
    }

    // Shows a page as the learner does, by a click on its tab.
    void showPage(const TTabSheet *page) const
    {
        QTabBar *tabs = TabBarOf(*form.PageControl1);
        for (int k = 0; k < tabs->count(); ++k)
            if (tabs->tabText(k) == page->caption())
                QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(k).center());
    }

    // Start, Next, Stop, Auto and Pause, left to right.
    std::array<TBitBtn *, 5> buttonRow() const
    {
        return {form.bbStart, form.bbNext, form.bbStop, form.bbAuto, form.bbPauseAuto};
    }

    TBitBtn *button(const QString &caption) const
    {
        for (TBitBtn *b : buttonRow())
            if (b->caption() == caption)
                return b;
        return nullptr;
    }

    // A caption that names no button fails the test instead of clicking nowhere.
    void click(const QString &caption) const
    {
        TBitBtn *b = button(caption);
        if (!b) {
            QTest::qFail(qPrintable(QStringLiteral("no button is captioned \"%1\"").arg(caption)),
                         __FILE__, __LINE__);
            return;
        }
        QTest::mouseClick(b, Qt::LeftButton);
    }

    void clickAll(const QString &captions) const
    {
        for (const QString &caption : captions.split(QLatin1Char(','), Qt::SkipEmptyParts))
            click(caption.trimmed());
    }

    // Presses Next the given number of times; returns the numbers drawn meanwhile.
    QList<int> clickNext(int times) const
    {
        QList<int> drawn;
        for (int k = 0; k < times; ++k) {
            click(QStringLiteral("Next"));
            if (highlighted() == 8)
                drawn.append(form.x_a);
        }
        return drawn;
    }

    // Ends the automatic run's countdown at once, as the event loop does when
    // the second has run out; false, delivering nothing, when none is running.
    bool tick() const { return TTimerTestAccess::expire(*form.Timer1); }

    QString buttons() const
    {
        QString states;
        for (TBitBtn *b : buttonRow())
            states += b->isEnabled() ? QLatin1Char('1') : QLatin1Char('0');
        return states;
    }

    int highlighted() const
    {
        int line = 0;
        const QList<TLabel *> &lines = TForm1TestAccess::codeLines(form);
        for (int k = 0; k < lines.size(); ++k) {
            if (lines.at(k)->color() == clYellow) {
                if (line != 0)
                    return -1;
                line = k + 1;
            }
        }
        return line;
    }

    QList<int> blueLines() const
    {
        QList<int> blue;
        const QList<TLabel *> &lines = TForm1TestAccess::codeLines(form);
        for (int k = 0; k < lines.size(); ++k)
            if (lines.at(k)->fontColor() == clBlue)
                blue.append(k + 1);
        return blue;
    }

    static int mark(const TPanel *cell)
    {
        if (cell->color() == clYellow)
            return 1;
        if (cell->color() == readColor)
            return -1;
        if (cell->color() == clInfoBk())
            return 0;
        return 99;
    }

    QStringList screen() const { return form.mOut->lines(); }
};

#endif
