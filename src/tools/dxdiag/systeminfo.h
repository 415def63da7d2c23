#pragma once

#include <QList>
#include <QString>

// This computer's configuration, one entry for each line of the hardware window's minimum
// list, in the same order and with the same labels, so that the two compare line by line.
struct InfoLine {
    QString label; // "内存:"
    QString value; // "15934MB"
};

// Needs a QGuiApplication: resolution and colour depth are the primary screen's.
QList<InfoLine> systemConfiguration();
