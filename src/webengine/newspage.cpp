#include "newspage.h"

#include "platform/detach.h"

#include <QCoreApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>
#include <QWebEngineDownloadRequest>
#include <QWebEngineFileSystemAccessRequest>
#include <QWebEngineFullScreenRequest>
#include <QWebEngineNewWindowRequest>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>

namespace {

// How long a window the page opened may wait for its address. window.open() with none, or
// with one the engine refuses before asking us, never navigates.
constexpr int kAddressWaitMs = 5000;

bool isWeb(const QUrl& url)
{
    return url.scheme() == u"http" || url.scheme() == u"https";
}

// New windows went to a browser window with the old embedded control; the desktop's own
// browser is the nearest thing, and keeps whatever the page opens out of the launcher.
void openInDesktopBrowser(const QUrl& url)
{
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (opener.isEmpty()) {
        qWarning("No xdg-open to show %s with", qPrintable(url.toDisplayString()));
        return;
    }
    QProcess process;
    process.setProgram(opener);
    // One argument and no shell: nothing in the address can become an option or a command.
    process.setArguments({url.toString(QUrl::FullyEncoded)});
    if (!platform::startDetached(process))
        qWarning("Could not start %s: %s", qPrintable(opener), qPrintable(process.errorString()));
}

// Stands in for the window the page asked for. The engine sends it the new window's address
// as its first navigation: that goes to the desktop's browser, the load is refused, and the
// stand-in is gone before anything is drawn.
class HandOffPage final : public QWebEnginePage {
public:
    explicit HandOffPage(QWebEnginePage* opener) : QWebEnginePage(opener->profile(), opener)
    {
        QTimer::singleShot(kAddressWaitMs, this, &QObject::deleteLater);
    }

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType, bool isMainFrame) override
    {
        if (isMainFrame && !m_handedOff) {
            m_handedOff = true;
            if (isWeb(url))
                openInDesktopBrowser(url);
            // Later: the engine is still in the middle of asking.
            deleteLater();
        }
        return false;
    }

private:
    bool m_handedOff = false;
};

} // namespace

NewsPage::NewsPage(QWebEngineProfile* profile, QObject* parent) : QWebEnginePage(profile, parent)
{
    // The pane has no one to ask: every device, the location, notifications and the mouse
    // are refused as if the user had said no.
    connect(this, &QWebEnginePage::featurePermissionRequested, this,
            [this](const QUrl& origin, Feature feature) {
                setFeaturePermission(origin, feature, PermissionDeniedByUser);
            });
    // A pane this small has no business covering the screen. The profile's settings already
    // keep the engine from asking; this is the answer should it ever ask.
    connect(this, &QWebEnginePage::fullScreenRequested, this,
            [](QWebEngineFullScreenRequest request) { request.reject(); });
    // Local files are not the news page's to read or write, even ones the user would pick.
    connect(this, &QWebEnginePage::fileSystemAccessRequested, this,
            [](QWebEngineFileSystemAccessRequest request) { request.reject(); });
    // Only a window the user asked for, by a click or a key, goes to the desktop's browser.
    // The rest stay unanswered, and the engine drops them.
    connect(this, &QWebEnginePage::newWindowRequested, this,
            [this](QWebEngineNewWindowRequest& request) {
                if (request.isUserInitiated())
                    request.openIn(new HandOffPage(this));
            });
}

bool NewsPage::acceptNavigationRequest(const QUrl& url, NavigationType, bool isMainFrame)
{
    if (isWeb(url))
        return true;
    // Empty documents: a frame before its first load, a frame written by its parent.
    if (url.scheme() == u"about")
        return url.path() == u"blank" || url.path() == u"srcdoc";
    // Content the page made itself is fine inside it, but never as the whole pane, where it
    // could pose as any site.
    if (url.scheme() == u"data" || url.scheme() == u"blob")
        return !isMainFrame;
    // file:, and anything a desktop program would handle: not from a web page. (javascript:
    // addresses never come here: the engine runs them in the page, as the page's own script.
    // Nor do the engine's error pages, which stay as they are.)
    return false;
}

QWebEnginePage* NewsPage::createWindow(WebWindowType)
{
    // The engine asks here first, without saying whether the user asked for the window; on no
    // answer it asks again through newWindowRequested, which says.
    return nullptr;
}

// The engine's own boxes for these are modal to the whole program: the launcher's buttons and
// close box would wait on a page, and a page that asks in a loop would never let go. So the
// page gets the answers of a user who closed each box at once.
void NewsPage::javaScriptAlert(const QUrl&, const QString&) {}

bool NewsPage::javaScriptConfirm(const QUrl&, const QString& msg)
{
    // The engine asks through here too before leaving a page that wants to be asked, in these
    // words, translated as the engine translates them. Leaving is the user's doing: it goes
    // ahead.
    static const char leave[] =
        "Are you sure you want to leave this page? Changes that you made may not be saved.";
    return msg == QCoreApplication::translate("QWebEnginePage", leave);
}

bool NewsPage::javaScriptPrompt(const QUrl&, const QString&, const QString&, QString*)
{
    return false;
}

void configureNewsProfile(QWebEngineProfile* profile)
{
    QWebEngineSettings* settings = profile->settings();
    // On, the engine's default: every window the page asks for reaches the page's own check,
    // which lets through only those the user asked for. Off, the engine refuses pop-ups without
    // a gesture itself, and keeps some memory for each refusal for as long as the process runs:
    // a page asking in a loop grows the launcher without end.
    settings->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, true);
    // With it on, the engine makes the window before the page's check can refuse it: the page
    // is told it got one, and a page asking in a loop has the engine make and drop a window each
    // time. window.open() itself answers no without the user's gesture, as the engine did, and
    // at no cost. What gets past it (a link clicked by a script, a frame without it) still meets
    // the page's check.
    QWebEngineScript popups;
    popups.setName(QStringLiteral("kelvora-popups"));
    popups.setInjectionPoint(QWebEngineScript::DocumentCreation);
    popups.setWorldId(QWebEngineScript::MainWorld);
    popups.setRunsOnSubFrames(true);
    popups.setSourceCode(QStringLiteral(
        "(()=>{const engineOpen=window.open;"
        "window.open=function(){"
        "return navigator.userActivation.isActive?engineOpen.apply(this,arguments):null}})()"));
    profile->scripts()->insert(popups);
    // What the user copied is theirs, not the news page's, and the page has no reason to write it.
    settings->setAttribute(QWebEngineSettings::JavascriptCanAccessClipboard, false);
    settings->setAttribute(QWebEngineSettings::JavascriptCanPaste, false);
    // The engine's defaults let local documents read other local files; the pane has none of
    // its own, and a remote page must not get a way to them.
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    // Off by default; said here so that no one turns them on for this profile by accident.
    settings->setAttribute(QWebEngineSettings::FullScreenSupportEnabled, false);
    settings->setAttribute(QWebEngineSettings::ScreenCaptureEnabled, false);

    // Nothing the news page offers belongs on the user's disk. A refused download writes no
    // file, not even a partial one.
    QObject::connect(profile, &QWebEngineProfile::downloadRequested, profile,
                     [](QWebEngineDownloadRequest* download) { download->cancel(); });
}
