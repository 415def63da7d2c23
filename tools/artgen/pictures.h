#pragma once

#include <QByteArray>

// One function per file in assets/; each returns the file's complete bytes.
namespace pictures {

QByteArray background();      // background.bmp
QByteArray launcherIcon();    // kelvoran.ico
QByteArray launcherIconPng(); // kelvora.png
QByteArray infoIcon();        // info.ico
QByteArray how2play();        // how2play.jpg
QByteArray directx();         // directx.bmp
QByteArray clubName();        // clubname.bmp
QByteArray gameLogo();        // gamelogo.bmp

} // namespace pictures
