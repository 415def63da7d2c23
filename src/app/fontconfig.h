#pragma once

#include <future>

namespace app {

// Starts reading the system's font configuration (its files and the font caches, some 6 ms) on
// a thread of its own, to overlap the application's construction (the platform plugin, the
// connection to the display), which takes longer; else the first caption reads it while the
// window waits. Wait on the result before the first font is looked up: fontconfig reads its
// configuration once per process, and two first readers would each read it.
std::future<void> readFontConfiguration();

} // namespace app
