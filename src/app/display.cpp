#include "display.h"

#include <QByteArray>
#include <QList>
#include <QtGlobal>

#include <cstring>

namespace app {

namespace {

// The platform asked for, by -platform (which wins) or QT_QPA_PLATFORM, without its options;
// empty for Qt's default.
QByteArray platformAskedFor(int argc, char** argv)
{
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "-platform") == 0 || std::strcmp(argv[i], "--platform") == 0)
            return QByteArray(argv[i + 1]).split(':').first();
    }
    return qgetenv("QT_QPA_PLATFORM").split(':').first();
}

} // namespace

bool displayFound(int argc, char** argv)
{
    if (!qEnvironmentVariableIsEmpty("DISPLAY"))
        return true;
    const QByteArray platform = platformAskedFor(argc, argv);
    // Qt's default may still find a Wayland desktop; xcb asked for by name needs X.
    if (platform.isEmpty())
        return !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
    return platform != "xcb";
}

} // namespace app
