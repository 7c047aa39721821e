/*
 * Hands bytes to write() until all are taken, retrying after an interrupting signal and keeping
 * strerror's text on failure.
 */
#include "export/standardoutput.h"

#include <cerrno>
#include <cstring>
#include <unistd.h>

bool StandardOutput::write(std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t n = ::write(STDOUT_FILENO, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR)
            continue;
        // A zero-byte write sets no errno.
        if (n <= 0) {
            failure_ = std::strerror(n < 0 ? errno : EIO);
            return false;
        }
        bytes.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}
