#include "pagedom.h"

#include <QAccessible>
#include <QAccessibleInterface>
#include <QObject>

using emscripten::val;

namespace PageDom {

namespace {

// The id Qt's page gives the element that mirrors an object: its accessible
// identifier, or else the object names from the window down (the class name
// of an object without one).
std::string MirrorId(QObject *object)
{
    QAccessibleInterface *mirrored = QAccessible::queryAccessibleInterface(object);
    QString id = mirrored ? mirrored->text(QAccessible::Identifier) : QString();
    if (!id.isEmpty())
        return Utf8(id);
    for (QAccessibleInterface *node = mirrored; node; node = node->parent()) {
        if (!id.isEmpty())
            id.prepend(QLatin1Char('.'));
        if (QObject *o = node->object())
            id.prepend(o->objectName().isEmpty() ? QString::fromUtf8(o->metaObject()->className())
                                                 : o->objectName());
    }
    return Utf8(id);
}

} // namespace

val Document()
{
    return val::global("document");
}

std::string Utf8(const QString &text)
{
    return text.toStdString();
}

bool IsNothing(const val &value)
{
    return value.isNull() || value.isUndefined();
}

// Qt makes its shadow trees as the page starts and keeps them, and the
// page's mirror is looked up in them at every step: the document is
// searched for them until they are there.
QList<val> ShadowTrees()
{
    static QList<val> trees;
    if (!trees.isEmpty())
        return trees;
    const val hosts = Document().call<val>("querySelectorAll", std::string("*"));
    const int count = hosts["length"].as<int>();
    for (int k = 0; k < count; ++k) {
        const val tree = hosts[k]["shadowRoot"];
        if (!IsNothing(tree))
            trees.append(tree);
    }
    return trees;
}

val FocusedElement()
{
    val focused = Document()["activeElement"];
    while (!IsNothing(focused) && !IsNothing(focused["shadowRoot"])) {
        const val inner = focused["shadowRoot"]["activeElement"];
        if (IsNothing(inner))
            break;
        focused = inner;
    }
    return focused;
}

val MirrorOf(QObject *object)
{
    if (!object)
        return val::null();
    const std::string id = MirrorId(object);
    for (const val &tree : ShadowTrees()) {
        const val element = tree.call<val>("getElementById", id);
        if (!IsNothing(element))
            return element;
    }
    return val::null();
}

} // namespace PageDom
