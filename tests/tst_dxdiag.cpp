// The configuration tool that stands in for the system's diagnostic tool: what it finds, how it
// prints without a display, and the icon the built tool gives its window on a real X server.
#include "dialogs/Form3.h"
#include "forms/icon.h"
#include "support/xsession.h"
#include "tools/dxdiag/systeminfo.h"
#include "unuseddisplay.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <optional>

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

// Creates the parent directories, then succeeds only if the file opens and every byte is written.
// A failed mkpath shows up as a failed open.
bool write(const QString& path, const QByteArray& content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

// The labels of the hardware window's minimum list, "操作系统:" ...
QStringList minimumLabels()
{
    // Built straight from Form3's record, without a window. Each line of Label3's caption gives
    // the text before its first colon plus the colon: "CPU:700以上" gives "CPU:".
    QStringList labels;
    for (const auto& c : dialogs::Form3().record.controls) {
        if (qstrcmp(c.name, "Label3") == 0) {
            for (const QString& line : QString::fromUtf8(c.caption).split(QStringLiteral("\r\n")))
                labels << line.section(u':', 0, 0) + u':';
        }
    }
    return labels;
}

// The icons a window offers the window manager, as _NET_WM_ICON holds them: for each, its width
// and height, then its pixels, one ARGB value of 32 bits each. Empty if the window offers none;
// nothing if the display could not be asked or the property is malformed.
std::optional<QList<QImage>> offeredIcons(const QString& display, quint64 window)
{
    xcb_connection_t* connection = xcb_connect(display.toLocal8Bit().constData(), nullptr);
    // The guard disconnects on every return, including when the connection failed.
    const auto disconnect = qScopeGuard([connection] { xcb_disconnect(connection); });
    if (xcb_connection_has_error(connection))
        return std::nullopt;
    const char name[] = "_NET_WM_ICON";
    // Interning with only_if_exists false always yields an atom for the name.
    xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, false, std::strlen(name), name), nullptr);
    if (!atom)
        return std::nullopt;
    const xcb_atom_t icon = atom->atom;
    std::free(atom);
    xcb_get_property_reply_t* reply =
        xcb_get_property_reply(connection,
                               xcb_get_property(connection, false, xcb_window_t(window), icon,
                                                XCB_ATOM_CARDINAL, 0, 1u << 20),
                               nullptr);
    if (!reply)
        return std::nullopt;
    const auto release = qScopeGuard([reply] { std::free(reply); });
    // A property type of None means the window has no icon property yet, which is reported as an
    // empty list.
    if (reply->type == XCB_ATOM_NONE)
        return QList<QImage>{};
    // Data that is not 32-bit, or not read in full, counts as malformed.
    if (reply->format != 32 || reply->bytes_after != 0)
        return std::nullopt;
    const auto* values = static_cast<const quint32*>(xcb_get_property_value(reply));
    // The value length is in bytes, so dividing by 4 gives the number of 32-bit values.
    const qsizetype count = xcb_get_property_value_length(reply) / 4;
    QList<QImage> icons;
    for (qsizetype at = 0; at < count;) {
        if (count - at < 2)
            return std::nullopt;
        const quint32 width = values[at++];
        const quint32 height = values[at++];
        // Each side is capped at 1024, so width * height cannot overflow, and the pixels must fit
        // in what is left. Example: 258 values holding a 16 by 16 icon leave exactly 256 after the
        // two sizes.
        if (width == 0 || height == 0 || width > 1024 || height > 1024 ||
            qsizetype(width * height) > count - at)
            return std::nullopt;
        // QImage's ARGB32 keeps each pixel as one 32-bit 0xAARRGGBB value, the same layout as the
        // property, so whole rows are copied without reordering.
        QImage image(int(width), int(height), QImage::Format_ARGB32);
        for (int y = 0; y < int(height); ++y, at += width)
            std::memcpy(image.scanLine(y), values + at, width * 4);
        icons << image;
    }
    return icons;
}

} // namespace

class DxdiagTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void displayAdapters_data();
    void displayAdapters();
    void printsWithoutDisplay_data();
    void printsWithoutDisplay();
    void windowOffersProgramIcon();
};

void DxdiagTest::displayAdapters_data()
{
    QTest::addColumn<QStringList>("files"); // under the fixture root, each "path=content"
    QTest::addColumn<QString>("shown");

    // A DRM uevent names the driver and the PCI id; when it is present, the driver and id are
    // shown.
    const QString drm =
        QStringLiteral("sys/class/drm/card0/device/uevent=DRIVER=virtio-pci\nPCI_ID=1AF4:1050\n");
    // Builds class, vendor and device files for one PCI slot, written as sysfs shows them with a
    // 0x prefix.
    const auto pci = [](const QString& slot, const QString& cls, const QString& vendor,
                        const QString& device) {
        const QString dir = QStringLiteral("sys/bus/pci/devices/0000:00:%1/").arg(slot);
        return QStringList{dir + QStringLiteral("class=0x%1\n").arg(cls),
                           dir + QStringLiteral("vendor=0x%1\n").arg(vendor),
                           dir + QStringLiteral("device=0x%1\n").arg(device)};
    };
    const QStringList gpu = pci(QStringLiteral("01.0"), QStringLiteral("030000"),
                                QStringLiteral("1af4"), QStringLiteral("1050"));
    // Class 020000 is not a display class, so this device never shows.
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
    // Class 030200 still counts as a display controller; with no name in the list, the ids are
    // shown in upper case.
    QTest::newRow("no driver, not in the list")
        << pci(QStringLiteral("01.0"), QStringLiteral("030200"), QStringLiteral("10de"),
               QStringLiteral("1c82")) +
               list
        << QStringLiteral("10DE:1C82");
    // Two controllers are joined with "; " in slot order.
    QTest::newRow("two controllers")
        << gpu +
               pci(QStringLiteral("03.0"), QStringLiteral("030000"), QStringLiteral("1b36"),
                   QStringLiteral("0100")) +
               list
        << QStringLiteral(
               "Red Hat, Inc. Virtio 1.0 GPU; Red Hat, Inc. QXL paravirtual graphic card");
    // With no display controller found, the text is "unknown".
    QTest::newRow("nothing to show") << network + list << QStringLiteral("unknown");
}

void DxdiagTest::displayAdapters()
{
    QFETCH(QStringList, files);
    QFETCH(QString, shown);

    // Each row gets its own temporary root, so files from one row never reach another.
    QTemporaryDir root;
    QVERIFY(root.isValid());
    for (const QString& file : files)
        QVERIFY(write(root.filePath(file.section(u'=', 0, 0)), file.section(u'=', 1).toUtf8()));
    HardwareSources sources;
    sources.sysfs = root.filePath(QStringLiteral("sys"));
    sources.pciIds = {root.filePath(QStringLiteral("usr/share/misc/pci.ids")),
                      root.filePath(QStringLiteral("usr/share/hwdata/pci.ids"))};
    // The leading :: picks the free function rather than this slot of the same name.
    QCOMPARE(::displayAdapters(sources), shown);
}

void DxdiagTest::printsWithoutDisplay_data()
{
    QTest::addColumn<bool>("named"); // DISPLAY names a display with no server there; else unset
    QTest::addColumn<QString>("platform"); // QT_QPA_PLATFORM; null: unset
    QTest::newRow("no display") << false << QString();
    QTest::newRow("no server at the display") << true << QString();
    QTest::newRow("no server at the display, xcb by name") << true << QStringLiteral("xcb");
}

// Started from a console, or over a remote shell, where there is no display at all, or one
// that is gone.
void DxdiagTest::printsWithoutDisplay()
{
    QFETCH(bool, named);
    QFETCH(QString, platform);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // All three are removed first, so only what the row asks for reaches the tool.
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(QString::fromLatin1(name));
    if (named) {
        const QString display = unusedDisplay();
        QVERIFY(!display.isEmpty());
        env.insert(QStringLiteral("DISPLAY"), display);
    }
    if (!platform.isNull())
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), platform);
    QProcess tool;
    tool.setProcessEnvironment(env);
    // KELVORA_DXDIAG is the built tool's path from the build; --print asks for the text output.
    tool.start(QStringLiteral(KELVORA_DXDIAG), {QStringLiteral("--print")});
    QVERIFY(tool.waitForFinished(30000));
    // On failure, the tool's error output becomes the message.
    QVERIFY2(tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0,
             tool.readAllStandardError().constData());
    const QStringList lines =
        QString::fromUtf8(tool.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    const QStringList labels = minimumLabels();
    // One line per minimum-list label, in the same order, each starting with its label.
    QCOMPARE(lines.size(), labels.size());
    for (int i = 0; i < lines.size(); ++i)
        QVERIFY2(lines[i].startsWith(labels[i]), qPrintable(lines[i]));
    // No screen to ask.
    QVERIFY(lines.contains(QStringLiteral("分辨率:unknown")));
    QVERIFY(lines.contains(QStringLiteral("屏幕色彩:unknown")));
}

// The built tool, not its sources: the icon comes from the tool's own resources, which a suite
// linked with the launcher's pictures would find whether the tool had them or not.
void DxdiagTest::windowOffersProgramIcon()
{
    XSession x;
    QVERIFY2(x.start(QSize(1024, 768), false), qPrintable(x.errorString()));
    QProcess tool;
    tool.setProcessEnvironment(x.environment());
    // The tool's error output goes straight to the test's own, to help when it fails to start.
    tool.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    tool.start(QStringLiteral(KELVORA_DXDIAG), {});
    QVERIFY2(tool.waitForStarted(), qPrintable(tool.errorString()));
    // Kills the tool and waits for it on every way out of the test.
    const auto stop = qScopeGuard([&tool] {
        tool.kill();
        tool.waitForFinished();
    });
    // Waits up to 30 seconds for the tool to map a window under its process id.
    QVERIFY(QTest::qWaitFor([&] { return !x.windowsOfPid(tool.processId()).isEmpty(); }, 30000));
    const quint64 window = x.windowsOfPid(tool.processId()).first();

    std::optional<QList<QImage>> offered;
    // Polling stops when the display could not be asked or icons are offered. An empty list means
    // the icon is not set yet, so polling goes on.
    const auto answered = [&] {
        offered = offeredIcons(x.display(), window);
        return !offered || !offered->isEmpty();
    };
    QVERIFY2(QTest::qWaitFor(answered, 10000), "the window offers no icon");
    // A stop caused by a failed query, not by an offered icon, fails here.
    QVERIFY(offered.has_value());
    // The icon file as the program's icon loader reads it.
    const QIcon program = forms::loadIcon(QStringLiteral(KELVORA_PROGRAM_ICON));
    QVERIFY(!program.availableSizes().isEmpty());
    // Exactly one offered icon for each size the icon file holds, each with the file's own pixels
    // for that size.
    QCOMPARE(offered->size(), program.availableSizes().size());
    for (const QSize size : program.availableSizes()) {
        const QImage expected =
            program.pixmap(size).toImage().convertToFormat(QImage::Format_ARGB32);
        QVERIFY2(offered->contains(expected),
                 qPrintable(QStringLiteral("%1 x %2: not offered, or not the icon's pixels")
                                .arg(size.width())
                                .arg(size.height())));
    }
}

QTEST_MAIN(DxdiagTest)
#include "tst_dxdiag.moc"
