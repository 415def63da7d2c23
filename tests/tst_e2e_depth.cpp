// The built program on a 16-bit display beside the same on a 24-bit one: each window shows the
// same pixels on both once the 24-bit picture is cut down to 16 bits (5-6-5).
#include "e2efixture.h"
#include "support/httpserver.h"
#include "support/xsession.h"

#include <QDir>
#include <QProcess>
#include <QtTest>

#include <array>
#include <cstdlib>

namespace {

const QColor kPageBox(0x20, 0x30, 0x80);

QImage in16Bits(const QImage& image)
{
    return image.convertToFormat(QImage::Format_RGB16);
}

// Whether two 5-6-5 pixels are the same colour give or take one step of each channel: where
// smoothed edges (the buttons' rounded corners, a smoothed face) are blended into the surface,
// a 16-bit surface blends in 16 bits and may land on the neighbouring step.
bool sameColour(quint16 a, quint16 b)
{
    const auto near = [&](int shift, int mask) { return std::abs((a >> shift & mask) - (b >> shift & mask)) <= 1; };
    return near(11, 0x1F) && near(5, 0x3F) && near(0, 0x1F);
}

} // namespace

class DepthEndToEnd : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void sameOnBothDepths_data();
    void sameOnBothDepths();

private:
    struct Display {
        explicit Display(int bits) : depth(bits) {}
        int depth;
        XSession x;
        QProcess launcher;
        quint64 window = 0;
    };
    // The launcher's window captioned so on that display, once there is exactly one.
    static quint64 shownWindow(const Display& display, const QString& caption);

    TestHttpServer m_http;
    std::array<Display, 2> m_displays{Display(24), Display(16)};
};

void DepthEndToEnd::initTestCase()
{
    QVERIFY(m_http.start());
    // One page for both displays, in plain colours that come out alike at both depths.
    m_http.setPage(QStringLiteral("/get.htm"), QStringLiteral("<html><body style='background:#fff8d0;margin:0'>"
                                                              "<div style='background:%1;width:200px;height:40px'>"
                                                              "</div></body></html>")
                                                   .arg(kPageBox.name())
                                                   .toUtf8());
    for (Display& d : m_displays) {
        // No window manager: the windows' own pixels are compared, not its frames.
        QVERIFY2(d.x.start(QSize(1280, 1024), false, d.depth), qPrintable(d.x.errorString()));
        d.window = launch(d.x, d.launcher, webTestEnvironment(d.x.environment(), m_http.port()));
        QVERIFY(d.window);
    }
    // Each pane has drawn the page once the page's box shows at its top left.
    QImage box(1, 1, QImage::Format_RGB16);
    box.fill(kPageBox);
    for (const Display& d : m_displays) {
        const auto drawn = [&] { return in16Bits(d.x.screenshot(d.window)).pixel(10, 300) == box.pixel(0, 0); };
        QVERIFY2(QTest::qWaitFor(drawn, 30000), qPrintable(QStringLiteral("%1 bits").arg(d.depth)));
    }
}

void DepthEndToEnd::cleanupTestCase()
{
    for (Display& d : m_displays) {
        d.launcher.kill();
        d.launcher.waitForFinished();
    }
}

quint64 DepthEndToEnd::shownWindow(const Display& display, const QString& caption)
{
    for (QDeadlineTimer deadline(10000); !deadline.hasExpired(); QTest::qWait(50)) {
        const QList<quint64> found = windowsCaptioned(display.x, display.launcher, caption);
        if (found.size() == 1)
            return found.first();
    }
    return 0;
}

void DepthEndToEnd::sameOnBothDepths_data()
{
    QTest::addColumn<QPoint>("opener"); // the launcher's button, in its client area; null: the launcher
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QPoint>("closer"); // the window's own close button
    QTest::addColumn<QString>("artifact");
    QTest::newRow("launcher") << QPoint() << "Vantrel云步星坊 Trivo模拟器(07.03.23)" << QPoint() << "launcher";
    QTest::newRow("Form1") << QPoint(560, 144) << "操作说明" << QPoint(356, 412) << "form1";
    QTest::newRow("Form2") << QPoint(560, 192) << "版本介绍" << QPoint(356, 260) << "form2";
    QTest::newRow("Form3") << QPoint(560, 240) << "硬件支持" << QPoint(272, 76) << "form3";
}

void DepthEndToEnd::sameOnBothDepths()
{
    QFETCH(QPoint, opener);
    QFETCH(QString, caption);
    QFETCH(QPoint, closer);
    QFETCH(QString, artifact);
    std::array<quint64, 2> windows{};
    for (size_t i = 0; i < m_displays.size(); ++i) {
        const Display& d = m_displays[i];
        if (!opener.isNull())
            QVERIFY(clickAt(d.x, d.window, opener));
        windows[i] = shownWindow(d, caption);
        QVERIFY2(windows[i], qPrintable(QStringLiteral("%1 bits").arg(d.depth)));
    }

    // A window just shown may not be drawn yet: look again until both agree, and tell where
    // they differ if they never do.
    std::array<QImage, 2> shots;
    QString difference;
    const auto agree = [&] {
        for (size_t i = 0; i < m_displays.size(); ++i)
            shots[i] = m_displays[i].x.screenshot(windows[i]);
        const QImage deep = in16Bits(shots[0]);
        const QImage shallow = in16Bits(shots[1]);
        if (deep.isNull() || deep.size() != shallow.size()) {
            difference = QStringLiteral("no screenshots of one size");
            return false;
        }
        int count = 0;
        QPoint first;
        for (int y = 0; y < deep.height(); ++y) {
            const auto* row0 = reinterpret_cast<const quint16*>(deep.constScanLine(y));
            const auto* row1 = reinterpret_cast<const quint16*>(shallow.constScanLine(y));
            for (int x = 0; x < deep.width(); ++x) {
                if (!sameColour(row0[x], row1[x]) && count++ == 0)
                    first = QPoint(x, y);
            }
        }
        difference = QStringLiteral("%1 pixels differ, the first at %2,%3").arg(count).arg(first.x()).arg(first.y());
        return count == 0;
    };
    const bool same = QTest::qWaitFor(agree, 15000);
    QVERIFY(QDir().mkpath(QStringLiteral(KELVORA_ARTIFACTS)));
    for (size_t i = 0; i < m_displays.size(); ++i) {
        const QString name = QStringLiteral(KELVORA_ARTIFACTS "/depth%1-%2.png").arg(m_displays[i].depth).arg(artifact);
        QVERIFY(shots[i].isNull() || shots[i].save(name));
    }
    QVERIFY2(same, qPrintable(difference));

    if (closer.isNull())
        return;
    for (size_t i = 0; i < m_displays.size(); ++i) {
        const Display& d = m_displays[i];
        QVERIFY(clickAt(d.x, windows[i], closer));
        QTRY_VERIFY_WITH_TIMEOUT(windowsCaptioned(d.x, d.launcher, caption).isEmpty(), 10000);
    }
}

QTEST_MAIN(DepthEndToEnd)
#include "tst_e2e_depth.moc"
