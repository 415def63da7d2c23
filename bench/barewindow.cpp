// The yardsticks of kelvora-bench: the least a Qt program does to show a window of the
// launcher's size, and (built with KELVORA_BENCH_WEBVIEW) the same with a web view in the
// news pane's place, made before the first show and loading the page given as argument; with
// --software first, the view draws in software as the launcher's does.
#include <QApplication>
#include <QWidget>

#ifdef KELVORA_BENCH_WEBVIEW
#include <QQuickWindow>
#include <QUrl>
#include <QWebEngineView>

#include <cstring>
#endif

int main(int argc, char** argv)
{
#ifdef KELVORA_BENCH_WEBVIEW
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    const char* page = argc > 1 ? argv[argc - 1] : nullptr;
    if (argc > 2 && std::strcmp(argv[1], "--software") == 0)
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
#endif
    QApplication app(argc, argv);
    QWidget window;
    window.setFixedSize(681, 585);
    QPalette palette = window.palette();
    palette.setColor(QPalette::Window, QColor(0x6b, 0x4f, 0xa0));
    window.setPalette(palette);
    window.setAutoFillBackground(true);
#ifdef KELVORA_BENCH_WEBVIEW
    auto* view = new QWebEngineView(&window);
    view->setGeometry(0, 288, 385, 289);
    if (page)
        view->load(QUrl(QString::fromLocal8Bit(page)));
#endif
    window.show();
    return app.exec();
}
