/*
 * Gathers the configuration lines from /etc/os-release, uname, /proc, sysfs, the PCI name list,
 * and Qt's screen and GL context. Each helper returns text and falls back to another source or to
 * "unknown" or "none" when a file is missing. systemConfiguration calls the helpers in label
 * order. displayAdapters tries the kernel's DRM cards first and otherwise the PCI display
 * controllers, named from pci.ids. openGlRenderer is called separately by the caller, so a console
 * --print never makes a GL context.
 */
#include "systeminfo.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QRegularExpression>
#include <QScreen>
#include <QStringList>
#include <QSysInfo>

#include <sys/utsname.h>

#include <algorithm>
#include <cmath>

namespace {

QStringList linesOf(const QString& path)
{
    QFile file(path);
    // An unreadable or missing file gives no lines, so callers fall back rather than fail.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    // Dropping empty parts also drops the blank piece after the final newline.
    return QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
}

// "key<blanks>:<blanks>value" lines, as /proc/cpuinfo and /proc/meminfo have them.
QStringList valuesOf(const QStringList& lines, const QString& key)
{
    QStringList values;
    for (const QString& line : lines) {
        const qsizetype colon = line.indexOf(u':');
        // A colon at position 0, or no colon at all, skips the line. Keys are trimmed, so "model
        // name\t: x" matches "model name".
        if (colon > 0 && line.left(colon).trimmed() == key)
            values << line.mid(colon + 1).trimmed();
    }
    return values;
}

QString operatingSystem()
{
    QString name = QSysInfo::prettyProductName();
    // The last PRETTY_NAME line wins. Twelve characters is the length of the prefix, and the
    // quotes are removed, so PRETTY_NAME="Example OS" gives Example OS.
    for (const QString& line : linesOf(QStringLiteral("/etc/os-release"))) {
        if (line.startsWith(QStringLiteral("PRETTY_NAME=")))
            name = line.mid(12).remove(u'"');
    }
    utsname kernel{};
    if (uname(&kernel) == 0) {
        // Kernel name, release and machine are appended in parentheses. If uname fails, only the
        // distribution's name remains.
        name += QStringLiteral(" (%1 %2 %3)").arg(QString::fromLocal8Bit(kernel.sysname),
                                                  QString::fromLocal8Bit(kernel.release),
                                                  QString::fromLocal8Bit(kernel.machine));
    }
    return name;
}

QString processor()
{
    const QStringList info = linesOf(QStringLiteral("/proc/cpuinfo"));
    const QStringList models = valuesOf(info, QStringLiteral("model name"));
    // Only the first model name is used. If cpuinfo has none, Qt's architecture name is used
    // instead.
    QString text = models.isEmpty() ? QSysInfo::currentCpuArchitecture() : models.first();
    // There is one "processor" line per logical CPU. Eight lines append " x 8", and a single CPU
    // appends nothing.
    const qsizetype count = valuesOf(info, QStringLiteral("processor")).size();
    if (count > 1)
        text += QStringLiteral(" x %1").arg(count);
    const QStringList mhz = valuesOf(info, QStringLiteral("cpu MHz"));
    if (!mhz.isEmpty())
        text += QStringLiteral(", %1MHz").arg(std::lround(mhz.first().toDouble()));
    return text;
}

QString memory()
{
    const QStringList total = valuesOf(linesOf(QStringLiteral("/proc/meminfo")), QStringLiteral("MemTotal"));
    if (total.isEmpty())
        return QStringLiteral("unknown");
    // "16316416 kB" gives its first field, 16316416, then integer division by 1024 gives
    // "15934MB". A non-numeric field becomes 0.
    return QStringLiteral("%1MB").arg(total.first().section(u' ', 0, 0).toLongLong() / 1024);
}

// The kernel's display drivers, with the PCI ids of their cards.
QStringList drmCards(const QString& sysfs)
{
    QStringList cards;
    const QDir drm(sysfs + QStringLiteral("/class/drm"));
    // Only "card" followed by nothing but digits is accepted, so longer entry names beside the
    // cards are skipped.
    const QRegularExpression card(QStringLiteral("^card\\d+$"));
    for (const QString& entry : drm.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        if (!card.match(entry).hasMatch())
            continue;
        const QStringList uevent = linesOf(drm.filePath(entry + QStringLiteral("/device/uevent")));
        QString driver, pciId;
        for (const QString& line : uevent) {
            if (line.startsWith(QStringLiteral("DRIVER=")))
                driver = line.mid(7);
            else if (line.startsWith(QStringLiteral("PCI_ID=")))
                pciId = line.mid(7);
        }
        // A card whose uevent has no DRIVER line is left out. A card without a PCI_ID is listed by
        // driver alone.
        if (!driver.isEmpty())
            cards << (pciId.isEmpty() ? driver : QStringLiteral("%1 %2").arg(driver, pciId));
    }
    return cards;
}

struct PciDevice {
    QByteArray vendor; // "8086", four lower-case hex digits as the name list has them
    QByteArray device;
};

// Display controllers are PCI class 0x03. Without a display driver loaded (a container, a
// virtual machine, a card no driver claims) they are still listed on the bus.
QList<PciDevice> pciDisplayControllers(const QString& sysfs)
{
    // Reads the first line, trimmed and lowercased. A missing file gives an empty array, which
    // fails the class test below and skips the device.
    const auto hex = [](const QString& path) {
        QFile file(path); // "0x8086"
        return file.open(QIODevice::ReadOnly) ? file.readLine().trimmed().toLower() : QByteArray();
    };
    QList<PciDevice> found;
    const QDir bus(sysfs + QStringLiteral("/bus/pci/devices"));
    for (const QString& entry : bus.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        const QString dir = bus.filePath(entry) + u'/';
        // The class reads like "0x030000", and its first byte 0x03 marks a display controller.
        if (!hex(dir + QStringLiteral("class")).startsWith("0x03"))
            continue;
        // Cutting "0x" leaves the four digits compared with pci.ids. If either id is unreadable,
        // the entry is dropped at the next step.
        const QByteArray vendor = hex(dir + QStringLiteral("vendor")).mid(2);
        const QByteArray device = hex(dir + QStringLiteral("device")).mid(2);
        if (!vendor.isEmpty() && !device.isEmpty())
            found.append({vendor, device});
    }
    return found;
}

// "Vendor Device" from the PCI name list: a vendor at the start of a line, its devices on the
// lines under it after one tab, each as four hex digits, two blanks and the name. Empty if
// the list does not name the device.
QString pciName(const QString& listPath, const PciDevice& pci)
{
    QFile list(listPath);
    if (!list.open(QIODevice::ReadOnly))
        return {};
    // Skips the four-digit id and trims the blanks before the name.
    const auto nameAfterId = [](const QByteArray& entry) {
        return QString::fromUtf8(entry.mid(4)).trimmed();
    };
    QString vendor;
    while (!list.atEnd()) {
        const QByteArray line = list.readLine();
        if (line.startsWith('#') || line.trimmed().isEmpty())
            continue;
        if (!line.startsWith('\t')) {
            // The next vendor, or the class lists that follow the last one.
            if (!vendor.isEmpty() || line.startsWith("C "))
                return {};
            if (line.left(4).toLower() == pci.vendor)
                vendor = nameAfterId(line);
        } else if (!vendor.isEmpty() && !line.startsWith("\t\t") &&
                   line.mid(1, 4).toLower() == pci.device) {
            return vendor + u' ' + nameAfterId(line.mid(1));
        }
    }
    return {};
}

// The adapters, then the window system Qt draws on and what draws GL on it.
QString graphics(const QString& glRenderer)
{
    // Any part may be empty and then drops out with its separator: adapters "A", platform "xcb"
    // and renderer "R" give "A (xcb, R)". With no platform or renderer, the result is just "A".
    QString system = QGuiApplication::platformName();
    if (!glRenderer.isEmpty())
        system = system.isEmpty() ? glRenderer : QStringLiteral("%1, %2").arg(system, glRenderer);
    const QString adapters = displayAdapters();
    return system.isEmpty() ? adapters : QStringLiteral("%1 (%2)").arg(adapters, system);
}

// "/proc/asound/cards" names each card on a line " 0 [PCH    ]: HDA-Intel - HDA Intel PCH".
QString sound()
{
    QStringList cards;
    // The greedy ".*" puts the capture after the last " - ", so a name containing " - " would be
    // cut. Several cards are joined with "; ".
    const QRegularExpression card(QStringLiteral("^\\s*\\d+\\s+\\[.*\\]:.* - (.+)$"));
    for (const QString& line : linesOf(QStringLiteral("/proc/asound/cards"))) {
        const QRegularExpressionMatch m = card.match(line);
        if (m.hasMatch())
            cards << m.captured(1).trimmed();
    }
    return cards.isEmpty() ? QStringLiteral("none") : cards.join(QStringLiteral("; "));
}

} // namespace

QString displayAdapters(const HardwareSources& sources)
{
    // The PCI scan and the name list are used only when no DRM card has a driver.
    QStringList adapters = drmCards(sources.sysfs);
    if (adapters.isEmpty()) {
        // Takes the first name list that exists. If none exists, every controller is shown by its
        // numbers.
        const auto list = std::find_if(sources.pciIds.begin(), sources.pciIds.end(),
                                       [](const QString& path) { return QFileInfo::exists(path); });
        for (const PciDevice& pci : pciDisplayControllers(sources.sysfs)) {
            const QString name = list == sources.pciIds.end() ? QString() : pciName(*list, pci);
            // An unnamed controller with vendor "8086" and device "abcd" shows as "8086:ABCD".
            adapters << (name.isEmpty()
                             ? QString::fromLatin1(pci.vendor + ':' + pci.device).toUpper()
                             : name);
        }
    }
    return adapters.isEmpty() ? QStringLiteral("unknown") : adapters.join(QStringLiteral("; "));
}

QString openGlRenderer()
{
    QOpenGLContext context;
    QOffscreenSurface surface;
    // The surface takes the context's requested format before either is created, so makeCurrent
    // can pair them.
    surface.setFormat(context.format());
    surface.create();
    // Either failure gives an empty renderer, which graphics leaves out of its line.
    if (!context.create() || !context.makeCurrent(&surface))
        return {};
    const auto* name = reinterpret_cast<const char*>(context.functions()->glGetString(GL_RENDERER));
    const QString renderer = QString::fromUtf8(name).trimmed();
    context.doneCurrent();
    return renderer;
}

QList<InfoLine> systemConfiguration(const QString& glRenderer)
{
    // Without a display (--print from a console) there is no screen to ask.
    const QScreen* screen = qobject_cast<QGuiApplication*>(QCoreApplication::instance())
                                ? QGuiApplication::primaryScreen()
                                : nullptr;
    // Physical pixels: a logical 1280x800 screen at ratio 2 shows as "2560X1600".
    const QSize pixels = screen ? screen->size() * screen->devicePixelRatio() : QSize();
    const QString unknown = QStringLiteral("unknown");
    return {
        {QStringLiteral("操作系统:"), operatingSystem()},
        {QStringLiteral("CPU:"), processor()},
        {QStringLiteral("内存:"), memory()},
        {QStringLiteral("显示卡:"), graphics(glRenderer)},
        {QStringLiteral("声卡:"), sound()},
        {QStringLiteral("分辨率:"),
         screen ? QStringLiteral("%1X%2").arg(pixels.width()).arg(pixels.height()) : unknown},
        {QStringLiteral("屏幕色彩:"),
         screen ? QStringLiteral("%1位").arg(screen->depth()) : unknown},
    };
}
