#include "startup.h"

#include "forms/fonts.h"
#include "forms/icon.h"
#include "forms/runtime.h"
#include "launcher/kelvoran.h"

#include <QApplication>
#include <QIcon>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace app {

int run(int argc, char** argv)
{
    // No Qt::AA_ShareOpenGLContexts: it would load the GL driver before the first paint. The
    // web browser control gives the web engine its shared context when it loads it.
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("kelvora"));
    QApplication::setApplicationVersion(QStringLiteral("6.12.0011"));
    QApplication::setWindowIcon(forms::loadIcon(QStringLiteral(":/assets/kelvoran.ico")));
    forms::installFontSubstitutes();

    // The program speaks Chinese whatever the desktop's language, so do Qt's own buttons.
    QTranslator qtTranslator;
    if (qtTranslator.load(QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("qtbase"),
                          QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtTranslator);

    forms::Runtime runtime;
    return runtime.run(launcher::kelvoran());
}

} // namespace app
