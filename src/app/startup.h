#pragma once

class QCoreApplication;

namespace app {

// Qt's own texts, and the web engine's, in the program's language, for as long as
// application lives.
void installQtTranslations(QCoreApplication* application);

// The program: the application object, its fonts, icon, version and translations, then the
// launcher window as the start-up window. Returns the exit status.
int run(int argc, char** argv);

} // namespace app
