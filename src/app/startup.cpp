#include "startup.h"

#include "fontconfig.h"
#include "forms/fonts.h"
#include "forms/icon.h"
#include "forms/runtime.h"
#include "launcher/kelvoran.h"
#include "platform/display.h"

#include <QApplication>
#include <QIcon>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <cstdio>

namespace app {

void installQtTranslations(QCoreApplication* application)
{
    // The program speaks Chinese whatever the desktop's language, so do Qt's own buttons and
    // the news pane's menu.
    for (const QString& catalogue : {QStringLiteral("qtbase"), QStringLiteral("qtwebengine")}) {
        auto* translator = new QTranslator(application);
        const QLocale chinese(QLocale::Chinese, QLocale::China);
        if (translator->load(chinese, catalogue, QStringLiteral("_"),
                             QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
            QCoreApplication::installTranslator(translator);
        else
            delete translator;
    }
}

int run(int argc, char** argv)
{
    // Without this, Qt aborts and advises reinstalling the program. The line is in English as
    // well: without a desktop the terminal may well be one that cannot show Chinese.
    platform::DisplayCheck display(argc, argv);
    if (!display.found()) {
        std::fputs("kelvora: 需要图形桌面，未找到显示器（DISPLAY 未设置或无法连接）。 / kelvora "
                   "needs a graphical desktop: no display found (DISPLAY is not set or cannot be "
                   "reached).\n",
                   stderr);
        return 1;
    }
    std::future<void> fontConfiguration = readFontConfiguration();
    // No Qt::AA_ShareOpenGLContexts: it would load the GL driver before the first paint. The
    // web browser control gives the web engine its shared context when it loads it.
    QApplication application(argc, argv);
    display.release(); // the application has a connection of its own now
    fontConfiguration.wait();
    QApplication::setApplicationName(QStringLiteral("kelvora"));
    QApplication::setApplicationVersion(QStringLiteral("6.12.0011"));
    QApplication::setWindowIcon(forms::loadIcon(QStringLiteral(":/assets/kelvoran.ico")));
    forms::installFontSubstitutes();

    installQtTranslations(&application);

    forms::Runtime runtime;
    return runtime.run(launcher::kelvoran());
}

} // namespace app
