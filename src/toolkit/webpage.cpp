#include "webpage.h"

#include "pagedom.h"
#include "pagefocus.h"
#include "tannouncer.h"
#include "tpanel.h"

#include <QApplication>
#include <QFont>
#include <QFontDatabase>
#include <QPlainTextEdit>
#include <QWidget>

#include <emscripten/val.h>

namespace {

using emscripten::val;
using namespace PageDom;

constexpr int liveRegionSize = 16;

val MakeLiveRegion()
{
    val region = Document().call<val>("createElement", std::string("div"));
    region.call<void>("setAttribute", std::string("id"), std::string("lesson-announcements"));
    region.call<void>("setAttribute", std::string("role"), std::string("log"));
    region.call<void>("setAttribute", std::string("aria-live"), std::string("polite"));
    region.call<void>("setAttribute", std::string("aria-relevant"), std::string("additions"));
    // Seen by screen readers only.
    region["style"].set("cssText", std::string("position:absolute;left:0;top:0;width:1px;height:1px;"
                                               "overflow:hidden;clip-path:inset(50%);white-space:nowrap"));
    Document()["body"].call<void>("appendChild", region);
    return region;
}

// Each announcement is a new line of the region, so that one said twice in a
// row is still read twice; the oldest lines go. A screen reader may skip a
// line whose text equals the one before it (the same number drawn twice), so
// such a line differs by a zero-width space that is not spoken.
void AddToLiveRegion(val region, const QString &text)
{
    std::string words = Utf8(text);
    const val last = region["lastElementChild"];
    if (!last.isNull() && last["textContent"].as<std::string>() == words)
        words += "\u200B";
    val line = Document().call<val>("createElement", std::string("p"));
    line.set("textContent", words);
    region.call<void>("appendChild", line);
    while (region["childElementCount"].as<int>() > liveRegionSize)
        region.call<void>("removeChild", region["firstElementChild"]);
}

// Qt's page takes a panel's description (a memory cell's value) only when it
// builds its tree, so a new value is written into the mirror here.
void MirrorCaption(TPanel *panel)
{
    const val element = MirrorOf(panel);
    if (!IsNothing(element))
        element.call<void>("setAttribute", std::string("aria-description"), Utf8(panel->caption()));
}

} // namespace

void PreparePage()
{
    for (const char *file : {":/webfonts/tahoma.ttf", ":/webfonts/tahomabd.ttf",
                             ":/webfonts/LiberationMono-Bold.ttf"})
        QFontDatabase::addApplicationFont(QString::fromLatin1(file));
    // As the desktop's fontconfig does: Liberation Mono has Courier New's metrics.
    QFont::insertSubstitution(QStringLiteral("Courier New"), QStringLiteral("Liberation Mono"));
}

void ShowInPage(QWidget *window)
{
    Document().set("title", Utf8(window->windowTitle()));
    QObject::connect(window, &QWidget::windowTitleChanged, window,
                     [](const QString &title) { Document().set("title", Utf8(title)); });

    if (TAnnouncer *announcer = window->findChild<TAnnouncer *>()) {
        const val region = MakeLiveRegion();
        QObject::connect(announcer, &TAnnouncer::announced, announcer,
                         [region](const QString &text) { AddToLiveRegion(region, text); });
    }

    // Qt's page mirrors a text area's name but not its text.
    const auto memos = window->findChildren<QPlainTextEdit *>();
    for (QPlainTextEdit *memo : memos) {
        memo->setAccessibleDescription(memo->toPlainText());
        QObject::connect(memo, &QPlainTextEdit::textChanged, memo,
                         [memo] { memo->setAccessibleDescription(memo->toPlainText()); });
    }

    const auto panels = window->findChildren<TPanel *>();
    for (TPanel *panel : panels)
        QObject::connect(panel, &TPanel::captionChanged, panel, [panel] { MirrorCaption(panel); });

    // The page activates the window as it shows it, and Qt then gives the
    // focus to another control than the one the window chose (Auto rather
    // than Start); the window's choice is made again once it is active.
    if (QWidget *chosen = window->focusWidget()) {
        auto *restore = new QObject(window);
        QObject::connect(qApp, &QApplication::focusChanged, restore, [window, chosen, restore] {
            if (!window->isActiveWindow())
                return;
            chosen->setFocus(Qt::ActiveWindowFocusReason);
            restore->deleteLater();
        });
    }
    window->show();
    new PageFocus(window);
}
