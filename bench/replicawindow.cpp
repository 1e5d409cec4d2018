/*
 * Builds a still copy of the lesson window from stock Qt widgets, all in the constructor. The
 * helpers create a child, style it and place it at fixed coordinates relative to its parent, which
 * owns it from then on. No signal is connected, so pressing a button starts nothing. The font and
 * program helpers are static and work without a window.
 */
#include "replicawindow.h"

#include "lesson.h"

#include <QApplication>
#include <QBitmap>
#include <QFile>
#include <QFontDatabase>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>

namespace {

const QString tahoma = QStringLiteral("Tahoma");
constexpr int codeLineHeight = 29;

// Asks for the palette at each call, because the application's palette is settled only once
// QApplication exists.
QColor buttonFace()
{
    return QApplication::palette().color(QPalette::Button);
}

// Changes one role in a copy of the widget's palette, for the active, inactive and disabled states
// alike, and keeps the other roles: a memory cell given its background and then its text colour
// ends up with both.
void setColour(QWidget *widget, QPalette::ColorRole role, const QColor &colour)
{
    QPalette palette = widget->palette();
    palette.setColor(role, colour);
    widget->setPalette(palette);
}

QPlainTextEdit *addText(QWidget *parent, const QFont &font, Qt::ScrollBarPolicy horizontal)
{
    auto *text = new QPlainTextEdit(parent);
    text->setReadOnly(true);
    // setReadOnly chooses interaction flags of its own, so the wanted ones are set after it.
    text->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    text->setUndoRedoEnabled(false);
    text->setFont(font);
    text->setHorizontalScrollBarPolicy(horizontal);
    text->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    return text;
}

} // namespace

QFont ReplicaWindow::face(const QString &family, int pixelSize, bool bold)
{
    QFont font(family);
    // A height in pixels, unlike one in points, does not change with the screen's dots per inch,
    // so the text keeps fitting the fixed boxes.
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    font.setHintingPreference(QFont::PreferFullHinting);
    return font;
}

const QStringList &ReplicaWindow::program()
{
    return Lesson::program;
}

void ReplicaWindow::registerFaces()
{
    // A repeated call, or a system that already has the family, loads nothing. An absent file is
    // passed over without an error, and Qt then substitutes another face.
    if (QFontDatabase::hasFamily(tahoma))
        return;
    for (const char *file : {"/usr/share/wine/fonts/tahoma.ttf", "/usr/share/wine/fonts/tahomabd.ttf"}) {
        if (QFile::exists(QString::fromLatin1(file)))
            QFontDatabase::addApplicationFont(QString::fromLatin1(file));
    }
}

ReplicaWindow::ReplicaWindow()
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                           | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint
                           | Qt::MSWindowsFixedSizeDialogHint)
{
    registerFaces();
    setWindowTitle(Lesson::title);
    setFixedSize(854, 533);
    setFont(face(tahoma, 11));
    setColour(this, QPalette::Window, buttonFace());
    setAutoFillBackground(true);

    auto *tabs = new QTabWidget(this);
    tabs->setGeometry(rect());
    // The pages have no parent until addTab hands them to the tab widget.
    auto *demo = new QWidget;
    auto *copy = new QWidget;
    tabs->addTab(demo, QStringLiteral("Демонстрация"));
    tabs->addTab(copy, QStringLiteral("Скопировать текст программы"));

    // The panels of this page fill 846 by 505 exactly: heights 27 + 436 + 42 and widths 320 + 526.
    // Changing one size means moving its neighbours.
    QWidget *task = addPanel(demo, QRect(0, 0, 846, 27), true);
    auto *taskText = new QLabel(Lesson::task, task);
    taskText->setAlignment(Qt::AlignCenter);
    taskText->setGeometry(1, 1, 844, 25);

    QWidget *buttons = addPanel(demo, QRect(0, 463, 846, 42), true);
    addButton(buttons, QStringLiteral("Start"), QStringLiteral(":/glyphs/start.xpm"), QRect(0, 1, 81, 40), true);
    addButton(buttons, QStringLiteral("Next"), QStringLiteral(":/glyphs/next.xpm"), QRect(81, 1, 75, 40), false);
    addButton(buttons, QStringLiteral("Stop"), QStringLiteral(":/glyphs/stop.xpm"), QRect(156, 1, 75, 40), false);
    addButton(buttons, QStringLiteral("Auto"), QStringLiteral(":/glyphs/auto.xpm"), QRect(249, 1, 81, 40), true);
    addButton(buttons, QStringLiteral("Pause"), QStringLiteral(":/glyphs/pause.xpm"), QRect(330, 1, 81, 40), false);
    auto *credit = new QLabel(Lesson::credit, buttons);
    credit->setAlignment(Qt::AlignRight);
    credit->setGeometry(663, 25, 180, 13);

    // Inside the one-pixel frame the three white strips take 30 + 15 + 273 = 318 of the 320
    // pixels.
    QWidget *code = addPanel(demo, QRect(0, 27, 320, 436), true);
    QWidget *numbers = addPanel(code, QRect(1, 1, 30, 434), false, Qt::white);
    addPanel(code, QRect(31, 1, 15, 434), false, Qt::white);
    QWidget *lines = addPanel(code, QRect(46, 1, 273, 434), false, Qt::white);
    const QStringList &program = ReplicaWindow::program();
    const QFont codeFace = face(tahoma, 24, true);
    // A number and its statement share k and so stand level: for k = 2 both begin at y = 58, and
    // the number shown is 3.
    for (int k = 0; k < program.size(); ++k) {
        auto *line = new QLabel(program.at(k), lines);
        line->setFont(codeFace);
        line->setGeometry(0, k * codeLineHeight, 273, codeLineHeight);
        auto *number = new QLabel(QString::number(k + 1), numbers);
        number->setFont(codeFace);
        number->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        setColour(number, QPalette::WindowText, QColor(233, 233, 233));
        number->setGeometry(0, k * codeLineHeight, 30, codeLineHeight);
    }

    QWidget *memory = addPanel(demo, QRect(320, 27, 526, 436), true, buttonFace());
    addLabel(memory, QStringLiteral("Память:"), face(tahoma, 19), QPoint(4, 2))->setEnabled(false);
    addLabel(memory, QStringLiteral("I:"), face(tahoma, 24, true), QPoint(151, 37))->setEnabled(false);
    addLabel(memory, QStringLiteral("A:"), face(tahoma, 24, true), QPoint(274, 37))->setEnabled(false);
    for (const QRect &at : {QRect(148, 71, 120, 81), QRect(271, 71, 120, 81)}) {
        auto *cell = new QLabel(QStringLiteral("?!"), memory);
        cell->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        cell->setLineWidth(2);
        cell->setAlignment(Qt::AlignCenter);
        cell->setFont(face(tahoma, 40, true));
        setColour(cell, QPalette::Window, QApplication::palette().color(QPalette::ToolTipBase));
        setColour(cell, QPalette::WindowText, QColor(128, 0, 0));
        cell->setAutoFillBackground(true);
        cell->setGeometry(at);
    }
    QWidget *screen = addPanel(memory, QRect(1, 169, 524, 266), false);
    addLabel(screen, QStringLiteral("Экран:"), face(tahoma, 19), QPoint(3, 1))->setEnabled(false);
    QPlainTextEdit *output = addText(screen, face(QStringLiteral("Courier New"), 27, true), Qt::ScrollBarAlwaysOff);
    setColour(output, QPalette::Base, QColor(255, 251, 240));
    output->setGeometry(0, 25, 524, 241);

    QPlainTextEdit *listing = addText(copy, face(tahoma, 24), Qt::ScrollBarAlwaysOn);
    listing->setLineWrapMode(QPlainTextEdit::NoWrap);
    listing->setPlainText(program.join(QLatin1Char('\n')));
    listing->setGeometry(0, 0, 846, 505);

    buttons->findChild<QPushButton *>()->setFocus();
}

// A fill left at its default is an invalid colour: the panel then fills no background and its
// parent shows through.
QWidget *ReplicaWindow::addPanel(QWidget *parent, const QRect &at, bool framed, const QColor &fill)
{
    auto *panel = new QFrame(parent);
    if (framed)
        panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    if (fill.isValid()) {
        setColour(panel, QPalette::Window, fill);
        panel->setAutoFillBackground(true);
    }
    panel->setGeometry(at);
    return panel;
}

QWidget *ReplicaWindow::addLabel(QWidget *parent, const QString &text, const QFont &font, const QPoint &at)
{
    auto *label = new QLabel(text, parent);
    label->setFont(font);
    // The size is taken after the font is set; the other order would fit the label to the
    // inherited face.
    label->adjustSize();
    label->move(at);
    return label;
}

void ReplicaWindow::addButton(QWidget *parent, const QString &text, const QString &glyph, const QRect &at,
                              bool enabled)
{
    // The picture's bottom-left colour is its transparent one.
    QPixmap picture(glyph);
    // A picture that did not load has height 0 and no bottom row to sample, so it gets no mask.
    // One 16 pixels high is sampled at (0, 15).
    if (!picture.isNull())
        picture.setMask(picture.createMaskFromColor(picture.toImage().pixelColor(0, picture.height() - 1)));
    auto *button = new QPushButton(QIcon(picture), text, parent);
    button->setGeometry(at);
    button->setEnabled(enabled);
}
