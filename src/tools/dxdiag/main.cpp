// kelvora-dxdiag: shows this computer's configuration beside the simulator's minimum one, for
// the hardware window's "查看您电脑配置". --print writes the same lines to standard output.
#include "platform/display.h"
#include "systeminfo.h"
#include "window.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QTextStream>

#include <memory>

int main(int argc, char* argv[])
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Shows this computer's configuration."));
    parser.addHelpOption();
    const QCommandLineOption print(
        QStringLiteral("print"),
        QStringLiteral("Write the configuration to standard output and exit."));
    parser.addOption(print);

    // Read before the application object is made: printing needs no display, and without one
    // a QApplication cannot be made at all.
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    parser.parse(arguments);
    platform::DisplayCheck display(argc, argv);
    const bool console = parser.isSet(print) && !display.found();
    const std::unique_ptr<QCoreApplication> application =
        console ? std::make_unique<QCoreApplication>(argc, argv)
                : std::make_unique<QApplication>(argc, argv);
    display.release(); // the application has a connection of its own now
    QCoreApplication::setApplicationName(QStringLiteral("kelvora-dxdiag"));
    parser.process(*application);

    if (parser.isSet(print)) {
        QTextStream out(stdout);
        for (const InfoLine& line : systemConfiguration())
            out << line.label << line.value << '\n';
        return 0;
    }

    const std::unique_ptr<QWidget> window =
        configurationWindow(systemConfiguration(openGlRenderer()));
    window->show();
    return QApplication::exec();
}
