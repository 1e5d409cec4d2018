#ifndef TOOLKIT_PAGEDOM_H
#define TOOLKIT_PAGEDOM_H

#include <QList>
#include <QString>

#include <emscripten/val.h>

#include <string>

class QObject;

// The page's document as the window's web parts reach it. Qt builds the
// window inside a shadow tree of the page's container and mirrors the
// window's accessibility tree there as elements, each with an id of Qt's
// making; these find them.
namespace PageDom {

emscripten::val Document();
std::string Utf8(const QString &text);
bool IsNothing(const emscripten::val &value);
// The shadow trees of the page, found once Qt has made them.
QList<emscripten::val> ShadowTrees();
// The element that has the page's focus, inside the shadow trees too.
emscripten::val FocusedElement();
// The element Qt's page mirrors an object in, or null before the mirror is
// built.
emscripten::val MirrorOf(QObject *object);

} // namespace PageDom

#endif
