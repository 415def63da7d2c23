#pragma once

namespace app {

// False when the program would start on X (the default platform, or xcb asked for by name)
// with no display to reach: Qt would abort with advice to reinstall it. Looks only at the
// environment and the program's arguments, before QApplication exists.
bool displayFound(int argc, char** argv);

} // namespace app
