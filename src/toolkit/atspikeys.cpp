#include "atspikeys.h"

#include <QAccessible>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

namespace {

// Qt's bridge reaches the accessibility bus through a connection of this
// name. Where it has none (no screen reader, or no such bus), keys go
// straight to the window.
QDBusConnection accessibilityBus()
{
    return QDBusConnection(QStringLiteral("a11y"));
}

// The key as AT-SPI names it where its text says nothing: a screen reader
// tells these keys, and its own commands on the keypad, by these names.
QString eventString(const QKeyEvent *event)
{
    const bool keypad = event->modifiers().testFlag(Qt::KeypadModifier);
    switch (event->key()) {
    case Qt::Key_Tab: return QStringLiteral("Tab");
    case Qt::Key_Backtab: return QStringLiteral("Backtab");
    case Qt::Key_Control: return QStringLiteral("Control_L");
    case Qt::Key_Return:
    case Qt::Key_Enter: return QStringLiteral("Return");
    case Qt::Key_Backspace: return QStringLiteral("BackSpace");
    case Qt::Key_Delete: return QStringLiteral("Delete");
    case Qt::Key_Escape: return QStringLiteral("Escape");
    case Qt::Key_Space: return QStringLiteral("space");
    case Qt::Key_CapsLock: return QStringLiteral("Caps_Lock");
    case Qt::Key_NumLock: return QStringLiteral("Num_Lock");
    case Qt::Key_Insert: return QStringLiteral("Insert");
    case Qt::Key_Left: return keypad ? QStringLiteral("KP_Left") : QStringLiteral("Left");
    case Qt::Key_Right: return keypad ? QStringLiteral("KP_Right") : QStringLiteral("Right");
    case Qt::Key_Up: return keypad ? QStringLiteral("KP_Up") : QStringLiteral("Up");
    case Qt::Key_Down: return keypad ? QStringLiteral("KP_Down") : QStringLiteral("Down");
    case Qt::Key_PageUp: return keypad ? QStringLiteral("KP_Page_Up") : QStringLiteral("Page_Up");
    case Qt::Key_PageDown: return keypad ? QStringLiteral("KP_Page_Down") : QStringLiteral("Page_Down");
    case Qt::Key_Home: return keypad ? QStringLiteral("KP_Home") : QStringLiteral("Home");
    case Qt::Key_End: return keypad ? QStringLiteral("KP_End") : QStringLiteral("End");
    case Qt::Key_Clear:
        if (keypad)
            return QStringLiteral("KP_Begin");
        break;
    default:
        break;
    }
    return event->text();
}

// AT-SPI's modifier bits; a modifier key's own press does not carry itself.
uint atspiModifiers(const QKeyEvent *event)
{
    enum : uint { Shift = 1u << 0, ShiftLock = 1u << 1, Control = 1u << 2, Alt = 1u << 3, Meta = 1u << 4 };
    constexpr quint32 XLockMask = 1u << 1;
    const Qt::KeyboardModifiers held = event->modifiers();
    const int key = event->key();
    uint bits = 0;
    if (held.testFlag(Qt::ShiftModifier) && key != Qt::Key_Shift)
        bits |= Shift;
    if (event->nativeModifiers() & XLockMask)
        bits |= ShiftLock;
    if (held.testFlag(Qt::ControlModifier) && key != Qt::Key_Control)
        bits |= Control;
    if (held.testFlag(Qt::AltModifier) && key != Qt::Key_Alt)
        bits |= Alt;
    if (held.testFlag(Qt::MetaModifier) && key != Qt::Key_Meta)
        bits |= Meta;
    return bits;
}

// The device event of AT-SPI's NotifyListenersSync: pressed or released, key
// symbol, key code, modifiers, time, text, whether it is text. The registry
// reads the code and the modifiers as signed, (uiiiisb), whatever its
// interface's description says, and refuses the key otherwise.
struct DeviceEvent
{
    uint type = 0;
    int symbol = 0;
    int code = 0;
    int modifiers = 0;
    int time = 0;
    QString text;
    bool isText = false;
};

QDBusArgument &operator<<(QDBusArgument &argument, const DeviceEvent &event)
{
    argument.beginStructure();
    argument << event.type << event.symbol << event.code << event.modifiers << event.time << event.text
             << event.isText;
    argument.endStructure();
    return argument;
}

const QDBusArgument &operator>>(const QDBusArgument &argument, DeviceEvent &event)
{
    argument.beginStructure();
    argument >> event.type >> event.symbol >> event.code >> event.modifiers >> event.time >> event.text
        >> event.isText;
    argument.endStructure();
    return argument;
}

DeviceEvent deviceEvent(const QKeyEvent *event)
{
    DeviceEvent device;
    device.type = event->type() == QEvent::KeyPress ? 0 : 1;
    device.symbol = int(event->nativeVirtualKey());
    device.code = int(event->nativeScanCode());
    device.modifiers = int(atspiModifiers(event));
    device.time = int(event->timestamp());
    device.text = eventString(event);
    device.isText = !device.text.isEmpty();
    return device;
}

} // namespace

Q_DECLARE_METATYPE(DeviceEvent)

bool ScreenReaderListens()
{
    return QAccessible::isActive() && accessibilityBus().isConnected();
}

void OfferToRegistry(const QKeyEvent &key, KeyQueue::Answer answer, std::chrono::milliseconds wait,
                     QObject *context)
{
    static const QMetaType registered = qDBusRegisterMetaType<DeviceEvent>();
    Q_UNUSED(registered);
    QDBusMessage message = QDBusMessage::createMethodCall(
        QStringLiteral("org.a11y.atspi.Registry"), QStringLiteral("/org/a11y/atspi/registry/deviceeventcontroller"),
        QStringLiteral("org.a11y.atspi.DeviceEventController"), QStringLiteral("NotifyListenersSync"));
    message << QVariant::fromValue(deviceEvent(&key));
    auto *call = new QDBusPendingCallWatcher(accessibilityBus().asyncCall(message, int(wait.count())), context);
    QObject::connect(call, &QDBusPendingCallWatcher::finished, context,
                     [answer = std::move(answer)](QDBusPendingCallWatcher *call) {
                         call->deleteLater();
                         const QDBusPendingReply<bool> reply = *call;
                         answer(reply.isValid() && reply.value());
                     });
}
