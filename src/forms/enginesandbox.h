#pragma once

#include <QProcessEnvironment>
#include <QStringList>

namespace forms {

// The web engine will not run its sandbox as root, nor with differing real and effective ids:
// asked to, it ends the whole process. True when that would happen to a process started with
// these arguments (the program's name first) and this environment, as root or not, unless the
// user has opted out of the sandbox in one of the ways the engine itself reads.
bool engineSandboxRefused(const QStringList& arguments, const QProcessEnvironment& environment,
                          bool asRoot);

// The same for this process.
bool engineSandboxRefused();

} // namespace forms
