// The news pane's context menu on a real X server: the built program under openbox, text
// selected in the pane with the mouse through XTEST as a user selects it, a right-click on the
// selection, and the menu's entry pressed. The page tells the test server where its words are
// and what is selected.
#include "e2efixture.h"
#include "support/httpserver.h"
#include "support/xsession.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRect>
#include <QScopeGuard>
#include <QtTest>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <poll.h>
#include <xcb/xcb.h>

namespace {

// Where the pane sits in the launcher's client area (brwWebOne: 0, 4320 twips).
constexpr QPoint kPane(0, 288);

// Two lines of words, each word measured by the page once it has loaded. Then the page reports
// its selection over and over, each report sent once the one before has been answered: the
// second report to arrive after any moment was made after it.
const QByteArray kPage = R"(<!doctype html><html><head><meta charset="utf-8"><style>
body { margin: 0; background: #fff; font: 28px sans-serif; }
p { margin: 12px; white-space: nowrap; }
</style></head><body>
<p><span id="alpha">alpha</span> <span id="bravo">bravo</span></p>
<p><span id="charlie">charlie</span> <span id="delta">delta</span></p>
<script>
addEventListener('load', async () => {
  const boxes = {};
  for (const word of document.querySelectorAll('span')) {
    const box = word.getBoundingClientRect();
    boxes[word.id] = [box.left, box.top, box.width, box.height].map(Math.round);
  }
  await fetch('/layout?' + encodeURIComponent(JSON.stringify(boxes)));
  for (;;) {
    await fetch('/selection?' + encodeURIComponent(getSelection().toString()));
    await new Promise(next => setTimeout(next, 50));
  }
});
</script></body></html>)";

xcb_atom_t internAtom(xcb_connection_t* connection, const char* name)
{
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, false, std::strlen(name), name), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return atom;
}

// The text the owner of the display's clipboard hands out as UTF-8: empty if the clipboard has
// no owner or the owner no text; nothing if the display could not be asked or no answer came.
std::optional<QString> clipboardText(const QString& display)
{
    xcb_connection_t* connection = xcb_connect(display.toLocal8Bit().constData(), nullptr);
    const auto disconnect = qScopeGuard([connection] { xcb_disconnect(connection); });
    if (xcb_connection_has_error(connection))
        return std::nullopt;
    const xcb_atom_t clipboard = internAtom(connection, "CLIPBOARD");
    const xcb_atom_t utf8 = internAtom(connection, "UTF8_STRING");
    const xcb_atom_t into = internAtom(connection, "KELVORA_TEST_CLIPBOARD");
    if (clipboard == XCB_ATOM_NONE || utf8 == XCB_ATOM_NONE || into == XCB_ATOM_NONE)
        return std::nullopt;
    // The owner puts the text on a window of ours, and says so to that window.
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    const xcb_window_t window = xcb_generate_id(connection);
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
    xcb_convert_selection(connection, window, clipboard, utf8, into, XCB_CURRENT_TIME);
    xcb_flush(connection);

    pollfd wake{xcb_get_file_descriptor(connection), POLLIN, 0};
    for (QDeadlineTimer deadline(5000);;) {
        while (xcb_generic_event_t* event = xcb_poll_for_event(connection)) {
            const bool notified = (event->response_type & ~0x80) == XCB_SELECTION_NOTIFY;
            const xcb_atom_t property =
                notified ? reinterpret_cast<xcb_selection_notify_event_t*>(event)->property
                         : xcb_atom_t(XCB_ATOM_NONE);
            std::free(event);
            if (!notified)
                continue;
            if (property == XCB_ATOM_NONE)
                return QString();
            xcb_get_property_reply_t* reply = xcb_get_property_reply(
                connection,
                xcb_get_property(connection, true, window, property, XCB_ATOM_ANY, 0, 1u << 20),
                nullptr);
            if (!reply)
                return std::nullopt;
            const auto release = qScopeGuard([reply] { std::free(reply); });
            if (reply->type != utf8 || reply->format != 8 || reply->bytes_after != 0)
                return std::nullopt;
            return QString::fromUtf8(static_cast<const char*>(xcb_get_property_value(reply)),
                                     xcb_get_property_value_length(reply));
        }
        if (xcb_connection_has_error(connection) || deadline.hasExpired())
            return std::nullopt;
        ::poll(&wake, 1, int(deadline.remainingTime()));
    }
}

} // namespace

class PaneMenuEndToEnd : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void copiesWhatTheMouseSelected_data();
    void copiesWhatTheMouseSelected();

private:
    QStringList selectionReports() const;
    bool selectionBecomes(const QString& text);
    QPoint onScreen(QPoint inPane) const { return m_pane + inPane; }
    bool moveTo(QPoint at) const;
    quint64 menu() const;

    XSession m_x;
    TestHttpServer m_http;
    QProcess m_launcher;
    quint64 m_window = 0;
    QPoint m_pane;
    QHash<QString, QRect> m_words;
};

void PaneMenuEndToEnd::initTestCase()
{
    QVERIFY2(m_x.start(QSize(1280, 1024), true), qPrintable(m_x.errorString()));
    QVERIFY(m_http.start());
    m_http.setPage(QStringLiteral("/get.htm"), kPage);
    m_http.setPage(QStringLiteral("/layout"), {}, "text/plain");
    m_http.setPage(QStringLiteral("/selection"), {}, "text/plain");
    m_window = launch(m_x, m_launcher, webTestEnvironment(m_x.environment(), m_http.port()));
    QVERIFY(m_window);
    m_pane = m_x.clientGeometry(m_window).topLeft() + kPane;

    QTRY_COMPARE_WITH_TIMEOUT(m_http.hits(QStringLiteral("/layout")), 1, 30000);
    for (const QString& target : m_http.requests()) {
        if (!target.startsWith(QStringLiteral("/layout?")))
            continue;
        const QJsonObject boxes =
            QJsonDocument::fromJson(
                QUrl::fromPercentEncoding(target.section(u'?', 1).toUtf8()).toUtf8())
                .object();
        for (auto box = boxes.begin(); box != boxes.end(); ++box) {
            const QJsonArray at = box.value().toArray();
            m_words.insert(box.key(),
                           QRect(at[0].toInt(), at[1].toInt(), at[2].toInt(), at[3].toInt()));
        }
    }
    QCOMPARE(m_words.size(), 4);
    // A press before the page reports goes to a page that is not there yet.
    QVERIFY(selectionBecomes(QString()));
}

void PaneMenuEndToEnd::cleanupTestCase()
{
    m_launcher.kill();
    m_launcher.waitForFinished();
}

// What the page said was selected, oldest first.
QStringList PaneMenuEndToEnd::selectionReports() const
{
    QStringList reports;
    const QString prefix = QStringLiteral("/selection?");
    for (const QString& target : m_http.requests()) {
        if (target.startsWith(prefix))
            reports << QUrl::fromPercentEncoding(target.mid(prefix.size()).toUtf8());
    }
    return reports;
}

// Whether the page reports text as its selection in a report made after this call.
bool PaneMenuEndToEnd::selectionBecomes(const QString& text)
{
    const qsizetype seen = selectionReports().size();
    QStringList reports;
    for (QDeadlineTimer deadline(10000); !deadline.hasExpired(); QTest::qWait(20)) {
        reports = selectionReports().mid(seen + 1);
        if (!reports.isEmpty() && reports.constLast() == text)
            return true;
    }
    // Each change once: the page repeats itself every 50 ms.
    reports.erase(std::unique(reports.begin(), reports.end()), reports.end());
    qWarning() << "expected the selection" << text << "; the page reported" << reports;
    return false;
}

bool PaneMenuEndToEnd::moveTo(QPoint at) const
{
    return m_x.xdotool(
        {QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y())});
}

// The launcher's context menu: the one window it shows besides its own; 0 while there is none.
quint64 PaneMenuEndToEnd::menu() const
{
    QList<quint64> others = m_x.windowsOfPid(m_launcher.processId());
    others.removeAll(m_window);
    return others.size() == 1 ? others.first() : 0;
}

void PaneMenuEndToEnd::copiesWhatTheMouseSelected_data()
{
    QTest::addColumn<QString>("from"); // where the drag starts, or the word double-clicked
    QTest::addColumn<QString>("to");   // where the drag ends; none for a double-click
    QTest::addColumn<QString>("rightClickOn");
    QTest::addColumn<QString>("selected");
    // Right-clicked on the first word of one selection, the last of another.
    // clang-format off
    QTest::newRow("double-click")   << "bravo"   << QString() << "bravo"   << "bravo";
    QTest::newRow("drag forwards")  << "charlie" << "delta"   << "charlie" << "charlie delta";
    QTest::newRow("drag backwards") << "bravo"   << "alpha"   << "bravo"   << "alpha bravo";
    // clang-format on
}

// The menu of a right-click on what the user selected offers the copy first, the selection is
// still there when it shows and after it, and the copy puts the text on the clipboard.
void PaneMenuEndToEnd::copiesWhatTheMouseSelected()
{
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(QString, rightClickOn);
    QFETCH(QString, selected);

    // A click below the words leaves nothing selected.
    QVERIFY(moveTo(onScreen({200, 250})) && m_x.xdotool({"click", "1"}));
    QVERIFY(selectionBecomes(QString()));

    const QRect start = m_words.value(from);
    if (to.isEmpty()) {
        QVERIFY(moveTo(onScreen(start.center())));
        QVERIFY(m_x.xdotool({"click", "--repeat", "2", "--delay", "80", "1"}));
    } else {
        // From beside the first word to beside the last, outside the letters, so that the
        // selection takes them whole whichever way the mouse goes.
        const QRect end = m_words.value(to);
        const bool forwards = start.x() < end.x();
        const QPoint pressAt = onScreen(forwards ? QPoint(start.left() - 4, start.center().y())
                                                 : QPoint(start.right() + 4, start.center().y()));
        const QPoint releaseAt = onScreen(forwards ? QPoint(end.right() + 4, end.center().y())
                                                   : QPoint(end.left() - 4, end.center().y()));
        QVERIFY(moveTo(pressAt) && m_x.xdotool({"mousedown", "1"}));
        QVERIFY(moveTo((pressAt + releaseAt) / 2) && moveTo(releaseAt));
        QVERIFY(m_x.xdotool({"mouseup", "1"}));
    }
    QVERIFY(selectionBecomes(selected));

    QVERIFY(moveTo(onScreen(m_words.value(rightClickOn).center())) && m_x.xdotool({"click", "3"}));
    quint64 shown = 0;
    QTRY_VERIFY_WITH_TIMEOUT((shown = menu()) != 0, 10000);
    QVERIFY(selectionBecomes(selected));
    if (QTest::currentDataTag() == QByteArrayLiteral("double-click")) {
        QVERIFY(QDir().mkpath(QStringLiteral(KELVORA_ARTIFACTS)));
        QVERIFY(m_x.screenshot().save(QStringLiteral(KELVORA_ARTIFACTS "/panemenu.png")));
    }

    // Its first entry; the clipboard gets the text only if that entry is the copy.
    const QRect box = m_x.clientGeometry(shown);
    QVERIFY(!box.isNull());
    QVERIFY(moveTo(QPoint(box.center().x(), box.top() + qMin(box.height(), 22) / 2)));
    QVERIFY(m_x.xdotool({"click", "1"}));
    std::optional<QString> copied;
    for (QDeadlineTimer deadline(10000); !deadline.hasExpired(); QTest::qWait(50)) {
        copied = clipboardText(m_x.display());
        QVERIFY2(copied, "the display's clipboard could not be read");
        if (*copied == selected)
            break;
    }
    QCOMPARE(*copied, selected);
    QTRY_COMPARE_WITH_TIMEOUT(m_x.windowsOfPid(m_launcher.processId()), QList<quint64>{m_window},
                              10000);
    QVERIFY(selectionBecomes(selected));
}

QTEST_MAIN(PaneMenuEndToEnd)
#include "tst_e2e_panemenu.moc"
