#pragma once

#include <QtGlobal>

namespace platform {

// The shell's document opener, with the parameters of its Windows declaration: owner window,
// verb, file, parameters, working folder, show command; ANSI texts. A result above 32 means
// the shell took the request. On Linux an http or https address is opened with the
// desktop's URL handler (xdg-open, found on PATH, started detached, the address as its one
// argument, in the given working folder, no shell in between); other verbs and files fail.
// Without xdg-open it fails too, and says so in one line on the error output.
using HWND = quint32;
using ShellExecuteProc = qint32 (*)(HWND owner, const char* verb, const char* file,
                                     const char* parameters, const char* directory, qint32 showCommand);

// Result codes the stand-in gives for failures.
inline constexpr qint32 kFileNotFound = 2;
inline constexpr qint32 kNoAssociation = 31;

qint32 shellExecute(HWND owner, const char* verb, const char* file, const char* parameters,
                    const char* directory, qint32 showCommand);

} // namespace platform
