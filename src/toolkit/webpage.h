#ifndef TOOLKIT_WEBPAGE_H
#define TOOLKIT_WEBPAGE_H

class QWidget;

// The window as a web page. A browser gives the page none of the desktop's
// fonts, so the window's faces come with the program and are installed before
// the window is made. The browser's tab is the window's frame: the window
// fills the page's container, which the page sizes to the window, and the
// tab carries its title. What the window announces to screen readers is put
// in a live region, which a browser's screen reader reads as it changes, and
// the texts of its memos are mirrored where the page's accessibility tree
// shows them.
void PreparePage();
void ShowInPage(QWidget *window);

#endif
