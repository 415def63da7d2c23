#pragma once

#include "systeminfo.h"

#include <QWidget>

#include <memory>

// The tool's one window: the configuration, one labelled line each, and a close button.
std::unique_ptr<QWidget> configurationWindow(const QList<InfoLine>& lines);
