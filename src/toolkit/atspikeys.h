#ifndef TOOLKIT_ATSPIKEYS_H
#define TOOLKIT_ATSPIKEYS_H

#include "keyqueue.h"

#include <chrono>

// The AT-SPI registry's side of the key queue: whether a screen reader
// listens over the accessibility bus that Qt's bridge uses, and the offer of
// one key to the screen readers' keystroke listeners (the registry's
// NotifyListenersSync), answered within the wait or taken as not kept.
bool ScreenReaderListens();
void OfferToRegistry(const QKeyEvent &key, KeyQueue::Answer answer, std::chrono::milliseconds wait,
                     QObject *context);

#endif
