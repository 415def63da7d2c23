#pragma once

#include <QWebEnginePage>

class QWebEngineProfile;
class QWebEngineView;

// The news pane's page. The pane shows one remote page in a small corner of the launcher; the
// page may follow its own links and scroll, and nothing more: it cannot leave the web, open
// windows inside the launcher, take the pane fullscreen, or reach the user's devices or files.
// A link meant for a new window goes to the desktop's browser instead. It asks the user
// nothing: a box of the page's would stand over the whole launcher. What it writes to its
// console stays its own.
class NewsPage : public QWebEnginePage {
    Q_OBJECT
public:
    // The page of view, and its child. The view is the one that would show the page's choosers.
    NewsPage(QWebEngineProfile* profile, QWebEngineView* view);

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;
    QWebEnginePage* createWindow(WebWindowType type) override;
    void javaScriptAlert(const QUrl& securityOrigin, const QString& msg) override;
    bool javaScriptConfirm(const QUrl& securityOrigin, const QString& msg) override;
    bool javaScriptPrompt(const QUrl& securityOrigin, const QString& msg,
                          const QString& defaultValue, QString* result) override;
    QStringList chooseFiles(FileSelectionMode mode, const QStringList& oldFiles,
                            const QStringList& acceptedMimeTypes) override;
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString& message,
                                  int lineNumber, const QString& sourceID) override;
};

// What every page of the pane's profile may do: no clipboard, no local files, no fullscreen, no
// downloads. Call once, on the profile the NewsPage is made with, before the page loads anything.
void configureNewsProfile(QWebEngineProfile* profile);
