#ifndef TOOLKIT_ACCESSIBILITY_H
#define TOOLKIT_ACCESSIBILITY_H

// Gives screen readers what Qt's generic interfaces leave out for the
// toolkit's own widgets: a form is a frame named by its title, a panel's
// caption is its text (so a screen reader's review of the screen reads the
// value a memory cell shows, not only its name), and a notification is
// named by what it says. Safe to call more than once.
void EnsureAccessibleRoles();

// Does work while, on a thread of its own, the process connects to the
// session bus that the accessibility bridge goes through (where the platform
// has one). The bridge is made by the first widget that asks whether a screen
// reader listens, and without a bus its connection waits for one to be
// started; this way the wait is spent on the work. Returns when both are done.
void WhileAccessibilityBusConnects(void (*work)());

#endif
