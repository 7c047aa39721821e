#include "standarderror.h"

#include <algorithm>
#include <cstdio>

void sayOnStandardError(std::string line)
{
    std::replace(line.begin(), line.end(), '\r', ' ');
    std::fprintf(stderr, "kavora: %s\n", line.c_str());
    std::fflush(stderr);
}
