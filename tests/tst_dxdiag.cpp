// The configuration tool that stands in for the system's diagnostic tool: what it finds, how it
// prints without a display, and its window.
#include "dialogs/Form3.h"
#include "forms/icon.h"
#include "tools/dxdiag/systeminfo.h"
#include "tools/dxdiag/window.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// A PCI name list with one vendor before and one after the card's, as the real list has many.
const QByteArray kPciIds = "# List of PCI ID's\n"
                           "1002  Advanced Micro Devices, Inc. [AMD/ATI]\n"
                           "\t5916  Not this one\n"
                           "1af4  Red Hat, Inc.\n"
                           "\t1050  Virtio 1.0 GPU\n"
                           "\t\t1af4 1100  QEMU\n"
                           "1b36  Red Hat, Inc.\n"
                           "\t0100  QXL paravirtual graphic card\n"
                           "C 03  Display controller\n"
                           "\t00  VGA compatible controller\n";

bool write(const QString& path, const QByteArray& content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

// The labels of the hardware window's minimum list, "操作系统:" ...
QStringList minimumLabels()
{
    QStringList labels;
    for (const auto& c : dialogs::Form3().record.controls) {
        if (qstrcmp(c.name, "Label3") == 0) {
            for (const QString& line : QString::fromUtf8(c.caption).split(QStringLiteral("\r\n")))
                labels << line.section(u':', 0, 0) + u':';
        }
    }
    return labels;
}

} // namespace

class DxdiagTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void displayAdapters_data();
    void displayAdapters();
    void printsWithoutDisplay();
    void windowShowsProgramIcon();
};

void DxdiagTest::displayAdapters_data()
{
    QTest::addColumn<QStringList>("files"); // under the fixture root, each "path=content"
    QTest::addColumn<QString>("shown");

    const QString drm =
        QStringLiteral("sys/class/drm/card0/device/uevent=DRIVER=virtio-pci\nPCI_ID=1AF4:1050\n");
    const auto pci = [](const QString& slot, const QString& cls, const QString& vendor,
                        const QString& device) {
        const QString dir = QStringLiteral("sys/bus/pci/devices/0000:00:%1/").arg(slot);
        return QStringList{dir + QStringLiteral("class=0x%1\n").arg(cls),
                           dir + QStringLiteral("vendor=0x%1\n").arg(vendor),
                           dir + QStringLiteral("device=0x%1\n").arg(device)};
    };
    const QStringList gpu = pci(QStringLiteral("01.0"), QStringLiteral("030000"),
                                QStringLiteral("1af4"), QStringLiteral("1050"));
    const QStringList network = pci(QStringLiteral("02.0"), QStringLiteral("020000"),
                                    QStringLiteral("1af4"), QStringLiteral("1041"));
    const QStringList list{QStringLiteral("usr/share/misc/pci.ids=") + QString::fromUtf8(kPciIds)};
    const QStringList hwdataList{QStringLiteral("usr/share/hwdata/pci.ids=") +
                                 QString::fromUtf8(kPciIds)};

    QTest::newRow("display driver")
        << QStringList{drm} + gpu + list << QStringLiteral("virtio-pci 1AF4:1050");
    QTest::newRow("no driver, named in the list")
        << gpu + network + list << QStringLiteral("Red Hat, Inc. Virtio 1.0 GPU");
    QTest::newRow("no driver, list where other systems keep it")
        << gpu + hwdataList << QStringLiteral("Red Hat, Inc. Virtio 1.0 GPU");
    QTest::newRow("no driver, no list") << gpu + network << QStringLiteral("1AF4:1050");
    QTest::newRow("no driver, not in the list")
        << pci(QStringLiteral("01.0"), QStringLiteral("030200"), QStringLiteral("10de"),
               QStringLiteral("1c82")) +
               list
        << QStringLiteral("10DE:1C82");
    QTest::newRow("two controllers")
        << gpu +
               pci(QStringLiteral("03.0"), QStringLiteral("030000"), QStringLiteral("1b36"),
                   QStringLiteral("0100")) +
               list
        << QStringLiteral(
               "Red Hat, Inc. Virtio 1.0 GPU; Red Hat, Inc. QXL paravirtual graphic card");
    QTest::newRow("nothing to show") << network + list << QStringLiteral("unknown");
}

void DxdiagTest::displayAdapters()
{
    QFETCH(QStringList, files);
    QFETCH(QString, shown);

    QTemporaryDir root;
    QVERIFY(root.isValid());
    for (const QString& file : files)
        QVERIFY(write(root.filePath(file.section(u'=', 0, 0)), file.section(u'=', 1).toUtf8()));
    HardwareSources sources;
    sources.sysfs = root.filePath(QStringLiteral("sys"));
    sources.pciIds = {root.filePath(QStringLiteral("usr/share/misc/pci.ids")),
                      root.filePath(QStringLiteral("usr/share/hwdata/pci.ids"))};
    QCOMPARE(::displayAdapters(sources), shown);
}

// Started from a console, or over a remote shell, where there is no display at all.
void DxdiagTest::printsWithoutDisplay()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(QString::fromLatin1(name));
    QProcess tool;
    tool.setProcessEnvironment(env);
    tool.start(QStringLiteral(KELVORA_DXDIAG), {QStringLiteral("--print")});
    QVERIFY(tool.waitForFinished(30000));
    QVERIFY2(tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0,
             tool.readAllStandardError().constData());
    const QStringList lines =
        QString::fromUtf8(tool.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    const QStringList labels = minimumLabels();
    QCOMPARE(lines.size(), labels.size());
    for (int i = 0; i < lines.size(); ++i)
        QVERIFY2(lines[i].startsWith(labels[i]), qPrintable(lines[i]));
}

void DxdiagTest::windowShowsProgramIcon()
{
    const std::unique_ptr<QWidget> window = configurationWindow(systemConfiguration());
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    const QIcon icon = window->windowHandle()->icon();
    QVERIFY(!icon.isNull());
    const QIcon program = forms::loadIcon(QStringLiteral(":/assets/kelvoran.ico"));
    QCOMPARE(icon.pixmap(32, 32).toImage(), program.pixmap(32, 32).toImage());
}

QTEST_MAIN(DxdiagTest)
#include "tst_dxdiag.moc"
