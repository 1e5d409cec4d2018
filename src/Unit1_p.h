/*
 * Static forwarders hand a TForm1 to its private display methods and read back its state, so a
 * test can drive one display operation at a time and then look at what the form holds. Nothing is
 * stored here: each call acts on the form passed in. Access rests on the friend declaration in
 * TForm1, which names this struct, so renaming one means renaming both.
 */
#ifndef FORMACCESS_H
#define FORMACCESS_H

#include "Unit1.h"

// The tests' door to the window's private display operations and state.
struct TForm1TestAccess
{
    static void HighlightLine(TForm1 &form, int line) { form.HighlightLine(line); }
    static void ColorCodeLines(TForm1 &form, const TLineSet &lines) { form.ColorCodeLines(lines); }
    static void ShowCellValue(TForm1 &form, TPanel *cell, const QString &text, bool written)
    {
        form.ShowCellValue(cell, text, written);
    }
    static void MarkCell(TForm1 &form, TPanel *cell, int mode) { form.MarkCell(cell, mode); }
    static void MarkCellRead(TForm1 &form, TPanel *cell) { form.MarkCellRead(cell); }
    static void MarkCellNormal(TForm1 &form, TPanel *cell) { form.MarkCellNormal(cell); }
    static void MarkCellWritten(TForm1 &form, TPanel *cell) { form.MarkCellWritten(cell); }
    static void ClearScreen(TForm1 &form) { form.ClearScreen(); }
    static void AppendToScreen(TForm1 &form, const QString &text) { form.AppendToScreen(text); }
    static void AddScreenLine(TForm1 &form, const QString &text) { form.AddScreenLine(text); }
    // A reference to the form's own list, not a snapshot: it follows later changes and must not
    // outlive the form.
    static const QList<TLabel *> &codeLines(const TForm1 &form) { return form.ACodeString; }
    static int nextStep(const TForm1 &form) { return form.NextStep; }
    static bool automatic(const TForm1 &form) { return form.Auto; }
    static TAnnouncer *announcer(const TForm1 &form) { return form.Announcer; }
};

#endif
