#ifndef STEPPERFIXTURE_H
#define STEPPERFIXTURE_H

#include "formaccess.h"
#include "toolkit/tbitbtn.h"
#include "toolkit/tlabel.h"
#include "toolkit/tmemo.h"
#include "toolkit/tpanel.h"
#include "toolkit/ttimer.h"

#include <QStringList>
#include <QTest>

// Drives the lesson window the way a learner does and reads back what it shows.
struct StepperFixture
{
    TForm1 form;

    bool show()
    {
        form.show();
        return QTest::qWaitForWindowExposed(&form);
    }

    TBitBtn *button(const QString &caption) const
    {
        for (TBitBtn *b : {form.bbStart, form.bbNext, form.bbStop, form.bbAuto, form.bbPauseAuto})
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

    // Delivers the timer's tick as the event loop would, only while it is counting down.
    bool tick() const
    {
        if (!form.Timer1->enabled())
            return false;
        emit form.Timer1->tick();
        return true;
    }

    // Enabled states of Start, Next, Stop, Auto and Pause as "1" and "0".
    QString buttons() const
    {
        QString states;
        for (TBitBtn *b : {form.bbStart, form.bbNext, form.bbStop, form.bbAuto, form.bbPauseAuto})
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
        if (cell->color() == TColor(255, 194, 128))
            return -1;
        if (cell->color() == clInfoBk())
            return 0;
        return 99;
    }

    QStringList screen() const { return form.mOut->lines(); }
};

#endif
