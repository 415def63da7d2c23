#pragma once

namespace app {

// The program: the application object, its fonts, icon, version and translations, then the
// launcher window as the start-up window. Returns the exit status.
int run(int argc, char** argv);

} // namespace app
