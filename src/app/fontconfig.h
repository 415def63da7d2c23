#pragma once

#include <future>

namespace app {

// Starts reading the system's font configuration (its files and the font caches) on a thread
// of its own. The application's construction spends most of its time waiting for the display
// server, and the first caption would otherwise read the configuration while the window waits
// for it. Wait on the result before the first font is looked up: fontconfig reads its
// configuration once per process, and two first readers would each read it.
std::future<void> readFontConfiguration();

} // namespace app
