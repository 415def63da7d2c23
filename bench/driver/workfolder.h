#pragma once

#include <functional>
#include <string>

namespace bench {

// Runs body in a fresh folder under /tmp named after the program, which holds the logs of what
// it starts, and returns body's status. The folder goes once body returns; when body throws,
// the error is said on the error output with where the logs are (an empty folder goes), and
// `failed` is returned.
// Thrown by body once it has only printed its usage: the run ends there with status 0.
struct UsageShown {};

int inWorkFolder(const char* program, int failed,
                 const std::function<int(const std::string& folder)>& body);

} // namespace bench
