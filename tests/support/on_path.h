#pragma once
// Whether a program is installed where a shell with the tests' PATH finds it.
#include <algorithm>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace TestSupport {

inline bool OnPath(const std::string& name)
{
    const char* path = std::getenv("PATH");
    const std::string folders = path ? path : "";
    for (size_t at = 0; at <= folders.size();) {
        const size_t end = std::min(folders.find(':', at), folders.size());
        const std::string folder = folders.substr(at, end - at);
        if (!folder.empty() && ::access((folder + "/" + name).c_str(), X_OK) == 0)
            return true;
        at = end + 1;
    }
    return false;
}

}
