/*
 * Qt asks toolkitInterface for an accessible object, and the class name it passes decides which
 * adapter wraps the widget. The adapters keep no copy of the text; they read it from the widget at
 * each query. Separately, the session bus connection can be opened on a second thread while the
 * caller's work runs.
 */
#include "accessibility.h"

#include "textmetrics.h"
#include "tnotification.h"
#include "tpanel.h"

#include <QAccessibleWidget>
#include <QGuiApplication>

#ifdef LESSON_ACCESSIBILITY_BUS
#include <QDBusConnection>

#include <thread>
#endif

namespace {

class PanelText : public QAccessibleWidget, public QAccessibleTextInterface
{
public:
    explicit PanelText(TPanel *panel)
        : QAccessibleWidget(panel)
    {
    }

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        // The cast must come before the conversion to void*: with two base classes the text
        // interface lies at its own address within the object.
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface *>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QString text(QAccessible::Text t) const override { return QAccessibleWidget::text(t); }

    QString text(int startOffset, int endOffset) const override
    {
        // The end offset is exclusive: for the caption "123", offsets 1 and 3 give "23".
        return caption().mid(startOffset, endOffset - startOffset);
    }
    int characterCount() const override { return int(caption().size()); }
    QRect characterRect(int offset) const override
    {
        const QString shown = caption();
        if (offset < 0 || offset >= shown.size())
            return QRect();
        const QFont font = widget()->font();
        const TTextMetrics metrics = TextMetrics(font);
        const QRect r = widget()->rect();
        // The text is taken as one centred line. With a panel 100 wide and the caption "12" at 10
        // pixels a digit, left is 40 and the second digit starts at x = 50.
        const int left = r.left() + (r.width() - TextWidth(font, shown)) / 2;
        const int top = r.top() + (r.height() - metrics.height) / 2;
        const int x = left + TextWidth(font, shown.left(offset));
        const QRect local(x, top, TextWidth(font, shown.mid(offset, 1)), metrics.height);
        return QRect(widget()->mapToGlobal(local.topLeft()), local.size());
    }
    int offsetAtPoint(const QPoint &point) const override
    {
        // Works in screen coordinates, as characterRect does; a point beside the text, or an empty
        // caption, gives -1.
        for (int k = 0; k < characterCount(); ++k)
            if (characterRect(k).contains(point))
                return k;
        return -1;
    }
    QString attributes(int offset, int *startOffset, int *endOffset) const override
    {
        *startOffset = offset;
        *endOffset = offset;
        return QString();
    }
    void selection(int, int *startOffset, int *endOffset) const override
    {
        *startOffset = 0;
        *endOffset = 0;
    }
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override {}
    void scrollToSubstring(int, int) override {}

private:
    QString caption() const { return static_cast<const TPanel *>(object())->caption(); }
};

class NotificationText : public QAccessibleWidget
{
public:
    explicit NotificationText(TNotification *notification)
        : QAccessibleWidget(notification, QAccessible::Notification)
    {
    }

    QString text(QAccessible::Text t) const override
    {
        // Only the name is replaced; other kinds of text keep Qt's generic answer.
        if (t == QAccessible::Name)
            return static_cast<const TNotification *>(object())->text();
        return QAccessibleWidget::text(t);
    }
};

QAccessibleInterface *toolkitInterface(const QString &className, QObject *object)
{
    if (className == QLatin1String("TForm"))
        return new QAccessibleWidget(static_cast<QWidget *>(object), QAccessible::Window);
    if (className == QLatin1String("TPanel"))
        return new PanelText(static_cast<TPanel *>(object));
    if (className == QLatin1String("TNotification"))
        return new NotificationText(static_cast<TNotification *>(object));
    // Qt tries a widget's class name first and then those of its base classes, so a null for
    // TForm1 still leads to the TForm branch. Other widgets fall through to Qt's own interfaces.
    return nullptr;
}

} // namespace

void EnsureAccessibleRoles()
{
    // The static initialiser runs once per process, so repeated calls install nothing more.
    static const bool installed = [] {
        QAccessible::installFactory(toolkitInterface);
        return true;
    }();
    Q_UNUSED(installed);
}

void WhileAccessibilityBusConnects(void (*work)())
{
#ifdef LESSON_ACCESSIBILITY_BUS
    const QString platform = QGuiApplication::platformName();
    if (platform == QLatin1String("xcb") || platform.startsWith(QLatin1String("wayland"))) {
        // Qt keeps the session bus connection for the whole process, so one opened here is found
        // by later users on other threads. The work itself stays on the calling thread, as widgets
        // require.
        std::thread connecting([] { QDBusConnection::sessionBus(); });
        work();
        connecting.join();
        return;
    }
#endif
    work();
}
