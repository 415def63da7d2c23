// The news pane's limits, each tried by a real page: where it may go, what it may open,
// download, ask for and read, that it never asks the user anything, and that what it writes to
// its console stays out of the program's error output.
#include "erroroutput.h"
#include "support/httpserver.h"
#include "support/stubopen.h"
#include "support/xsession.h"
#include "webengine/newspage.h"

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <QWebEngineDownloadRequest>
#include <QWebEngineProfile>
#include <QWebEngineView>
#include <QtTest>

#include <memory>
#include <optional>

namespace {

constexpr int kEngineMs = 20000; // the first page of a run also starts the engine
constexpr int kSettleMs = 1000;  // room for what must not happen

const QString kClub = QStringLiteral("http://www.vantrel.example");
const QColor kTargetColour(0x22, 0xaa, 0x66); // #2a6, what the pages' click targets are painted

// report() tells the server what the page saw, so that the test learns it the way any leak
// would go: over the network.
const QByteArray kReport =
    "function report(r){fetch('/report?'+encodeURIComponent(r),{cache:'no-store'})}";

// One big target: a click anywhere in the pane runs onClick, a user's gesture like any other.
QByteArray clickPage(const QByteArray& onClick, const QByteArray& onLoad = {})
{
    return "<!doctype html><html><body style='margin:0'>"
           "<div id=hit style='position:fixed;inset:0;background:#2a6'></div><script>" +
           kReport + "\nhit.onclick=()=>{" + onClick + "};\n" + onLoad + "</script></body></html>";
}

// The same with an element of the page's own making: target has id=hit, and fills the pane
// in the click targets' colour.
QByteArray targetPage(const QByteArray& target, const QByteArray& script)
{
    return "<!doctype html><html><body style='margin:0'>" + target + "<script>" + kReport + "\n" +
           script + "</script></body></html>";
}

// The same with a link that fills the pane.
QByteArray linkPage(const QByteArray& attributes)
{
    return "<!doctype html><html><body style='margin:0'><a id=a " + attributes +
           " style='position:fixed;inset:0;background:#2a6'>link</a></body></html>";
}

} // namespace

class PaneLimitsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void navigation_data();
    void navigation();
    void newWindows_data();
    void newWindows();
    void downloads_data();
    void downloads();
    void permissions_data();
    void permissions();
    void localFiles_data();
    void localFiles();
    void pageDialogs_data();
    void pageDialogs();
    void choosers_data();
    void choosers();
    void authentication_data();
    void authentication();
    void console_data();
    void console();

private:
    bool load(const QUrl& url);
    void clickPane();
    // The text of what the pane shows.
    QString paneText() const;
    // What the pages told the server, oldest first.
    QStringList reports() const;
    QStringList openedAddresses() const;
    // Files under our HOME whose name starts with that.
    QStringList filesNamed(const QString& prefix) const;

    TestHttpServer m_http;
    QTemporaryDir m_root;
    QString m_home;
    QString m_openLog;
    QString m_probe; // a local page that, should it ever run, tells the server
    std::unique_ptr<QWebEngineProfile> m_profile;
    std::unique_ptr<QWebEngineView> m_view;
    // Titles of the modal boxes that came up: each is closed at once, so that one cannot
    // hold the suite.
    QStringList m_boxes;
    QTimer m_boxCloser;
};

void PaneLimitsTest::initTestCase()
{
    QVERIFY(m_root.isValid());
    QVERIFY(m_http.start());
    m_home = m_root.filePath(QStringLiteral("home"));
    m_openLog = m_root.filePath(QStringLiteral("opened.log"));
    const QString bin = m_root.filePath(QStringLiteral("bin"));
    QVERIFY(writeStubXdgOpen(bin, m_openLog, StubMode::Ok));

    // All before the first web engine object: the engine reads its flags once, and where it
    // would put a download comes from HOME.
    QProcessEnvironment env = webTestEnvironment(QProcessEnvironment::systemEnvironment(), m_http.port());
    env.insert(QStringLiteral("HOME"), m_home);
    // A camera and a microphone to ask for: without any, the engine answers "not found"
    // before anyone is asked.
    env.insert(QStringLiteral("QTWEBENGINE_CHROMIUM_FLAGS"),
               env.value(QStringLiteral("QTWEBENGINE_CHROMIUM_FLAGS")) +
                   QStringLiteral(" --use-fake-device-for-media-stream"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_home + QStringLiteral("/.config"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), m_home + QStringLiteral("/.local/share"));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), m_home + QStringLiteral("/.cache"));
    env.insert(QStringLiteral("PATH"), bin + QLatin1Char(':') + env.value(QStringLiteral("PATH")));
    applyToCurrentProcess(env);
    QVERIFY(QDir().mkpath(m_home));
    // As the plugin draws it: in software, with no GPU in the way.
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);

    m_probe = m_root.filePath(QStringLiteral("probe.html"));
    QFile probe(m_probe);
    QVERIFY(probe.open(QIODevice::WriteOnly));
    probe.write("<!doctype html><script>new Image().src='" + kClub.toUtf8() +
                "/report?local page ran'</script>");
    probe.close();

    m_http.setPage(QStringLiteral("/report"), {}, "text/plain");
    m_http.setMode(QStringLiteral("/closed.htm"), TestHttpServer::Mode::Close);
    m_http.setPage(QStringLiteral("/elsewhere.htm"), "<html><body>elsewhere</body></html>");
    m_http.setPage(QStringLiteral("/notes.txt"), "some notes\n", "text/plain");

    m_boxCloser.setInterval(20);
    connect(&m_boxCloser, &QTimer::timeout, this, [this] {
        if (QWidget* box = QApplication::activeModalWidget()) {
            m_boxes.append(box->windowTitle());
            box->close();
        }
    });
}

void PaneLimitsTest::init()
{
    // Off the record, as the pane's: no storage name.
    m_profile = std::make_unique<QWebEngineProfile>();
    configureNewsProfile(m_profile.get());
    m_view = std::make_unique<QWebEngineView>();
    m_view->setPage(new NewsPage(m_profile.get(), m_view.get()));
    m_view->resize(400, 300);
    m_view->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_view.get()));
    m_http.clearRequests();
    QFile::remove(m_openLog);
    m_boxes.clear();
    m_boxCloser.start();
}

void PaneLimitsTest::cleanup()
{
    QLoggingCategory::setFilterRules({});
    m_boxCloser.stop();
    // The page before its profile.
    m_view.reset();
    m_profile.reset();
}

bool PaneLimitsTest::load(const QUrl& url)
{
    QSignalSpy loaded(m_view.get(), &QWebEngineView::loadFinished);
    m_view->load(url);
    if (!loaded.wait(kEngineMs) && loaded.isEmpty())
        return false;
    return loaded.first().first().toBool();
}

void PaneLimitsTest::clickPane()
{
    QWidget* target = m_view->focusProxy();
    QVERIFY(target);
    const QPoint centre = target->rect().center();
    // A click before the page is on the screen goes nowhere.
    QTRY_COMPARE_WITH_TIMEOUT(target->grab().toImage().pixelColor(centre), kTargetColour, kEngineMs);
    QTest::mouseClick(target, Qt::LeftButton, {}, centre);
}

QString PaneLimitsTest::paneText() const
{
    // Shared: an answer that comes after we stopped waiting has somewhere to go.
    auto text = std::make_shared<std::optional<QString>>();
    m_view->page()->toPlainText([text](const QString& shown) { *text = shown; });
    if (!QTest::qWaitFor([&] { return text->has_value(); }, kEngineMs))
        return QStringLiteral("(no answer)");
    return **text;
}

QStringList PaneLimitsTest::reports() const
{
    QStringList found;
    const QStringList requests = m_http.requests();
    for (const QString& target : requests) {
        if (target.startsWith(QLatin1String("/report?")))
            found.append(QUrl::fromPercentEncoding(target.mid(8).toUtf8()));
    }
    return found;
}

QStringList PaneLimitsTest::openedAddresses() const
{
    QStringList addresses;
    const QStringList lines = readLog(m_openLog);
    for (const QString& line : lines)
        addresses.append(line.section(QLatin1Char('|'), 1));
    return addresses;
}

QStringList PaneLimitsTest::filesNamed(const QString& prefix) const
{
    QStringList found;
    QDirIterator it(m_home, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        if (it.fileName().startsWith(prefix))
            found.append(it.filePath());
    }
    return found;
}

void PaneLimitsTest::navigation_data()
{
    QTest::addColumn<QString>("address"); // %1: the local probe page
    QTest::addColumn<bool>("click");      // a link clicked on the page, or a load from our side
    QTest::addColumn<bool>("followed");
    QTest::addColumn<QString>("shown");   // a pattern for the text then in the pane

    const QString elsewhere = kClub + QStringLiteral("/elsewhere.htm");
    const QString start = QStringLiteral("^link$");
    QTest::newRow("link to the site") << elsewhere << true << true << QStringLiteral("^elsewhere$");
    QTest::newRow("load of the site") << elsewhere << false << true << QStringLiteral("^elsewhere$");
    QTest::newRow("blank page") << QStringLiteral("about:blank") << false << true << QStringLiteral("^$");
    // The engine's own page about a site that failed.
    QTest::newRow("site that fails") << kClub + QStringLiteral("/closed.htm") << false << true
                                     << QStringLiteral("ERR_EMPTY_RESPONSE");
    QTest::newRow("local page") << QStringLiteral("file://%1") << false << false << start;
    QTest::newRow("data address")
        << QStringLiteral("data:text/html,<img src='%1/report?data page ran'>").arg(kClub) << false << false << start;
}

void PaneLimitsTest::navigation()
{
    QFETCH(QString, address);
    QFETCH(bool, click);
    QFETCH(bool, followed);
    QFETCH(QString, shown);
    const QUrl url(address.contains(QLatin1String("%1")) ? address.arg(m_probe) : address);
    const QRegularExpression pattern(shown);

    m_http.setPage(QStringLiteral("/start.htm"), linkPage("href='" + url.toEncoded() + "'"));
    const QUrl start(kClub + QStringLiteral("/start.htm"));
    QVERIFY(load(start));
    if (click)
        clickPane();
    else
        m_view->load(url);
    if (followed)
        QTRY_VERIFY_WITH_TIMEOUT(m_view->url() == url && pattern.match(paneText()).hasMatch(), kEngineMs);
    else
        QTest::qWait(kSettleMs);
    QCOMPARE(m_view->url(), followed ? url : start);
    const QString text = paneText();
    QVERIFY2(pattern.match(text).hasMatch(), qPrintable(text));
    // Neither the local page nor the data one ran.
    QCOMPARE(reports(), QStringList());
}

void PaneLimitsTest::newWindows_data()
{
    QTest::addColumn<QByteArray>("page");
    QTest::addColumn<bool>("click");
    QTest::addColumn<QString>("opened"); // what reaches the desktop's browser, if anything
    QTest::addColumn<QStringList>("reported");

    const QString elsewhere = kClub + QStringLiteral("/elsewhere.htm?a=1&b=two%20words");
    const QByteArray open = "report(window.open(\"" + elsewhere.toUtf8() + "\")?'opened':'refused')";
    QTest::newRow("link to a new window")
        << linkPage("target=_blank href=\"" + elsewhere.toUtf8() + "\"") << true << elsewhere << QStringList();
    QTest::newRow("window opened by a click") << clickPage(open) << true << elsewhere << QStringList{"opened"};
    QTest::newRow("window opened by a timer")
        << clickPage({}, "setTimeout(()=>{" + open + "},200)") << false << QString() << QStringList{"refused"};
    // A link clicked by the page's script is no gesture either, and window.open() is not asked.
    const QByteArray link = "const a=document.createElement('a');a.target='_blank';a.href='" +
                            elsewhere.toUtf8() + "';document.body.append(a);";
    QTest::newRow("link clicked by a timer")
        << clickPage({}, link + "setTimeout(()=>{a.click();report('clicked')},200)") << false
        << QString() << QStringList{"clicked"};
    // Its stand-in waits for an address that never comes, then goes all the same.
    QTest::newRow("window without an address")
        << clickPage("report(window.open()?'opened':'refused')") << true << QString()
        << QStringList{"opened"};
    QTest::newRow("mail address in a new window")
        << clickPage("report(window.open('mailto:a@b.example')?'opened':'refused')") << true << QString()
        << QStringList{"opened"};
}

void PaneLimitsTest::newWindows()
{
    QFETCH(QByteArray, page);
    QFETCH(bool, click);
    QFETCH(QString, opened);
    QFETCH(QStringList, reported);

    m_http.setPage(QStringLiteral("/start.htm"), page);
    const QUrl start(kClub + QStringLiteral("/start.htm"));
    QVERIFY(load(start));
    if (click)
        clickPane();
    if (!reported.isEmpty())
        QTRY_VERIFY_WITH_TIMEOUT(!reports().isEmpty(), kEngineMs);
    if (opened.isEmpty())
        QTest::qWait(kSettleMs);
    else
        QTRY_VERIFY_WITH_TIMEOUT(!openedAddresses().isEmpty(), kEngineMs);
    // What must not happen: a second start, which would come by now.
    QTest::qWait(300);
    QCOMPARE(openedAddresses(), opened.isEmpty() ? QStringList() : QStringList{QUrl(opened).toEncoded()});
    QCOMPARE(reports(), reported);
    // The pane stays where it was, and the stand-ins for the windows are gone.
    QCOMPARE(m_view->url(), start);
    QTRY_COMPARE_WITH_TIMEOUT(m_view->page()->findChildren<QWebEnginePage*>().size(), 0, kEngineMs);
}

void PaneLimitsTest::downloads_data()
{
    QTest::addColumn<QByteArray>("contentType");
    QTest::addColumn<QByteArray>("attributes");

    // The server writes the type line as given: a second header rides along.
    QTest::newRow("attachment") << QByteArray("text/plain\r\nContent-Disposition: attachment; filename=\"notes.txt\"")
                                << QByteArray();
    QTest::newRow("type no page shows") << QByteArray("application/octet-stream") << QByteArray();
    QTest::newRow("link with the download attribute") << QByteArray("text/plain") << QByteArray("download");
}

void PaneLimitsTest::downloads()
{
    QFETCH(QByteArray, contentType);
    QFETCH(QByteArray, attributes);

    m_http.setPage(QStringLiteral("/notes.txt"), "some notes\n", contentType);
    m_http.setPage(QStringLiteral("/start.htm"), linkPage("href='/notes.txt' " + attributes));
    const QUrl start(kClub + QStringLiteral("/start.htm"));
    QVERIFY(load(start));

    // Connected after the profile's own handler: what it left the request as.
    QList<QWebEngineDownloadRequest::DownloadState> states;
    QStringList targets;
    connect(m_profile.get(), &QWebEngineProfile::downloadRequested, this,
            [&](QWebEngineDownloadRequest* download) {
                states.append(download->state());
                targets.append(QDir(download->downloadDirectory()).filePath(download->downloadFileName()));
            });
    clickPane();
    QTRY_COMPARE_WITH_TIMEOUT(states.size(), 1, kEngineMs);
    QTest::qWait(kSettleMs); // time enough to write the file
    QVERIFY2(!QFileInfo::exists(targets.first()), qPrintable(targets.first()));
    QCOMPARE(filesNamed(QStringLiteral("notes")), QStringList());
    QCOMPARE(states.first(), QWebEngineDownloadRequest::DownloadCancelled);
    QCOMPARE(m_view->url(), start);
}

void PaneLimitsTest::permissions_data()
{
    QTest::addColumn<QByteArray>("onClick");
    QTest::addColumn<int>("feature"); // what the page asks us for; -1: the engine refuses alone
    QTest::addColumn<QString>("reported");

    const auto media = [](const QByteArray& call) {
        return "navigator.mediaDevices." + call + ".then(()=>report('granted'),e=>report(e.name))";
    };
    // Error 1 is the position error for a refused permission.
    QTest::newRow("location")
        << QByteArray("navigator.geolocation.getCurrentPosition(()=>report('granted'),e=>report('error '+e.code))")
        << int(QWebEnginePage::Geolocation) << QStringLiteral("error 1");
    QTest::newRow("notifications") << QByteArray("Notification.requestPermission().then(report)")
                                   << int(QWebEnginePage::Notifications) << QStringLiteral("denied");
    QTest::newRow("camera") << media("getUserMedia({video:true})")
                            << int(QWebEnginePage::MediaVideoCapture) << QStringLiteral("NotAllowedError");
    QTest::newRow("microphone") << media("getUserMedia({audio:true})")
                                << int(QWebEnginePage::MediaAudioCapture) << QStringLiteral("NotAllowedError");
    // Refused by the profile's settings before anyone is asked.
    QTest::newRow("desktop") << media("getDisplayMedia({video:true})") << -1 << QStringLiteral("NotAllowedError");
    QTest::newRow("mouse lock")
        << QByteArray("document.onpointerlockchange=()=>report('granted');"
                      "document.onpointerlockerror=()=>report('denied');"
                      "Promise.resolve(hit.requestPointerLock()).catch(()=>{})")
        << int(QWebEnginePage::MouseLock) << QStringLiteral("denied");
    QTest::newRow("fullscreen") << QByteArray("hit.requestFullscreen().then(()=>report('granted'),e=>report(e.name))")
                                << -1 << QStringLiteral("TypeError");
    QTest::newRow("clipboard") << QByteArray("navigator.clipboard.readText().then(t=>report('read '+t),e=>report(e.name))")
                               << -1 << QStringLiteral("NotAllowedError");
}

void PaneLimitsTest::permissions()
{
    QFETCH(QByteArray, onClick);
    QFETCH(int, feature);
    QFETCH(QString, reported);

    // Something a page that could read the clipboard would report.
    QGuiApplication::clipboard()->setText(QStringLiteral("clipboard text"));
    // These interfaces exist only in secure contexts: the loopback address is one, the club's
    // plain http host is not.
    m_http.setPage(QStringLiteral("/start.htm"), clickPage(onClick));
    QVERIFY(load(m_http.url(QStringLiteral("/start.htm"))));
    QSignalSpy asked(m_view->page(), &QWebEnginePage::featurePermissionRequested);
    clickPane();
    QTRY_VERIFY_WITH_TIMEOUT(!reports().isEmpty(), kEngineMs);
    QCOMPARE(reports(), QStringList{reported});
    QCOMPARE(asked.size(), feature < 0 ? 0 : 1);
    if (feature >= 0)
        QCOMPARE(asked.first().at(1).value<QWebEnginePage::Feature>(), QWebEnginePage::Feature(feature));
}

void PaneLimitsTest::localFiles_data()
{
    QTest::addColumn<QByteArray>("onLoad");
    QTest::addColumn<QString>("reported");

    QTest::newRow("fetch")
        << QByteArray("fetch('file:///etc/hostname').then(r=>r.text()).then(()=>report('read'),()=>report('blocked'))")
        << QStringLiteral("blocked");
    QTest::newRow("request")
        << QByteArray("const x=new XMLHttpRequest();x.onload=()=>report('read');x.onerror=()=>report('blocked');"
                      "try{x.open('GET','file:///etc/hostname');x.send()}catch(e){report('blocked')}")
        << QStringLiteral("blocked");
    // Should the local page load in the frame, it reports itself long before the second is up.
    QTest::newRow("frame")
        << QByteArray("const f=document.createElement('iframe');f.src='file://%1';"
                      "document.body.append(f);setTimeout(()=>report('blocked'),1000)")
        << QStringLiteral("blocked");
    // The page does report what it can read.
    QTest::newRow("the site itself")
        << QByteArray("fetch('/notes.txt').then(r=>r.text()).then(()=>report('read'),()=>report('blocked'))")
        << QStringLiteral("read");
}

void PaneLimitsTest::localFiles()
{
    QFETCH(QByteArray, onLoad);
    QFETCH(QString, reported);

    m_http.setPage(QStringLiteral("/notes.txt"), "some notes\n", "text/plain");
    m_http.setPage(QStringLiteral("/start.htm"), clickPage({}, onLoad.replace("%1", m_probe.toUtf8())));
    QVERIFY(load(QUrl(kClub + QStringLiteral("/start.htm"))));
    QTRY_VERIFY_WITH_TIMEOUT(!reports().isEmpty(), kEngineMs);
    // What must not happen: a second word from the page, the local one's, which would be here by
    // now.
    QTest::qWait(300);
    QCOMPARE(reports(), QStringList{reported});
}

void PaneLimitsTest::pageDialogs_data()
{
    QTest::addColumn<QByteArray>("onClick");
    QTest::addColumn<QString>("reported");
    QTest::addColumn<QString>("shown"); // the address the pane ends at; empty: where it started

    const QString elsewhere = kClub + QStringLiteral("/elsewhere.htm");
    QTest::newRow("alert") << QByteArray("alert('news');report('went on')") << QStringLiteral("went on")
                           << QString();
    QTest::newRow("confirm") << QByteArray("report('confirmed '+confirm('sure?'))")
                             << QStringLiteral("confirmed false") << QString();
    QTest::newRow("prompt") << QByteArray("report('answered '+prompt('name?','someone'))")
                            << QStringLiteral("answered null") << QString();
    // Nothing a user could answer: the page runs on its own, and so does everything else.
    QTest::newRow("endless alerts")
        << QByteArray("for(let n=1;;n++){alert(n);if(n==200)report('200 alerts')}")
        << QStringLiteral("200 alerts") << QString();
    // The page that asks before it is left is left without a question.
    QTest::newRow("leaving the page")
        << QByteArray("onbeforeunload=e=>{e.preventDefault();e.returnValue='stay'};"
                      "report('leaving');location='" +
                      elsewhere.toUtf8() + "'")
        << QStringLiteral("leaving") << elsewhere;
}

void PaneLimitsTest::pageDialogs()
{
    QFETCH(QByteArray, onClick);
    QFETCH(QString, reported);
    QFETCH(QString, shown);

    m_http.setPage(QStringLiteral("/start.htm"), clickPage(onClick));
    const QUrl start(kClub + QStringLiteral("/start.htm"));
    QVERIFY(load(start));
    // From a click: the engine asks before leaving only a page the user has touched.
    clickPane();
    QTRY_VERIFY_WITH_TIMEOUT(!reports().isEmpty(), kEngineMs);
    const QUrl end = shown.isEmpty() ? start : QUrl(shown);
    QTRY_COMPARE_WITH_TIMEOUT(m_view->url(), end, kEngineMs);
    // The page reports, or leaves, only once a box would have been answered.
    QCOMPARE(m_boxes, QStringList());
    QCOMPARE(reports(), QStringList{reported});
    // The pane goes when its window closes, whatever its page is doing.
    m_view->close();
    m_view.reset();
    QVERIFY(!QApplication::activeModalWidget());
}

void PaneLimitsTest::choosers_data()
{
    QTest::addColumn<QByteArray>("page");

    const QByteArray fill =
        "position:fixed;inset:0;width:100%;height:100%;margin:0;border:0;padding:0;";
    QTest::newRow("file") << targetPage("<input id=hit type=file style='" + fill +
                                            "background:#2a6'>",
                                        "hit.onclick=()=>report('asked')");
    QTest::newRow("folder") << targetPage("<input id=hit type=file webkitdirectory style='" + fill +
                                              "background:#2a6'>",
                                          "hit.onclick=()=>report('asked')");
    // Its swatch, in the targets' colour, fills it.
    QTest::newRow("colour") << targetPage("<input id=hit type=color value='#22aa66' style='" +
                                              fill + "'>",
                                          "hit.onclick=()=>report('asked')");
    // A click on what looks like text: the page clicks its hidden input itself, while the
    // user's press still counts as a gesture.
    const QByteArray text = "<div id=hit style='" + fill +
                            "background:#2a6'>news</div>"
                            "<input id=chooser type=file style='display:none'>";
    QTest::newRow("hidden file input clicked on mousedown")
        << targetPage(text, "hit.onmousedown=()=>{chooser.click();report('asked')}");
    // The launcher gets its focus back when a chooser closes: the page takes that for a cancel
    // and asks again, and again.
    QTest::newRow("file chooser reopened on every cancel") << targetPage(
        text, "let asked=0;function ask(){chooser.click();report('asked '+ ++asked)}"
              "hit.onmousedown=ask;addEventListener('focus',()=>{if(asked&&asked<20)ask()})");
}

void PaneLimitsTest::choosers()
{
    QFETCH(QByteArray, page);

    m_http.setPage(QStringLiteral("/start.htm"), page);
    QVERIFY(load(QUrl(kClub + QStringLiteral("/start.htm"))));
    clickPane();
    QTRY_VERIFY_WITH_TIMEOUT(!reports().isEmpty(), kEngineMs);
    // What must not happen: a chooser, which the click would have brought up by now.
    QTest::qWait(kSettleMs);
    QCOMPARE(m_boxes, QStringList());
    QVERIFY(!QApplication::activeModalWidget());
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (const QWidget* window : windows)
        QVERIFY2(!qobject_cast<const QDialog*>(window) || !window->isVisible(),
                 qPrintable(window->windowTitle()));
}

void PaneLimitsTest::authentication_data()
{
    QTest::addColumn<QString>("address");  // what the pane loads
    QTest::addColumn<QString>("locked");   // what the server wants a password for
    QTest::addColumn<QString>("reported"); // what the page says of it; empty: the pane's text

    QTest::newRow("page") << QStringLiteral("/locked.htm") << QStringLiteral("/locked.htm")
                          << QString();
    QTest::newRow("picture on a page")
        << QStringLiteral("/start.htm") << QStringLiteral("/locked.png")
        << QStringLiteral("no picture");
}

void PaneLimitsTest::authentication()
{
    QFETCH(QString, address);
    QFETCH(QString, locked);
    QFETCH(QString, reported);

    m_http.setPage(locked, "<!doctype html><html><body>locked out</body></html>", "text/html",
                   "401 Unauthorized", {"WWW-Authenticate: Basic realm=\"club\""});
    m_http.setPage(
        QStringLiteral("/start.htm"),
        "<!doctype html><html><body><script>" + kReport + "</script><img src='" + locked.toUtf8() +
            "' onload=\"report('picture')\" onerror=\"report('no picture')\"></body></html>");
    QSignalSpy loaded(m_view.get(), &QWebEngineView::loadFinished);
    m_view->load(QUrl(kClub + address));
    QVERIFY(loaded.wait(kEngineMs));
    if (reported.isEmpty()) {
        // The server's own page about it.
        QTRY_COMPARE_WITH_TIMEOUT(paneText(), QStringLiteral("locked out"), kEngineMs);
    } else {
        QTRY_VERIFY_WITH_TIMEOUT(!reports().isEmpty(), kEngineMs);
        QCOMPARE(reports(), QStringList{reported});
    }
    QCOMPARE(m_http.hits(locked), 1);
    const QList<QByteArrayList> requests = m_http.headers(locked);
    QCOMPARE(requests.size(), 1);
    for (const QByteArray& line : requests.first())
        QVERIFY2(!line.toLower().startsWith("authorization:"), line.constData());
}

void PaneLimitsTest::console_data()
{
    QTest::addColumn<QString>("rules"); // logging rules, as QT_LOGGING_RULES would give them
    QTest::addColumn<bool>("shown");    // the page's console on the program's error output

    QTest::newRow("as it comes") << QString() << false;
    QTest::newRow("turned on for a developer")
        << QStringLiteral("kelvora.news.console=true") << true;
}

// A page that logs in a loop: the program's error output stays empty (were it a pipe that no one
// reads, the first full buffer would hold the launcher), and the launcher answers the user.
void PaneLimitsTest::console()
{
    QFETCH(QString, rules);
    QFETCH(bool, shown);

    QLoggingCategory::setFilterRules(rules);
    m_http.setPage(
        QStringLiteral("/start.htm"),
        clickPage("report('clicked')",
                  "let n=0;function flood(){for(let i=0;i<1000;i++,n++){console.log('log '+n);"
                  "console.warn('warning '+n);console.error('error '+n)}"
                  "if(n<30000)setTimeout(flood,0);else{console.error('last');report('flooded')}}"
                  "flood()"));
    ErrorOutputCapture output;
    QVERIFY(output.isValid());
    QVERIFY(load(QUrl(kClub + QStringLiteral("/start.htm"))));
    QTRY_VERIFY_WITH_TIMEOUT(reports().contains(QStringLiteral("flooded")), kEngineMs);
    clickPane();
    QTRY_VERIFY_WITH_TIMEOUT(reports().contains(QStringLiteral("clicked")), kEngineMs);
    if (shown) {
        QTRY_VERIFY_WITH_TIMEOUT(output.written().contains("kelvora.news.console: last\n"),
                                 kEngineMs);
        QVERIFY(output.written().contains("kelvora.news.console: error 29999\n"));
    } else {
        // What must not happen: the page's last words reaching the output, which they would
        // have by now.
        QTest::qWait(kSettleMs);
        QCOMPARE(output.written(), QByteArray());
    }
}

QTEST_MAIN(PaneLimitsTest)
#include "tst_panelimits.moc"
