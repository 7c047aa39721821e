#pragma once
// What a piece of code wrote on standard error, as a terminal would get it.
#include <gtest/gtest.h>
#include <cstdio>
#include <functional>
#include <string>
#include <unistd.h>

namespace TestSupport {

inline std::string SaidOnStandardError(const std::function<void()>& say)
{
    std::FILE* caught = std::tmpfile();
    EXPECT_NE(caught, nullptr);
    if (!caught)
        return {};
    std::fflush(stderr);
    const int saved = ::dup(STDERR_FILENO);
    ::dup2(::fileno(caught), STDERR_FILENO);
    say();
    std::fflush(stderr);
    ::dup2(saved, STDERR_FILENO);
    ::close(saved);
    std::rewind(caught);
    std::string text;
    char block[4096];
    for (size_t n; (n = std::fread(block, 1, sizeof block, caught)) > 0;)
        text.append(block, n);
    std::fclose(caught);
    return text;
}

}
