#ifndef TOOLKIT_ACCESSIBILITY_H
#define TOOLKIT_ACCESSIBILITY_H

// Gives screen readers what Qt's generic interfaces leave out for the
// toolkit's own widgets: a form is a frame named by its title, a panel's
// caption is its text (so a screen reader's review of the screen reads the
// value a memory cell shows, not only its name), and a notification is
// named by what it says. Safe to call more than once.
void EnsureAccessibleRoles();

#endif
