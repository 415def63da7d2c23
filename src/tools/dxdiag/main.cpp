// kelvora-dxdiag: shows this computer's configuration beside the simulator's minimum one, for
// the hardware window's "查看您电脑配置". --print writes the same lines to standard output.
#include "systeminfo.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTextStream>
#include <QVBoxLayout>
#include <QWidget>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("kelvora-dxdiag"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Shows this computer's configuration."));
    parser.addHelpOption();
    const QCommandLineOption print(QStringLiteral("print"),
                                   QStringLiteral("Write the configuration to standard output and exit."));
    parser.addOption(print);
    parser.process(app);

    const QList<InfoLine> lines = systemConfiguration();
    if (parser.isSet(print)) {
        QTextStream out(stdout);
        for (const InfoLine& line : lines)
            out << line.label << line.value << '\n';
        return 0;
    }

    QWidget window;
    window.setWindowTitle(QStringLiteral("您的电脑配置"));
    auto* form = new QFormLayout;
    for (const InfoLine& line : lines) {
        auto* value = new QLabel(line.value);
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        form->addRow(line.label, value);
    }
    auto* close = new QPushButton(QStringLiteral("关闭"));
    close->setAutoDefault(false);
    QObject::connect(close, &QPushButton::clicked, &window, &QWidget::close);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(&window);
    layout->addLayout(form);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    window.show();
    return QApplication::exec();
}
