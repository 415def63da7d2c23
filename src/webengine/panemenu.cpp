#include "panemenu.h"

#include <QMenu>
#include <QWebEnginePage>
#include <QWebEngineView>

namespace {

// Kept rather than left out: an entry a later engine adds stays out until someone has looked
// at what it does.
constexpr QWebEnginePage::WebAction kInPlace[] = {
    QWebEnginePage::Back,
    QWebEnginePage::Forward,
    QWebEnginePage::Reload,
    QWebEnginePage::Undo,
    QWebEnginePage::Redo,
    QWebEnginePage::Cut,
    QWebEnginePage::Copy,
    QWebEnginePage::Paste,
    QWebEnginePage::PasteAndMatchStyle,
    QWebEnginePage::SelectAll,
    QWebEnginePage::CopyLinkToClipboard,
    QWebEnginePage::CopyImageToClipboard,
    QWebEnginePage::CopyImageUrlToClipboard,
    QWebEnginePage::CopyMediaUrlToClipboard,
    QWebEnginePage::ToggleMediaControls,
    QWebEnginePage::ToggleMediaLoop,
};

void keepOnlyInPlace(QMenu* menu, QWebEnginePage* page)
{
    QList<QAction*> kept;
    for (const QWebEnginePage::WebAction action : kInPlace)
        kept.append(page->action(action));
    for (QAction* item : menu->actions()) {
        if (!item->isSeparator() && !kept.contains(item))
            menu->removeAction(item);
    }
    // What was between two separators may be gone: no separator at either end or twice.
    bool afterItem = false;
    for (QAction* item : menu->actions()) {
        if (item->isSeparator() && !afterItem)
            menu->removeAction(item);
        afterItem = !item->isSeparator();
    }
    if (!menu->isEmpty() && menu->actions().constLast()->isSeparator())
        menu->removeAction(menu->actions().constLast());
}

} // namespace

void usePaneContextMenu(QWebEngineView* view)
{
    view->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(view, &QWidget::customContextMenuRequested, view, [view](const QPoint& at) {
        QMenu* menu = view->createStandardContextMenu();
        menu->setAttribute(Qt::WA_DeleteOnClose);
        keepOnlyInPlace(menu, view->page());
        if (menu->isEmpty()) {
            delete menu;
            return;
        }
        menu->popup(view->mapToGlobal(at));
    });
}
