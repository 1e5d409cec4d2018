#include "pagefocus.h"

#include "pagedom.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleInterface>
#include <QApplication>
#include <QEvent>
#include <QPlainTextEdit>
#include <QTabBar>
#include <QTextCursor>
#include <QTextDocumentFragment>
#include <QTimer>
#include <QWidget>

#include <emscripten/bind.h>

using emscripten::val;
using namespace PageDom;

namespace {

PageFocus *instance = nullptr;

// A property of a page's object as text, empty where it is none.
std::string TextOf(const val &value)
{
    return value.isString() ? value.as<std::string>() : std::string();
}

void Listen(const val &target, const char *type, const char *handler, bool capture = false)
{
    target.call<void>("addEventListener", std::string(type), val::module_property(handler), capture);
}

// The page's events reach the page's focus through these.
template <void (PageFocus::*Handle)()>
void Forward(val)
{
    if (instance)
        (instance->*Handle)();
}

template <void (PageFocus::*Handle)(const val &)>
void ForwardEvent(val event)
{
    if (instance)
        (instance->*Handle)(event);
}

} // namespace

EMSCRIPTEN_BINDINGS(lessonPageFocus)
{
    emscripten::function("lessonScreenReaderButtonPressed", &Forward<&PageFocus::turnOn>);
    emscripten::function("lessonScreenReaderButtonKey", &ForwardEvent<&PageFocus::buttonKey>);
    emscripten::function("lessonPageKeyDown", &ForwardEvent<&PageFocus::pageKey>);
    emscripten::function("lessonPagePointerDown", &Forward<&PageFocus::enteredWindow>);
    emscripten::function("lessonPageFocusIn", &ForwardEvent<&PageFocus::pageFocusMoved>);
    emscripten::function("lessonPagePointerUp", &Forward<&PageFocus::followSoon>);
    emscripten::function("lessonQtFocus", &Forward<&PageFocus::follow>);
    emscripten::function("lessonPageCopy", &ForwardEvent<&PageFocus::copy>);
}

PageFocus::PageFocus(QWidget *window)
    : QObject(window)
    , window(window)
    , button(Document().call<val>("createElement", std::string("button")))
    , qtButton(val::null())
{
    Q_ASSERT(!instance);
    instance = this;

    // Qt's own button stays the switch, out of the screen reader's way.
    for (const val &tree : ShadowTrees()) {
        const val found = tree.call<val>("querySelector", std::string(".hidden-visually-read-by-screen-reader"));
        if (!IsNothing(found))
            qtButton = found;
    }
    if (IsNothing(qtButton))
        return;
    qtButton.call<void>("setAttribute", std::string("tabindex"), std::string("-1"));
    qtButton.call<void>("setAttribute", std::string("aria-hidden"), std::string("true"));

    button.call<void>("setAttribute", std::string("id"), std::string("lesson-screen-reader"));
    button.call<void>("setAttribute", std::string("type"), std::string("button"));
    button.set("textContent", std::string("Включить чтение с экрана"));
    button.call<void>("setAttribute", std::string("aria-description"),
                      std::string("Кнопки, строки программы, ячейки памяти и экран урока станут "
                                  "доступны программе чтения с экрана; Tab перейдёт к кнопкам урока"));
    Listen(button, "click", "lessonScreenReaderButtonPressed");
    Listen(button, "keydown", "lessonScreenReaderButtonKey");
    const val body = Document()["body"];
    body.call<void>("insertBefore", button, body["firstChild"]);
    Listen(Document(), "keydown", "lessonPageKeyDown", true);
    Listen(Document(), "pointerdown", "lessonPagePointerDown", true);

    connect(qApp, &QApplication::focusChanged, this, &PageFocus::followSoon);
}

PageFocus::~PageFocus()
{
    instance = nullptr;
}

void PageFocus::turnOn()
{
    if (following)
        return;
    following = true;
    qtButton.call<void>("click");
    button.set("textContent", std::string("Чтение с экрана включено"));
    button.call<void>("setAttribute", std::string("aria-description"),
                      std::string("Чтение с экрана включено. Tab перейдёт к кнопкам урока"));

    for (QWidget *widget : window->findChildren<QWidget *>()) {
        if (!(widget->focusPolicy() & Qt::TabFocus))
            continue;
        controls.append(widget);
        widget->installEventFilter(this);
        mirrorState(widget);
    }
    for (const val &tree : ShadowTrees()) {
        Listen(tree, "focusin", "lessonPageFocusIn");
        Listen(tree, "pointerup", "lessonPagePointerUp");
        Listen(tree, "copy", "lessonPageCopy");
        const val canvases = tree.call<val>("querySelectorAll", std::string("canvas"));
        for (int k = 0; k < canvases["length"].as<int>(); ++k)
            Listen(canvases[k], "focus", "lessonQtFocus");
    }
    const val inputs = Document().call<val>("querySelectorAll", std::string("body > input"));
    for (int k = 0; k < inputs["length"].as<int>(); ++k)
        Listen(inputs[k], "focus", "lessonQtFocus");
}

// Tab on the page's own button goes into the window, at its focused
// control. With the mirror off, the window is entered where Qt takes its
// keys, its canvas; with it on, the page's button is not needed any more.
void PageFocus::buttonKey(const val &event)
{
    if (TextOf(event["key"]) != "Tab" || event["shiftKey"].isTrue())
        return;
    entered = true;
    if (following) {
        event.call<void>("preventDefault");
        follow();
        if (!FocusedElement().strictlyEquals(button))
            button.set("hidden", true);
        return;
    }
    for (const val &tree : ShadowTrees()) {
        const val canvas = tree.call<val>("querySelector", std::string("canvas"));
        if (!IsNothing(canvas)) {
            event.call<void>("preventDefault");
            canvas.call<void>("focus");
            return;
        }
    }
}

void PageFocus::enteredWindow()
{
    entered = true;
}

// Qt gives its canvas the page's focus as the page opens, and takes Tab
// there for the window; so Tab from the top of the page would never come to
// the page's button. Until the learner has pressed another key or clicked,
// the first Tab is the page's and goes to its button.
void PageFocus::pageKey(const val &event)
{
    if (entered || following || event["target"].strictlyEquals(button))
        return;
    const std::string key = TextOf(event["key"]);
    if (key == "Shift" || key == "Control" || key == "Alt" || key == "Meta" || key == "Insert" || key == "CapsLock")
        return;
    const bool plainTab = key == "Tab" && !event["shiftKey"].isTrue() && !event["ctrlKey"].isTrue()
        && !event["altKey"].isTrue() && !event["metaKey"].isTrue();
    if (!plainTab) {
        entered = true;
        return;
    }
    event.call<void>("preventDefault");
    event.call<void>("stopPropagation");
    button.call<void>("focus");
}

void PageFocus::pageFocusMoved(const val &event)
{
    const val element = event["target"];
    for (QWidget *widget : std::as_const(controls)) {
        if (!widget || !elementOf(widget).strictlyEquals(element))
            continue;
        if (widget->isEnabled() && widget != QApplication::focusWidget())
            widget->setFocus(Qt::OtherFocusReason);
        return;
    }
}

// Qt's page puts its own focus on its text input as the window's focus
// moves, and on its canvas as it is clicked: the page's focus is taken back
// at once, so that a screen reader hears only where it lands, and once more
// after the window has handled the event, where the window's focus moved
// without the page's.
void PageFocus::followSoon()
{
    if (following)
        QTimer::singleShot(0, this, &PageFocus::follow);
}

void PageFocus::follow()
{
    const val element = elementOf(QApplication::focusWidget());
    if (IsNothing(element) || FocusedElement().strictlyEquals(element))
        return;
    val options = val::object();
    options.set("preventScroll", true);
    element.call<void>("focus", options);
}

// Qt takes the page's copy events only on its canvas (in Chromium on the
// whole page): with the page's focus on a text area's element, the text
// selected in the text area is what is copied.
void PageFocus::copy(const val &event)
{
    auto *text = qobject_cast<QPlainTextEdit *>(QApplication::focusWidget());
    if (!text || !event["target"].strictlyEquals(elementOf(text)))
        return;
    const QString selected = text->textCursor().selection().toPlainText();
    if (selected.isEmpty())
        return;
    event["clipboardData"].call<void>("setData", std::string("text/plain"), Utf8(selected));
    event.call<void>("preventDefault");
}

bool PageFocus::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::EnabledChange)
        mirrorState(static_cast<QWidget *>(watched));
    return QObject::eventFilter(watched, event);
}

// A tab bar is mirrored as a list of tabs: its element is its current tab's.
val PageFocus::elementOf(QWidget *widget) const
{
    if (!widget || !window->isAncestorOf(widget))
        return val::null();
    if (auto *tabs = qobject_cast<QTabBar *>(widget)) {
        const std::string title = Utf8(tabs->tabText(tabs->currentIndex()));
        for (const val &tree : ShadowTrees()) {
            const val found = tree.call<val>("querySelectorAll", std::string("[role=tab]"));
            const int count = found["length"].as<int>();
            for (int k = 0; k < count; ++k) {
                if (TextOf(found[k].call<val>("getAttribute", std::string("title"))) == title)
                    return found[k];
            }
        }
        return val::null();
    }
    return MirrorOf(widget);
}

// Qt's page gives a button's element no state, and a text area's element no
// name a screen reader reads, and lets it take typing whether or not the
// text may change. A disabled button's element is marked rather than
// disabled, so that it keeps the page's focus while the window's stays on
// the button for a moment after its press.
void PageFocus::mirrorState(QWidget *widget)
{
    const val element = elementOf(widget);
    if (IsNothing(element))
        return;
    const auto mark = [&element](const char *name, bool on, const char *value) {
        if (on)
            element.call<void>("setAttribute", std::string(name), std::string(value));
        else
            element.call<void>("removeAttribute", std::string(name));
    };
    if (qobject_cast<QAbstractButton *>(widget))
        mark("aria-disabled", !widget->isEnabled(), "true");
    if (auto *text = qobject_cast<QPlainTextEdit *>(widget)) {
        mark("readonly", text->isReadOnly(), "");
        if (QAccessibleInterface *mirrored = QAccessible::queryAccessibleInterface(text))
            element.call<void>("setAttribute", std::string("aria-label"), Utf8(mirrored->text(QAccessible::Name)));
    }
}
