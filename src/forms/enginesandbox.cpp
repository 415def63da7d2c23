#include "enginesandbox.h"

#include <QCoreApplication>
#include <QProcess>
#include <QStringList>

#include <unistd.h>

namespace forms {

namespace {

// Root, or a set-user-ID or set-group-ID start: the engine treats them the same.
bool runsAsRoot()
{
    uid_t realUid = 0, effectiveUid = 0, savedUid = 0;
    gid_t realGid = 0, effectiveGid = 0, savedGid = 0;
    if (getresuid(&realUid, &effectiveUid, &savedUid) != 0 ||
        getresgid(&realGid, &effectiveGid, &savedGid) != 0)
        return true;
    return realUid == 0 || effectiveUid != realUid || savedUid != realUid ||
           effectiveGid != realGid || savedGid != realGid;
}

// The engine's own arguments: QTWEBENGINE_CHROMIUM_FLAGS when it is set, else the program's
// arguments after "--webEngineArgs" (none without it).
QStringList engineArguments()
{
    if (qEnvironmentVariableIsSet("QTWEBENGINE_CHROMIUM_FLAGS"))
        return QProcess::splitCommand(qEnvironmentVariable("QTWEBENGINE_CHROMIUM_FLAGS"));
    const QStringList arguments = QCoreApplication::arguments();
    const qsizetype separator = arguments.indexOf(QStringLiteral("--webEngineArgs"));
    return separator < 0 ? QStringList() : arguments.mid(separator + 1);
}

// "--no-sandbox", "-no-sandbox", with or without a value; "--" ends the switches.
bool optsOutOfSandbox(const QStringList& arguments)
{
    for (const QString& argument : arguments) {
        if (argument == QLatin1String("--"))
            return false;
        QStringView name(argument);
        if (!name.startsWith(u'-'))
            continue;
        name = name.sliced(name.startsWith(u"--") ? 2 : 1);
        if (name.left(name.indexOf(u'=')) == u"no-sandbox")
            return true;
    }
    return false;
}

} // namespace

bool engineSandboxRefused()
{
    // Set at all, even empty: the engine then runs without its sandbox.
    if (qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX"))
        return false;
    return runsAsRoot() && !optsOutOfSandbox(engineArguments());
}

} // namespace forms
