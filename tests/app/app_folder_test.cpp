// The program started from an application folder of its own, as a person
// starts a copy: it works in the folder its executable lies in, found from
// the bytes the system gives for it. Where that folder's name cannot be
// used, its one message names the folder, escaped, and says why and what to
// do, and nothing is written.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>
#include <QTemporaryDir>
#include "child_guard.h"
#include "platform/core/text.h"
#include "virtual_screen.h"

namespace {

namespace fs = std::filesystem;

// The program copied into `folder` (made with the folders above it), started
// there offscreen with a home of its own in `own`; it runs until `done`
// (given what it wrote on standard error so far) or two minutes pass, and is
// then ended. What it wrote on standard error.
std::string startIn(const std::string& folder, const QTemporaryDir& own, const std::function<bool(const std::string&)>& done)
{
    fs::create_directories(folder);
    fs::copy_file(KAVORA_EXECUTABLE, folder + "/kavora");
    const std::string home = own.path().toStdString();
    std::vector<std::string> env{"QT_QPA_PLATFORM=offscreen", "TZ=America/New_York", "LC_ALL=C.UTF-8",
                                 "HOME=" + home + "/home", "XDG_CONFIG_HOME=" + home + "/config",
                                 "XDG_DATA_HOME=" + home + "/data", "XDG_CACHE_HOME=" + home + "/cache",
                                 "ASAN_OPTIONS=detect_leaks=0"};
    fs::create_directory(home + "/home");
    int err[2];
    if (::pipe2(err, O_CLOEXEC) != 0)
        return "no pipe";
    TestSupport::ChildGuard child(TestSupport::startProgram(folder + "/kavora", {}, env, err[1]));
    ::close(err[1]);
    std::string errors;
    const auto until = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    while (!done(errors) && std::chrono::steady_clock::now() < until) {
        pollfd in{err[0], POLLIN, 0};
        if (::poll(&in, 1, 200) <= 0)
            continue;
        char buffer[4096];
        const ssize_t n = ::read(err[0], buffer, sizeof buffer);
        if (n > 0)
            errors.append(buffer, static_cast<size_t>(n));
        else if (n == 0)
            break;   // it ended
    }
    ::close(err[0]);
    return errors;
}

}

TEST(ApplicationFolder, AStartFindsItsFolderFromItsBytesOrNamesItAndSaysWhy)
{
    const std::string tail = " has a name that is not UTF-8 (shown here read as Mac Roman), and Kavora can only "
                             "use folders whose names are: rename it, or move the program into a folder whose "
                             "name is, and start Kavora again.";
    const struct {
        const char* what;
        std::string below;     // the application folder, below the test's folder
        std::string atFault;   // the folder named, below the test's folder; none where it starts
        const char* which;
    } cases[] = {
        {"a name in UTF-8", "Kavora caf\xC3\xA9", "", ""},
        {"a name in Latin-1", "Kavora caf\xE9", "Kavora caf\xE9", " that holds the program"},
        {"a folder above in Latin-1", "caf\xE9/Kavora", "caf\xE9", ", on the way to the program's own folder,"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QTemporaryDir top, own;
        ASSERT_TRUE(top.isValid() && own.isValid());
        const std::string folder = top.path().toStdString() + "/" + c.below;
        const std::string data = folder + "/kavora Data";
        if (c.atFault.empty()) {
            // It starts there: its data folder is made beside it.
            const std::string errors = startIn(folder, own, [&](const std::string&) { return fs::exists(data); });
            EXPECT_TRUE(fs::is_directory(data)) << errors;
            fs::remove_all(top.path().toStdString());
            continue;
        }
        const std::string said = "kavora: Error in reading program data folder: the folder " +
                                 Quoted(top.path().toStdString() + "/" + c.atFault) + c.which + tail + "\n";
        const std::string errors = startIn(folder, own, [&](const std::string& errors) {
            return errors.find(said) != std::string::npos;
        });
        EXPECT_NE(errors.find(said), std::string::npos) << errors;
        EXPECT_EQ(errors.find("\"\""), std::string::npos) << "no empty name: " << errors;
        // Nothing written: no data folder, no preferences.
        EXPECT_FALSE(fs::exists(data));
        EXPECT_FALSE(fs::exists(own.path().toStdString() + "/config"));
        EXPECT_FALSE(fs::exists(own.path().toStdString() + "/data"));
        // Qt cannot name what lies in a folder whose name it cannot hold.
        fs::remove_all(top.path().toStdString());
    }
}
