#pragma once

#include "forms/fonts.h"
#include "support/httpserver.h"
#include "support/xsession.h"

#include <QProcessEnvironment>

// For suites that build the launcher in this process: a local server answers for the club's
// host, the web engine is pointed at it (before it starts), and the run time's fonts are in.
inline bool serveNews(TestHttpServer& server, const QByteArray& page = "<html><body>news</body></html>")
{
    if (!server.start())
        return false;
    server.setPage(QStringLiteral("/get.htm"), page);
    applyToCurrentProcess(webTestEnvironment(QProcessEnvironment::systemEnvironment(), server.port()));
    forms::installFontSubstitutes();
    return true;
}
