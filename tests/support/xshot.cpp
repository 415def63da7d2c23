// kelvora-test-xshot <window id | 0 for the root window> <out.png>
//
// Grabs a window of the test display as the X server shows it. A separate program, because the
// suites that need it run the program under test on that display while they themselves may
// run on another platform (or none).
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <cstdio>

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3) {
        std::fprintf(stderr, "usage: kelvora-test-xshot <window id | 0> <out.png>\n");
        return 2;
    }
    bool ok = false;
    // Base 0: xdotool prints ids in decimal, xprop and xwininfo in hex.
    const quint64 wid = args.at(1).toULongLong(&ok, 0);
    QScreen* screen = app.primaryScreen();
    if (!ok || !screen) {
        std::fprintf(stderr, "kelvora-test-xshot: bad window id or no screen\n");
        return 2;
    }
    const QPixmap shot = screen->grabWindow(WId(wid));
    if (shot.isNull() || !shot.save(args.at(2), "PNG")) {
        std::fprintf(stderr, "kelvora-test-xshot: cannot grab window %s\n", qPrintable(args.at(1)));
        return 1;
    }
    return 0;
}
