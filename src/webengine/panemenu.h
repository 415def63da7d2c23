#pragma once

class QWebEngineView;

// The news pane's context menu: the engine's own, for what a browser control does in place
// (history, reload, the clipboard, editing a field), without what the pane's limits refuse:
// nothing in it opens a window, saves a file, or shows the page's source or insides.
void usePaneContextMenu(QWebEngineView* view);
