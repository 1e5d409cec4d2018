/*
 * Paints the lesson window's opening texts directly, without child widgets. The constructor
 * settles the font, position and string of each text once and stores them in one list; a paint
 * event replays that list. Fonts and program lines come from ReplicaWindow's static helpers, and
 * no ReplicaWindow is created.
 */
#include "textfloorwindow.h"
#include "replicawindow.h"

#include <QFontMetrics>
#include <QPainter>

TextFloorWindow::TextFloorWindow()
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                           | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint
                           | Qt::MSWindowsFixedSizeDialogHint)
{
    // Comes before the fonts are built and measured, so that Tahoma can be found.
    ReplicaWindow::registerFaces();
    setWindowTitle(QStringLiteral("Циклы со счетчиком. Случайные числа."));
    setFixedSize(854, 533);
    setAutoFillBackground(true);

    const QString tahoma = QStringLiteral("Tahoma");
    const QFont small = ReplicaWindow::face(tahoma, 11);
    const QFont heading = ReplicaWindow::face(tahoma, 19);
    const QFont code = ReplicaWindow::face(tahoma, 24, true);
    const QFont cell = ReplicaWindow::face(tahoma, 40, true);
    // The screen is empty at the start, but its face is loaded to lay it out.
    QFontMetrics(ReplicaWindow::face(QStringLiteral("Courier New"), 27, true)).height();

    // Each point is the left end of a text's baseline, as drawText takes it, not the top left
    // corner of a box.
    texts = {
        {small, {10, 16}, QStringLiteral("Демонстрация")},
        {small, {104, 16}, QStringLiteral("Скопировать текст программы")},
        {small, {275, 42}, QStringLiteral("Задание: вывести на экран 10 случайных чисел от 0 до 99.")},
        {small, {40, 515}, QStringLiteral("Start")},
        {small, {116, 515}, QStringLiteral("Next")},
        {small, {191, 515}, QStringLiteral("Stop")},
        {small, {288, 515}, QStringLiteral("Auto")},
        {small, {366, 515}, QStringLiteral("Pause")},
        {small, {700, 525}, QStringLiteral("Урок «Циклы со счетчиком»")},
        {heading, {330, 70}, QStringLiteral("Память:")},
        {code, {476, 110}, QStringLiteral("I:")},
        {code, {599, 110}, QStringLiteral("A:")},
        {cell, {510, 190}, QStringLiteral("?!")},
        {cell, {633, 190}, QStringLiteral("?!")},
        {heading, {330, 237}, QStringLiteral("Экран:")},
    };
    const QStringList &program = ReplicaWindow::program();
    for (int k = 0; k < program.size(); ++k) {
        // Number and statement share a baseline, one row every 29 pixels: 77 for the first line,
        // 106 for the second, 135 for the third.
        const int baseline = 77 + k * 29;
        texts.append({code, {12, baseline}, QString::number(k + 1)});
        texts.append({code, {58, baseline}, program.at(k)});
    }
}

void TextFloorWindow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    for (const Text &text : std::as_const(texts)) {
        painter.setFont(text.font);
        painter.drawText(text.at, text.text);
    }
}
