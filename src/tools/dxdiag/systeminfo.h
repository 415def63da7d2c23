#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// This computer's configuration, one entry for each line of the hardware window's minimum
// list, in the same order and with the same labels, so that the two compare line by line.
struct InfoLine {
    QString label; // "内存:"
    QString value; // "15934MB"
};

// Where the graphics line looks. Tests point these at a folder tree of their own.
struct HardwareSources {
    QString sysfs = QStringLiteral("/sys");
    // The system's PCI name list, where each distribution puts it; the first found is read.
    QStringList pciIds = {QStringLiteral("/usr/share/misc/pci.ids"),
                          QStringLiteral("/usr/share/hwdata/pci.ids")};
};

// The display adapters: the kernel's display drivers with their PCI ids; without any, the PCI
// display controllers by name, or by vendor:device numbers where no name list is installed.
// "unknown" if there are none.
QString displayAdapters(const HardwareSources& sources = {});

// The name the GL driver gives its renderer ("llvmpipe (LLVM 15.0.6, 256 bits)", a card's
// name), empty if no GL context can be made. Needs a QGuiApplication; loads the GL driver.
QString openGlRenderer();

// Resolution and colour depth are the primary screen's, "unknown" without a QGuiApplication.
// glRenderer, if given, is named beside the window system on the graphics line.
QList<InfoLine> systemConfiguration(const QString& glRenderer = {});
