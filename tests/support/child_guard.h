#pragma once
// A child process a test forked. The guard kills it (SIGKILL) and reaps it
// when it goes, so a test that fails or returns early never leaves a child
// behind holding ctest's output pipe until the timeout. In the child itself
// (fork gave 0), or when fork failed, the guard does nothing.
#include <cerrno>
#include <csignal>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

namespace TestSupport {

class ChildGuard {
public:
    explicit ChildGuard(pid_t pid) : pid_(pid) {}
    ~ChildGuard() { kill(); }
    ChildGuard(const ChildGuard&) = delete;
    ChildGuard& operator=(const ChildGuard&) = delete;

    // Kills and reaps the child now.
    void kill()
    {
        if (pid_ <= 0)
            return;
        ::kill(pid_, SIGKILL);
        wait();
    }
    // Waits for the child to end; its wait status (-1 when there was none).
    int wait()
    {
        int status = -1;
        if (pid_ > 0) {
            while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
            }
        }
        pid_ = -1;
        return status;
    }

private:
    pid_t pid_;
};

}
