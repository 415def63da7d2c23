#include "newspage.h"

#include "platform/detach.h"

#include <QAuthenticator>
#include <QCoreApplication>
#include <QDialog>
#include <QEvent>
#include <QLoggingCategory>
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
#include <QWebEngineView>

// What the news page writes to its console is the page's business, not the launcher's
// user's: off unless a developer asks for it (QT_LOGGING_RULES="kelvora.news.console=true").
// A page that logs in a loop would otherwise fill the error output, and, were that a pipe no
// one reads, hold the launcher in the write.
Q_LOGGING_CATEGORY(lcNewsConsole, "kelvora.news.console", QtFatalMsg)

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

// Answers, unseen, every dialog the view makes for its page, as a user who cancelled it at
// once. The view makes them as its own children and opens them modal over the launcher. The
// page answers the rest itself, which leaves the colour chooser of <input type=color>; one a
// later engine adds gets the same answer. A page that asks again on every cancel must not
// hold the launcher either.
class DialogRefusal final : public QObject {
public:
    explicit DialogRefusal(QWebEngineView* view) : QObject(view), m_view(view)
    {
        view->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_view) {
            // Still being made at this point: what it is shows only once it is shown.
            if (event->type() == QEvent::ChildAdded) {
                QObject* child = static_cast<QChildEvent*>(event)->child();
                if (child->isWidgetType())
                    child->installEventFilter(this);
            }
            return false;
        }
        auto* dialog = qobject_cast<QDialog*>(watched);
        if (!dialog || !dialog->isWindow())
            return false;
        if (event->type() == QEvent::Polish) {
            // Polished as it is first shown, already made modal but not yet put on the screen
            // nor among the windows that block others: neither happens now. At the Show event
            // it would be too late for both.
            dialog->setAttribute(Qt::WA_DontShowOnScreen);
            dialog->setWindowModality(Qt::NonModal);
        } else if (event->type() == QEvent::Show) {
            // On the next turn: whoever opened it is still in the middle of doing so.
            QMetaObject::invokeMethod(dialog, &QDialog::reject, Qt::QueuedConnection);
        }
        return false;
    }

private:
    QWebEngineView* m_view;
};

} // namespace

NewsPage::NewsPage(QWebEngineProfile* profile, QWebEngineView* view) : QWebEnginePage(profile, view)
{
    new DialogRefusal(view);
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
    // No one to ask for a name and a password. An empty authenticator cancels: one request,
    // and the server's own page about it shows. Left unanswered, the engine would send empty
    // credentials and try again until it gave up.
    connect(this, &QWebEnginePage::authenticationRequired, this,
            [](const QUrl&, QAuthenticator* authenticator) { *authenticator = QAuthenticator(); });
    connect(this, &QWebEnginePage::proxyAuthenticationRequired, this,
            [](const QUrl&, QAuthenticator* authenticator, const QString&) {
                *authenticator = QAuthenticator();
            });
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

// As a user who cancelled the chooser: the page gets no file, and no box is shown.
QStringList NewsPage::chooseFiles(FileSelectionMode, const QStringList&, const QStringList&)
{
    return {};
}

void NewsPage::javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString& message,
                                        int lineNumber, const QString& sourceID)
{
    // Asked first, and nothing made before: with the category off, as it is unless a developer
    // turns it on, a flood of messages costs a test each.
    const QtMsgType type = level == InfoMessageLevel      ? QtInfoMsg
                           : level == WarningMessageLevel ? QtWarningMsg
                                                          : QtCriticalMsg;
    if (!lcNewsConsole().isEnabled(type))
        return;
    const QByteArray file = sourceID.toUtf8();
    QMessageLogger logger(file.constData(), lineNumber, nullptr, lcNewsConsole().categoryName());
    switch (type) {
    case QtInfoMsg:
        logger.info("%s", qUtf8Printable(message));
        break;
    case QtWarningMsg:
        logger.warning("%s", qUtf8Printable(message));
        break;
    default:
        logger.critical("%s", qUtf8Printable(message));
        break;
    }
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
