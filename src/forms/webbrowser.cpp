#include "webbrowser.h"

#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>

namespace forms {

WebBrowser::WebBrowser(QWidget* parent)
    : QWidget(parent), m_profile(new QWebEngineProfile(this)), m_view(new QWebEngineView(this))
{
    m_view->setPage(new QWebEnginePage(m_profile, m_view));
    // The pane takes the focus from a click, never from the Tab key.
    setFocusPolicy(Qt::ClickFocus);
    m_view->setFocusPolicy(Qt::ClickFocus);
    m_view->setContextMenuPolicy(Qt::NoContextMenu);
}

// The page must go before its profile, or the engine complains and may crash at exit.
WebBrowser::~WebBrowser()
{
    delete m_view;
    m_view = nullptr;
    delete m_profile;
}

void WebBrowser::Navigate(const QString& address)
{
    m_view->load(QUrl(address));
}

void WebBrowser::resizeEvent(QResizeEvent*)
{
    m_view->setGeometry(rect());
}

} // namespace forms
