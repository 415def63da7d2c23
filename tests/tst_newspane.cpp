// The news pane at start-up, against a local server that the club's host is mapped to.
#include "forms/fonts.h"
#include "forms/form.h"
#include "forms/runtime.h"
#include "forms/webbrowser.h"
#include "launcher/kelvoran.h"
#include "newsfixture.h"
#include "support/httpserver.h"
#include "support/xsession.h"

#include <QApplication>
#include <QLineEdit>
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

QTEST_MAIN(NewsPaneTest)
#include "tst_newspane.moc"
