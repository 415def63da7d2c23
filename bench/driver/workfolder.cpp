/*
 * Wraps a tool's run in a temporary folder made by mkdtemp. The folder is removed after a normal
 * return or a usage exit, and kept, with its path printed, when body throws a standard exception.
 */
#include "workfolder.h"

#include <cstdio>
#include <exception>
#include <filesystem>
#include <stdlib.h>

namespace bench {

int inWorkFolder(const char* program, int failed,
                 const std::function<int(const std::string& folder)>& body)
{
    std::string folder;
    try {
        std::string pattern = std::string("/tmp/") + program + "-XXXXXX";
        if (!mkdtemp(pattern.data())) {
            std::fprintf(stderr, "%s: cannot make a work folder\n", program);
            return failed;
        }
        folder = pattern;
        const int status = body(folder);
        std::filesystem::remove_all(folder);
        return status;
    } catch (const UsageShown&) {
        std::filesystem::remove_all(folder);
        return 0;
    } catch (const std::exception& e) {
        std::error_code ignored;
        // A folder that body left empty holds no logs worth pointing at, so it is removed and the
        // message leaves out the path.
        if (!folder.empty() && std::filesystem::is_empty(folder, ignored)) {
            std::filesystem::remove(folder, ignored);
            folder.clear();
        }
        std::fprintf(stderr, "%s: %s%s%s\n", program, e.what(), folder.empty() ? "" : "; logs in ",
                     folder.c_str());
        return failed;
    }
}

} // namespace bench
