#include "enginesandbox.h"

#include <QCoreApplication>
#include <QProcess>
#include <QRegularExpression>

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

// The engine's own arguments: QTWEBENGINE_CHROMIUM_FLAGS when it is set (even empty), else the
// program's arguments after "--webEngineArgs", which the engine finds whatever its case; none
// without either.
QStringList engineArguments(const QStringList& arguments, const QProcessEnvironment& environment)
{
    if (environment.contains(QStringLiteral("QTWEBENGINE_CHROMIUM_FLAGS")))
        return QProcess::splitCommand(environment.value(QStringLiteral("QTWEBENGINE_CHROMIUM_FLAGS")));
    static const QRegularExpression separator(
        QRegularExpression::anchoredPattern(QStringLiteral("--webEngineArgs")),
        QRegularExpression::CaseInsensitiveOption);
    const qsizetype at = arguments.indexOf(separator);
    return at < 0 ? QStringList() : arguments.mid(at + 1);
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

bool engineSandboxRefused(const QStringList& arguments, const QProcessEnvironment& environment,
                          bool asRoot)
{
    // Set at all, even empty: the engine then runs without its sandbox.
    if (!asRoot || environment.contains(QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX")))
        return false;
    return !optsOutOfSandbox(engineArguments(arguments, environment));
}

bool engineSandboxRefused()
{
    return engineSandboxRefused(QCoreApplication::arguments(), QProcessEnvironment::systemEnvironment(),
                                runsAsRoot());
}

} // namespace forms
