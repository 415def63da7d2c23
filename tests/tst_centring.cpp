// Start-up centring of the launcher by its outer size, on screens of several sizes. Each row
// runs this program again as a probe on an offscreen screen of that size.
#include "forms/fonts.h"
#include "forms/form.h"
#include "forms/runtime.h"
#include "launcher/kelvoran.h"
#include "support/xsession.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdio>
#include <cstring>

namespace {

// Prints the edges the launcher's Load handler set, then the window's place in pixels.
int probe(int argc, char** argv)
{
    QApplication app(argc, argv);
    forms::installFontSubstitutes();
    forms::Runtime runtime;
    forms::Form& form = runtime.form(launcher::kelvoran());
    form.show();
    std::printf("%.1f %.1f %d %d\n", double(form.left()), double(form.top()), form.window()->x(),
                form.window()->y());
    return 0;
}

} // namespace

class CentringTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void centred_data();
    void centred();
};

void CentringTest::centred_data()
{
    QTest::addColumn<QSize>("screen");
    QTest::addColumn<double>("left");
    QTest::addColumn<double>("top");
    // The window is 681 x 585 pixels, 10215 x 8775 twips, outside and in: no frame here.
    QTest::newRow("screen as large as the window") << QSize(681, 585) << 0.0 << 0.0;
    QTest::newRow("odd difference of 45 pixels") << QSize(726, 630) << 337.5 << 337.5;
    QTest::newRow("taller than the screen by 17 pixels") << QSize(681, 568) << 0.0 << -127.5;
    QTest::newRow("wider than the screen by 11 pixels") << QSize(670, 585) << -82.5 << 0.0;
    QTest::newRow("ordinary screen") << QSize(1280, 1024) << 4492.5 << 3292.5;
}

void CentringTest::centred()
{
    QFETCH(QSize, screen);
    QFETCH(double, left);
    QFETCH(double, top);
    QTemporaryDir dir;
    const QString config = dir.filePath(QStringLiteral("screen.json"));
    QFile file(config);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QJsonObject s{{"name", "S"}, {"x", 0}, {"y", 0}, {"width", screen.width()}, {"height", screen.height()}};
    file.write(QJsonDocument(QJsonObject{{"windowFrameMargins", false}, {"screens", QJsonArray{s}}}).toJson());
    file.close();

    XSession session; // only for its clean environment
    QProcessEnvironment env = session.environment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen:configfile=") + config);
    env.insert(QStringLiteral("QTWEBENGINE_CHROMIUM_FLAGS"),
               QStringLiteral("--host-resolver-rules=\"MAP * ~NOTFOUND\""));
    QProcess child;
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--probe")});
    QVERIFY(child.waitForFinished(60000));
    QCOMPARE(child.exitCode(), 0);
    const QStringList out = QString::fromLatin1(child.readAllStandardOutput()).split(QLatin1Char(' '));
    QCOMPARE(out.size(), 4);
    QCOMPARE(out[0].toDouble(), left);
    QCOMPARE(out[1].toDouble(), top);
    // Half pixels round away from zero when the window is placed.
    QCOMPARE(out[2].toInt(), int(std::lround(left / 15)));
    QCOMPARE(out[3].trimmed().toInt(), int(std::lround(top / 15)));
}

int main(int argc, char** argv)
{
    if (argc > 1 && std::strcmp(argv[1], "--probe") == 0)
        return probe(argc, argv);
    QApplication app(argc, argv);
    CentringTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_centring.moc"
