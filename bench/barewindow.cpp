// The yardsticks of kelvora-bench: the least a Qt program does to show a window of the
// launcher's size; with --captions, the same window painting the launcher's captions in its
// faces, sizes, weights and smoothing (one of each kind it draws); and (built with
// KELVORA_BENCH_WEBVIEW) the same with a web view in the news pane's place, made before the
// first show and loading the page given as argument; with --software first, the view draws in
// software as the launcher's does.
#include <QApplication>
#include <QWidget>

#include <cstring>
#include <memory>

#ifdef KELVORA_BENCH_WEBVIEW
#include <QQuickWindow>
#include <QUrl>
#include <QWebEngineView>
#else
#include <QPainter>
#endif

namespace {

#ifndef KELVORA_BENCH_WEBVIEW
// The launcher's faces: the Ming face its "宋体" stands for, drawn without smoothing at 9 pt
// (12 pixels) and 12 pt (16), and the heavy sans face of the club's host, smoothed.
QFont ming(int pixels, bool bold)
{
    QFont font(QStringLiteral("AR PL UMing CN"));
    font.setPixelSize(pixels);
    font.setBold(bold);
    font.setStyleStrategy(QFont::NoAntialias);
    return font;
}

QFont heavy(int pixels)
{
    QFont font;
    font.setFamilies(
        {QStringLiteral("Noto Sans CJK SC Black"), QStringLiteral("Noto Sans CJK SC")});
    font.setPixelSize(pixels);
    return font;
}

class CaptionedWindow : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override
    {
        struct Caption {
            QRect box;
            QFont font;
            QColor colour;
            int flags;
            const char* text;
        };
        const Caption captions[] = {
            {{8, 16, 233, 17}, ming(12, true), Qt::white, Qt::TextWordWrap,
             "当前版本号:Trivo(07.03.23)"},
            {{400, 384, 273, 65}, ming(12, true), QColor(0xff, 0x00, 0xff), Qt::TextWordWrap,
             "尽情享受来自云步星坊俱乐部带来的音乐游戏!"},
            {{520, 32, 81, 33}, ming(12, false), Qt::black, Qt::AlignCenter, "进入游戏"},
            {{400, 456, 281, 25}, heavy(16), QColor(0xff, 0xff, 0x00), Qt::AlignHCenter,
             KELVORA_CLUB_HOST},
            {{456, 488, 185, 25}, ming(16, true), QColor(0xff, 0x00, 0x00), Qt::TextWordWrap,
             "点击成为云步星坊会员"},
        };
        QPainter painter(this);
        for (const Caption& c : captions) {
            painter.setFont(c.font);
            painter.setPen(c.colour);
            painter.drawText(c.box, c.flags, QString::fromUtf8(c.text));
        }
    }
};
#endif

} // namespace

int main(int argc, char** argv)
{
#ifdef KELVORA_BENCH_WEBVIEW
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    const char* page = argc > 1 ? argv[argc - 1] : nullptr;
    if (argc > 2 && std::strcmp(argv[1], "--software") == 0)
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    QApplication app(argc, argv);
    QWidget window;
#else
    const bool captions = argc > 1 && std::strcmp(argv[1], "--captions") == 0;
    QApplication app(argc, argv);
    std::unique_ptr<QWidget> made(captions ? new CaptionedWindow : new QWidget);
    QWidget& window = *made;
#endif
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
