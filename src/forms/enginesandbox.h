#pragma once

namespace forms {

// The web engine will not run its sandbox as root, nor with differing real and effective ids:
// asked to, it ends the whole process. True when that would happen here, unless the user has
// opted out of the sandbox in one of the ways the engine itself reads.
bool engineSandboxRefused();

} // namespace forms
