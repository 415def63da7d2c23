/*
 * Builds the tool's window from the configuration entries: a form with one row per entry, and a
 * close button aligned right beneath it. The caller owns the returned widget and shows it.
 */
#include "window.h"

#include "forms/icon.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

std::unique_ptr<QWidget> configurationWindow(const QList<InfoLine>& lines)
{
    auto window = std::make_unique<QWidget>();
    window->setWindowTitle(QStringLiteral("您的电脑配置"));
    // Started from the launcher, it is one of the program's windows, and shows its icon.
    window->setWindowIcon(forms::loadIcon(QStringLiteral(":/assets/kelvoran.ico")));
    // These widgets and layouts start without a parent. The window takes them over when its layout
    // is set below.
    auto* form = new QFormLayout;
    for (const InfoLine& line : lines) {
        auto* value = new QLabel(line.value);
        // Values can be selected with the mouse, so they can be copied.
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        form->addRow(line.label, value);
    }
    auto* close = new QPushButton(QStringLiteral("关闭"));
    close->setAutoDefault(false);
    QObject::connect(close, &QPushButton::clicked, window.get(), &QWidget::close);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(window.get());
    layout->addLayout(form);
    layout->addLayout(buttons);
    // The window is fixed to its contents' size and cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    return window;
}
