#pragma once

#include <QString>

namespace platform {

// Starts a program and returns its task id (the process id) once it has started, without
// waiting for it. The path is used as given: a relative path is relative to the working
// directory, never searched for on PATH, never handed to a shell, and gets no arguments.
// Window style 1 (a normal window with the focus) is what every program here is started
// with; on Linux a program shows its own windows as it likes, so the style is accepted
// and not passed on. Paths into the Windows system folder name kelvora's own stand-in
// tools. Throws forms::Error when nothing could be started.
qint64 startProgram(const QString& path, int windowStyle);

} // namespace platform
