#ifndef UNIT1_H
#define UNIT1_H

#include "toolkit/colors.h"
#include "toolkit/tdocklayout.h"
#include "toolkit/tform.h"

#include <QList>
#include <QRect>
#include <QSet>

class TAnnouncer;
class TBitBtn;
class TLabel;
class TMemo;
class TPageControl;
class TPanel;
class TTabSheet;
class TTimer;

using TLineSet = QSet<int>;

// The lesson window: the lesson program with its line numbers, the memory
// cells of i and a, the screen the program prints on, and the buttons that
// perform the program statement by statement, by hand or by its own timer.
// What a step does is fixed in DoStep; the window only shows it. The keys of
// Pascal IDEs press the buttons wherever the focus is: F7 and F8 step, F9
// runs, Pause pauses and Ctrl+F2 stops. The end of a run is announced before
// anything else it changes, and a focus left on a button that the end
// disables goes back to the button it was on when the run began (Start, or
// Auto if it was there), so that Space begins the same kind of run again.
class TForm1 : public TForm
{
    Q_OBJECT

public:
    TForm1();

    TPageControl *PageControl1;
    TTabSheet *Демонстрация;
    TTabSheet *TabSheet2;
    TMemo *Memo1;
    TPanel *Panel2;
    TPanel *z_i;
    TPanel *z_a;
    TLabel *Label1;
    TLabel *Label2;
    TPanel *Panel5;
    TLabel *Label8;
    TMemo *mOut;
    TPanel *Panel6;
    TBitBtn *bbStart;
    TBitBtn *bbNext;
    TBitBtn *bbStop;
    TBitBtn *bbAuto;
    TBitBtn *bbPauseAuto;
    TPanel *Panel7;
    TPanel *Panel8;
    TPanel *NPanel;
    TPanel *Panel1;
    TPanel *CodePanel;
    TLabel *Label3;
    TTimer *Timer1;
    TLabel *Label4;
    TLabel *Label9;

    void FormCreate();
    void bbStartClick();
    void bbNextClick();
    void bbStopClick();
    void bbAutoClick();
    void bbPauseAutoClick();
    void Timer1Timer();

    int x_i = 0;
    int x_a = 0;

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    friend struct TForm1TestAccess;

    void ColorCodeLines(const TLineSet &lines);
    void HighlightLine(int line);
    void ShowCellValue(TPanel *cell, const QString &text, bool markWritten);
    void MarkCell(TPanel *cell, int mode);
    void MarkCellRead(TPanel *cell);
    void MarkCellNormal(TPanel *cell);
    void MarkCellWritten(TPanel *cell);
    void ClearScreen();
    void AppendToScreen(const QString &text);
    void AddScreenLine(const QString &text);
    void DoStep();
    void StepKey();
    void RunKey();

    TPanel *MakePanel(QWidget *parent, const char *name, TAlign align, const QSize &size);
    TLabel *MakeLabel(QWidget *parent, const char *name, const QString &caption);
    TPanel *MakeCell(const char *name, const QString &variable, const QRect &at);
    TBitBtn *MakeButton(const char *name, const QString &caption, const QString &glyph,
                        const QRect &at);
    void AddCodeLine(int index, const QString &text);

    bool Auto = false;
    qint32 NextStep = 0;
    QList<TLabel *> ACodeString;
    TAnnouncer *Announcer;
    TBitBtn *FocusAfterRun = nullptr;
};

#endif
