#include "display.h"

#include <QByteArray>
#include <QList>
#include <QtGlobal>

#include <xcb/xcb.h>

#include <cstring>

namespace platform {

namespace {

// The value given to one of Qt's own options, which it takes with one dash or two ("-display
// :1", "--display :1"); null if the option is not there.
const char* qtOption(int argc, char** argv, const char* name)
{
    for (int i = 1; i + 1 < argc; ++i) {
        const char* argument = argv[i];
        if (std::strncmp(argument, "--", 2) == 0)
            ++argument;
        if (std::strcmp(argument, name) == 0)
            return argv[i + 1];
    }
    return nullptr;
}

// The platform asked for, by -platform (which wins) or QT_QPA_PLATFORM, without its options;
// empty for Qt's default.
QByteArray platformAskedFor(int argc, char** argv)
{
    if (const char* platform = qtOption(argc, argv, "-platform"))
        return QByteArray(platform).split(':').first();
    return qgetenv("QT_QPA_PLATFORM").split(':').first();
}

} // namespace

DisplayCheck::DisplayCheck(int argc, char** argv)
{
    const QByteArray platform = platformAskedFor(argc, argv);
    // Qt's default may still find a Wayland desktop; xcb asked for by name needs X.
    const bool onX =
        platform.isEmpty() ? qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") : platform == "xcb";
    if (!onX) {
        m_found = true;
        return;
    }
    // The X platform takes its display from -display before DISPLAY, and connects as here.
    const char* option = qtOption(argc, argv, "-display");
    const QByteArray display = option ? QByteArray(option) : qgetenv("DISPLAY");
    if (display.isEmpty())
        return;
    m_connection = xcb_connect(display.constData(), nullptr);
    m_found = xcb_connection_has_error(m_connection) == 0;
    if (!m_found)
        release();
}

DisplayCheck::~DisplayCheck()
{
    release();
}

void DisplayCheck::release()
{
    if (m_connection)
        xcb_disconnect(m_connection);
    m_connection = nullptr;
}

} // namespace platform
