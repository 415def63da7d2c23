#include "fontconfig.h"

#include <fontconfig/fontconfig.h>

namespace app {

std::future<void> readFontConfiguration()
{
    // Qt reads the same configuration, through the same library, when its font database is
    // first asked; read once, it is shared by the whole process.
    return std::async(std::launch::async, [] { FcInit(); });
}

} // namespace app
