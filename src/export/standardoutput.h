#pragma once
// Standard output taking a table: every byte, or the system's reason why not
// (a full disk, a closed pipe), for the one line that says it.
#include <string>
#include <string_view>

class StandardOutput {
public:
    // False once a write failed; failure() then says why.
    bool write(std::string_view bytes);
    const std::string& failure() const { return failure_; }

private:
    std::string failure_;
};
