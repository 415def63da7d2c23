#pragma once

#include <QByteArray>
#include <QFileDevice>
#include <QString>
#include <QStringList>

// Stand-in programs are small /bin/sh scripts; these are the pieces they share.

inline constexpr QFileDevice::Permissions kExecutableMode =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
    QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther |
    QFileDevice::ExeOther; // 0755
inline constexpr QFileDevice::Permissions kPlainMode =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
    QFileDevice::ReadOther; // 0644

// Quotes text for /bin/sh so that any path (spaces, quotes, $) reaches the script unchanged.
QString shellQuote(const QString& text);

// Shell line that appends "<cwd>|<args joined by space>" to logFile: the record that lets a
// test check both where and how a program was started.
QString logLine(const QString& logFile);

// Removes any file or folder at path and creates its missing parent folders, so that a case
// can overwrite what the previous one left there.
bool clearPath(const QString& path);

// Writes content at path (after clearPath) with those permissions. A new file rather than an
// overwrite, so a copy that is still running keeps its own text.
bool writeFile(const QString& path, const QByteArray& content,
               QFileDevice::Permissions permissions);

// writeFile() of a "#!/bin/sh" script made of those lines.
bool writeScript(const QString& path, const QStringList& lines,
                 QFileDevice::Permissions permissions = kExecutableMode);

// Lines of a log written by logLine(), oldest first; empty while nothing has been started.
QStringList readLog(const QString& logFile);
