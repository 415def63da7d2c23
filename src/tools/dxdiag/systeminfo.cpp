#include "systeminfo.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QScreen>
#include <QStringList>
#include <QSysInfo>

#include <sys/utsname.h>

#include <cmath>

namespace {

QStringList linesOf(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    return QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
}

// "key<blanks>:<blanks>value" lines, as /proc/cpuinfo and /proc/meminfo have them.
QStringList valuesOf(const QStringList& lines, const QString& key)
{
    QStringList values;
    for (const QString& line : lines) {
        const qsizetype colon = line.indexOf(u':');
        if (colon > 0 && line.left(colon).trimmed() == key)
            values << line.mid(colon + 1).trimmed();
    }
    return values;
}

QString operatingSystem()
{
    QString name = QSysInfo::prettyProductName();
    for (const QString& line : linesOf(QStringLiteral("/etc/os-release"))) {
        if (line.startsWith(QStringLiteral("PRETTY_NAME=")))
            name = line.mid(12).remove(u'"');
    }
    utsname kernel{};
    if (uname(&kernel) == 0) {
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
    QString text = models.isEmpty() ? QSysInfo::currentCpuArchitecture() : models.first();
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
    return QStringLiteral("%1MB").arg(total.first().section(u' ', 0, 0).toLongLong() / 1024);
}

// The kernel's display drivers with their PCI ids, then the window system Qt draws on.
QString graphics()
{
    QStringList cards;
    const QDir drm(QStringLiteral("/sys/class/drm"));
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
        if (!driver.isEmpty())
            cards << (pciId.isEmpty() ? driver : QStringLiteral("%1 %2").arg(driver, pciId));
    }
    const QString found = cards.isEmpty() ? QStringLiteral("unknown") : cards.join(QStringLiteral("; "));
    return QStringLiteral("%1 (%2)").arg(found, QGuiApplication::platformName());
}

// "/proc/asound/cards" names each card on a line " 0 [PCH    ]: HDA-Intel - HDA Intel PCH".
QString sound()
{
    QStringList cards;
    const QRegularExpression card(QStringLiteral("^\\s*\\d+\\s+\\[.*\\]:.* - (.+)$"));
    for (const QString& line : linesOf(QStringLiteral("/proc/asound/cards"))) {
        const QRegularExpressionMatch m = card.match(line);
        if (m.hasMatch())
            cards << m.captured(1).trimmed();
    }
    return cards.isEmpty() ? QStringLiteral("none") : cards.join(QStringLiteral("; "));
}

} // namespace

QList<InfoLine> systemConfiguration()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QSize pixels = screen ? screen->size() * screen->devicePixelRatio() : QSize();
    return {
        {QStringLiteral("操作系统:"), operatingSystem()},
        {QStringLiteral("CPU:"), processor()},
        {QStringLiteral("内存:"), memory()},
        {QStringLiteral("显示卡:"), graphics()},
        {QStringLiteral("声卡:"), sound()},
        {QStringLiteral("分辨率:"), QStringLiteral("%1X%2").arg(pixels.width()).arg(pixels.height())},
        {QStringLiteral("屏幕色彩:"), QStringLiteral("%1位").arg(screen ? screen->depth() : 0)},
    };
}
