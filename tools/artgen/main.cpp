/*
 * A command-line tool that draws every launcher picture, checks each against its expected byte
 * size, and only then writes them all into the directory given as its one argument. main sets the
 * offscreen platform unless one is already chosen, creates the QGuiApplication before any font
 * lookup, then checks the arguments and the required font families. The Output table pairs each
 * file name with its producing function and required size; the in-memory contents list is indexed
 * in the same order when writing. The exit status is 2 for a usage error, 1 for any check or write
 * failure, and 0 for success.
 */
#include "motifs.h"
#include "pictures.h"

#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QGuiApplication>
#include <cstdio>

namespace {

// One generated file: its name in the output directory, the function that produces its bytes, and
// the size it must have.
struct Output {
    const char* fileName;
    QByteArray (*make)();
    qsizetype size; // 0: no fixed size
};

// The launcher and its installer were built against these exact sizes.
const Output kOutputs[] = {
    {"background.bmp", pictures::background, 1'099'616},
    {"kelvoran.ico", pictures::launcherIcon, 3774},
    {"kelvora.png", pictures::launcherIconPng, 0},
    {"info.ico", pictures::infoIcon, 3262},
    {"how2play.jpg", pictures::how2play, 3754},
    {"directx.bmp", pictures::directx, 6138},
    {"clubname.bmp", pictures::clubName, 13'522},
    {"gamelogo.bmp", pictures::gameLogo, 32'454},
};

// A substituted font would silently change every byte of the lettering.
bool fontsPresent()
{
    const QStringList families = QFontDatabase::families();
    for (const QString& family :
         {motifs::kSansFamily, motifs::kCjkSansFamily, motifs::kCjkSerifFamily}) {
        if (!families.contains(family)) {
            std::fprintf(stderr, "kelvora-artgen: font \"%s\" is not installed\n",
                         qPrintable(family));
            return false;
        }
    }
    return true;
}

} // namespace

int main(int argc, char* argv[])
{
    // Only QPainter and fonts are needed; no display.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);

    const QStringList args = QCoreApplication::arguments();
    // The list includes the program name, so exactly one directory argument is accepted.
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: kelvora-artgen OUTPUT_DIR\n");
        return 2;
    }
    if (!fontsPresent())
        return 1;

    // Draw everything before writing anything, so a failed check leaves the old files alone.
    QList<QByteArray> contents;
    for (const Output& out : kOutputs) {
        contents.append(out.make());
        // A size of 0 skips the check, as for kelvora.png.
        if (out.size != 0 && contents.last().size() != out.size) {
            std::fprintf(stderr, "kelvora-artgen: %s came out %lld bytes, expected %lld\n",
                         out.fileName, (long long)contents.last().size(), (long long)out.size);
            return 1;
        }
    }

    const QDir dir(args[1]);
    // Creates the directory and any missing parents, and succeeds if it already exists.
    if (!dir.mkpath(QStringLiteral("."))) {
        std::fprintf(stderr, "kelvora-artgen: cannot create %s\n", qPrintable(args[1]));
        return 1;
    }
    for (qsizetype i = 0; i < contents.size(); ++i) {
        QFile file(dir.filePath(QString::fromLatin1(kOutputs[i].fileName)));
        // Truncate keeps a longer old file from leaving stale bytes, and a short write counts as
        // failure. Files written before a failure stay written.
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            file.write(contents[i]) != contents[i].size()) {
            std::fprintf(stderr, "kelvora-artgen: cannot write %s\n", qPrintable(file.fileName()));
            return 1;
        }
    }
    return 0;
}
