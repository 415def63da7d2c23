#pragma once

#include <QWebEnginePage>

class QWebEngineProfile;

// The news pane's page. The pane shows one remote page in a small corner of the launcher; the
// page may follow its own links and scroll, and nothing more: it cannot leave the web, open
// windows inside the launcher, take the pane fullscreen, or reach the user's devices or files.
// A link meant for a new window goes to the desktop's browser instead.
class NewsPage : public QWebEnginePage {
    Q_OBJECT
public:
    NewsPage(QWebEngineProfile* profile, QObject* parent);

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;
    QWebEnginePage* createWindow(WebWindowType type) override;
};

// What every page of the pane's profile may do: no scripted pop-ups, no clipboard, no local
// files, no fullscreen, no downloads. Call once, on the profile the NewsPage is made with,
// before the page loads anything.
void configureNewsProfile(QWebEngineProfile* profile);
