#pragma once

#include <QByteArray>
#include <QFile>
#include <QTemporaryFile>
#include <QtGlobal>

#include <cstdio>
#include <unistd.h>

// Sends this process's error output to a file for as long as one of these lives, and Qt's
// messages there as in the program, through Qt's own handler rather than the test log.
class ErrorOutputCapture {
public:
    ErrorOutputCapture() : m_handler(qInstallMessageHandler(nullptr))
    {
        if (!m_file.open())
            return;
        std::fflush(stderr);
        m_saved = ::dup(STDERR_FILENO);
        if (m_saved >= 0 && ::dup2(m_file.handle(), STDERR_FILENO) < 0) {
            ::close(m_saved);
            m_saved = -1;
        }
    }
    ~ErrorOutputCapture()
    {
        std::fflush(stderr);
        if (m_saved >= 0) {
            ::dup2(m_saved, STDERR_FILENO);
            ::close(m_saved);
        }
        qInstallMessageHandler(m_handler);
    }
    ErrorOutputCapture(const ErrorOutputCapture&) = delete;
    ErrorOutputCapture& operator=(const ErrorOutputCapture&) = delete;

    bool isValid() const { return m_saved >= 0; }
    // All that was written since it began.
    QByteArray written() const
    {
        std::fflush(stderr);
        QFile file(m_file.fileName());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)");
    }

private:
    QTemporaryFile m_file;
    QtMessageHandler m_handler;
    int m_saved = -1;
};
