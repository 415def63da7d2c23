// The news pane at start-up and in the user's hands, against a local server that the club's
// host is mapped to.
#include "app/startup.h"
#include "forms/fonts.h"
#include "forms/form.h"
#include "forms/runtime.h"
#include "forms/webbrowser.h"
#include "launcher/kelvoran.h"
#include "newsfixture.h"
#include "support/httpserver.h"
#include "support/xsession.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <QtTest>

class NewsPaneTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void loadsOnceAtStart();
    void silentServerDelaysNothing();
    void contextMenu_data();
    void contextMenu();
    // Last: it stops the server.
    void failedLoadsShowNoMessage_data();
    void failedLoadsShowNoMessage();

private:
    // The engine comes in once the window has been painted.
    QWebEngineView& view(forms::Form& form)
    {
        auto& browser = form.control<forms::WebBrowser>("brwWebOne");
        if (!browser.view())
            QSignalSpy(&browser, &forms::WebBrowser::viewReady).wait(20000);
        return *browser.view();
    }
    static bool anyMessageBox()
    {
        const QWidgetList widgets = QApplication::topLevelWidgets();
        return std::any_of(widgets.begin(), widgets.end(),
                           [](QWidget* w) { return w->isVisible() && qobject_cast<QMessageBox*>(w); });
    }

    TestHttpServer m_http;
};

void NewsPaneTest::initTestCase()
{
    QVERIFY(serveNews(m_http, "<html><body><a href='/other.htm'>news</a></body></html>"));
    // As the program has them: the engine's menu speaks the program's language.
    app::installQtTranslations(qApp);
}

void NewsPaneTest::loadsOnceAtStart()
{
    forms::Runtime runtime;
    forms::Form& form = runtime.form(launcher::kelvoran());
    form.show();
    QSignalSpy loaded(&view(form), &QWebEngineView::loadFinished);
    QVERIFY(loaded.wait(20000) || loaded.count() == 1);
    QCOMPARE(loaded.first().first().toBool(), true);
    QCOMPARE(view(form).url(), QUrl(QStringLiteral("http://www.vantrel.example/get.htm")));
    QTest::qWait(500); // room for a second request, which must not come
    QCOMPARE(m_http.hits(QStringLiteral("/get.htm")), 1);
    QCOMPARE(form.control<QLineEdit>("txtAddress1").text(), QStringLiteral("http://www.vantrel.example/get.htm"));
}

void NewsPaneTest::silentServerDelaysNothing()
{
    m_http.clearRequests();
    m_http.setMode(QStringLiteral("/get.htm"), TestHttpServer::Mode::Silent);
    forms::Runtime runtime;
    forms::Form& form = runtime.form(launcher::kelvoran());
    QElapsedTimer clock;
    clock.start();
    form.show();
    QVERIFY(form.window()->isVisible());
    QTRY_COMPARE_WITH_TIMEOUT(m_http.hits(QStringLiteral("/get.htm")), 1, 20000);
    // The request hangs; the window and its buttons answer all the same.
    auto& button = form.control<QPushButton>("Command2");
    QSignalSpy pressed(&button, &QPushButton::clicked);
    QTest::mouseClick(&button, Qt::LeftButton);
    QCOMPARE(pressed.count(), 1);
    QCOMPARE(view(form).page()->requestedUrl(), QUrl(QStringLiteral("http://www.vantrel.example/get.htm")));
    m_http.setMode(QStringLiteral("/get.htm"), TestHttpServer::Mode::Answer);
}

void NewsPaneTest::failedLoadsShowNoMessage_data()
{
    QTest::addColumn<bool>("serverGone");
    QTest::newRow("connection closed without an answer") << false;
    QTest::newRow("host unreachable") << true;
}

void NewsPaneTest::failedLoadsShowNoMessage()
{
    QFETCH(bool, serverGone);
    m_http.setMode(QStringLiteral("/get.htm"), TestHttpServer::Mode::Close);
    if (serverGone)
        m_http.stop();
    forms::Runtime runtime;
    forms::Form& form = runtime.form(launcher::kelvoran());
    form.show();
    QSignalSpy loaded(&view(form), &QWebEngineView::loadFinished);
    QVERIFY(loaded.wait(20000) || loaded.count() == 1);
    QCOMPARE(loaded.first().first().toBool(), false);
    QTest::qWait(300);
    QVERIFY(!anyMessageBox());
    QVERIFY(form.isOpen() && form.window()->isVisible());
}

using Actions = QList<QWebEnginePage::WebAction>;

// "Back", "CopyLinkToClipboard": what a failure shows.
static QStringList names(const Actions& actions)
{
    QStringList names;
    for (const QWebEnginePage::WebAction action : actions)
        names.append(QString::fromLatin1(QMetaEnum::fromType<QWebEnginePage::WebAction>().valueToKey(action)));
    return names;
}

void NewsPaneTest::contextMenu_data()
{
    QTest::addColumn<QByteArray>("body"); // what the pane shows; #2a6 where it is clicked
    QTest::addColumn<Actions>("offered");
    QTest::addColumn<bool>("drag");        // across the text, before the right-click
    QTest::addColumn<QString>("selected"); // before the right-click and after it

    const QByteArray fill = "position:fixed;inset:0;width:100%;height:100%;margin:0;background:#2a6";
    const Actions history{QWebEnginePage::Back, QWebEnginePage::Forward, QWebEnginePage::Reload};
    const QByteArray text = "<p id=t style='" + fill + ";font-size:60px'>news</p>";
    QTest::newRow("page") << "<div style='" + fill + "'></div>" << history << false << QString();
    QTest::newRow("link") << "<a href='/other.htm' style='" + fill + "'>news</a>"
                          << history + Actions{QWebEnginePage::CopyLinkToClipboard} << false << QString();
    QTest::newRow("image") << "<img src='/picture.png' style='" + fill + "'>"
                           << history + Actions{QWebEnginePage::CopyImageToClipboard,
                                                QWebEnginePage::CopyImageUrlToClipboard}
                           << false << QString();
    QTest::newRow("selected text")
        << text + "<script>getSelection().selectAllChildren(t)</script>" << Actions{QWebEnginePage::Copy}
        << false << "news";
    QTest::newRow("text selected by a drag") << text << Actions{QWebEnginePage::Copy} << true << "news";
    QTest::newRow("text field")
        << "<input style='" + fill + "'>"
        << Actions{QWebEnginePage::Undo, QWebEnginePage::Redo, QWebEnginePage::Cut, QWebEnginePage::Copy,
                   QWebEnginePage::Paste, QWebEnginePage::PasteAndMatchStyle, QWebEnginePage::SelectAll}
        << false << QString();
}

// The engine's own menu for what the pane may do in place; nothing that opens, saves or
// looks inside the page.
void NewsPaneTest::contextMenu()
{
    QFETCH(QByteArray, body);
    QFETCH(Actions, offered);
    QFETCH(bool, drag);
    QFETCH(QString, selected);

    QImage picture(8, 8, QImage::Format_RGB32);
    picture.fill(QColor(0x22, 0xaa, 0x66));
    QBuffer png;
    png.open(QIODevice::WriteOnly);
    picture.save(&png, "PNG");
    m_http.setPage(QStringLiteral("/picture.png"), png.data(), "image/png");
    m_http.setPage(QStringLiteral("/get.htm"), "<!doctype html><html><body>" + body + "</body></html>");
    m_http.setMode(QStringLiteral("/get.htm"), TestHttpServer::Mode::Answer);
    forms::Runtime runtime;
    forms::Form& form = runtime.form(launcher::kelvoran());
    form.show();
    QWebEngineView& pane = view(form);
    QWidget* surface = pane.focusProxy();
    QVERIFY(surface);
    // A little off the corner, over the text's first letter.
    const QPoint at(12, 20);
    // A click before the page is on the screen goes nowhere.
    QTRY_COMPARE_WITH_TIMEOUT(surface->grab().toImage().pixelColor(surface->width() - 4, 4),
                              QColor(0x22, 0xaa, 0x66), 20000);
    // Not a double-click: QTest's is one event without its presses and spaces its clicks half
    // a second apart, while the engine counts presses itself. A drag from left of the text to
    // the pane's far side selects it as the mouse does.
    if (drag) {
        QTest::mousePress(surface, Qt::LeftButton, {}, QPoint(2, at.y()));
        QTest::mouseMove(surface, QPoint(surface->width() / 2, at.y()));
        QTest::mouseMove(surface, QPoint(surface->width() - 2, at.y()));
        QTest::mouseRelease(surface, Qt::LeftButton, {}, QPoint(surface->width() - 2, at.y()));
    }
    QTRY_COMPARE_WITH_TIMEOUT(pane.selectedText(), selected, 10000);
    QTest::mouseClick(surface, Qt::RightButton, {}, at);
    QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<QMenu*>(QApplication::activePopupWidget()), 20000);
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());

    Actions shown;
    QStringList texts;
    for (QAction* item : menu->actions()) {
        if (item->isSeparator())
            continue;
        auto action = QWebEnginePage::NoWebAction;
        for (int a = 0; a < QWebEnginePage::WebActionCount; ++a) {
            if (pane.page()->action(QWebEnginePage::WebAction(a)) == item)
                action = QWebEnginePage::WebAction(a);
        }
        shown.append(action);
        texts.append(item->text());
    }
    QCOMPARE(names(shown), names(offered));
    static const QRegularExpression chinese(QStringLiteral("\\p{Han}"));
    for (const QString& text : texts)
        QVERIFY2(chinese.match(text).hasMatch(), qPrintable(text));
    // No separator where an entry was left out.
    QVERIFY(!menu->actions().constFirst()->isSeparator() && !menu->actions().constLast()->isSeparator());
    // The copy is made of what is selected when it is chosen: the right-click left it be.
    if (!selected.isEmpty()) {
        QGuiApplication::clipboard()->clear();
        pane.page()->action(QWebEnginePage::Copy)->trigger();
        QTRY_COMPARE_WITH_TIMEOUT(QGuiApplication::clipboard()->text(), selected, 10000);
    }
    menu->close();
    QTRY_VERIFY(!QApplication::activePopupWidget());
    QCOMPARE(pane.selectedText(), selected);
    // Offered or not, the pane went nowhere.
    QCOMPARE(pane.url(), QUrl(QStringLiteral("http://www.vantrel.example/get.htm")));
}

QTEST_MAIN(NewsPaneTest)
#include "tst_newspane.moc"
