// The web engine plugin: the one place that uses QtWebEngine. The web browser control loads it
// once its window has been painted (see forms/webengine.h).
#include "forms/webengine.h"
#include "newspage.h"
#include "panemenu.h"

#include <QLoggingCategory>
#include <QPointer>
#include <QQuickWindow>
#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>

#include <memory>

namespace {

class View final : public forms::WebEngineView {
public:
    explicit View(QWidget* parent) : m_profile(std::make_unique<QWebEngineProfile>()), m_view(new QWebEngineView(parent))
    {
        configureNewsProfile(m_profile.get());
        m_view->setPage(new NewsPage(m_profile.get(), m_view));
        m_view->setFocusPolicy(Qt::ClickFocus);
        usePaneContextMenu(m_view);
    }

    // The view takes its page along; the profile, a member, goes after them.
    ~View() override { delete m_view; }

    QWidget* widget() const override { return m_view; }
    QWebEngineView* view() const override { return m_view; }
    void navigate(const QUrl& address) override { m_view->load(address); }

private:
    std::unique_ptr<QWebEngineProfile> m_profile; // off the record: no storage name
    QPointer<QWebEngineView> m_view;
};

} // namespace

extern "C" Q_DECL_EXPORT forms::WebEngineView* kelvora_make_web_engine_view(QWidget* parent)
{
    // Drawn through GL, a view needs its top-level window to be a GL window, and Qt remakes a
    // window that is already on the screen to become one: a new native window, a flicker.
    // Drawn in software, the view paints into the window like any widget, with no GPU needed
    // for a pane this small.
    static const bool prepared = [] {
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
        // The engine reports how it was set up (some twenty lines) as its first profile is made,
        // at every start: a developer's business, not the user's. QT_LOGGING_RULES, which
        // overrides these rules, turns it back on. Before any profile, or it is too late.
        QLoggingCategory::setFilterRules(QStringLiteral("qt.webenginecontext.info=false"));
        return true;
    }();
    Q_UNUSED(prepared);
    return new View(parent);
}
