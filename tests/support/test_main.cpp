// Every test program runs inside a QApplication (offscreen in CI), so widget
// tests and plain tests share one entry point.
#include "leftovers.h"
#include "needs_root.h"

#include <QApplication>
#include <QFontDatabase>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <unistd.h>

namespace {

// With KAVORA_NO_SKIPS=1 (CI sets it) a skipped test fails: a machine that lacks
// what a test needs must not pass for one that ran it. A skip the test marked
// excused is the machine's choice (see needs_root.h), and passes. The failure
// says the skip's own reason, which names what the test lacked (a package, a
// folder others may pass through, ...): a summary that shows failures alone
// shows that too.
class SkipsFail : public ::testing::EmptyTestEventListener {
    void OnTestEnd(const ::testing::TestInfo& info) override
    {
        const ::testing::TestResult& result = *info.result();
        if (!result.Skipped() || markedSkipExcused(result))
            return;
        std::string reason;
        for (int i = 0; i < result.total_part_count(); ++i)
            if (result.GetTestPartResult(i).skipped() && *result.GetTestPartResult(i).message())
                reason += std::string(reason.empty() ? "" : "; ") + result.GetTestPartResult(i).message();
        ADD_FAILURE() << "skipped, and KAVORA_NO_SKIPS=1 turns skips into failures: "
                      << (reason.empty() ? "the test gave no reason" : reason)
                      << (markedNeedsRoot(result) ? "; this test needs root: run the tests as root" : "");
    }
};

// A temporary folder of the program's own, made in the one it was given and
// made TMPDIR for the program and what it starts, with a home in it; removed when main ends
// (never by a forked child's exit). Empty when it could not be made, and in a
// death test's child, which works in its parent's and may not reach the end
// of main.
class OwnTemporaryFolder {
public:
    OwnTemporaryFolder(int argc, char** argv)
    {
        for (int i = 1; i < argc; ++i)
            if (std::string_view(argv[i]).starts_with("--gtest_internal_run_death_test"))
                return;
        const char* given = std::getenv("TMPDIR");
        std::string path = std::string(given && *given ? given : "/tmp") + "/kavora-tests-XXXXXX";
        if (!::mkdtemp(path.data()) || ::setenv("TMPDIR", path.c_str(), 1) != 0)
            return;
        path_ = path;
        // A home of its own as well, for the program and every program it
        // starts: nothing is written into the person's own (a font cache
        // above all), and a home that cannot be written changes nothing.
        const std::filesystem::path home = path_ / "home";
        std::error_code error;
        std::filesystem::create_directories(home / ".cache", error);
        std::filesystem::create_directories(home / ".config", error);
        if (!error) {
            ::setenv("HOME", home.c_str(), 1);
            ::setenv("XDG_CACHE_HOME", (home / ".cache").c_str(), 1);
            ::setenv("XDG_CONFIG_HOME", (home / ".config").c_str(), 1);
        }
    }
    ~OwnTemporaryFolder()
    {
        std::error_code ignored;
        if (!path_.empty())
            std::filesystem::remove_all(path_, ignored);
    }
    OwnTemporaryFolder(const OwnTemporaryFolder&) = delete;
    OwnTemporaryFolder& operator=(const OwnTemporaryFolder&) = delete;
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

// A test leaves the temporary folder as it found it, at any depth (the home
// in it too): what it leaves there fails it, and is removed.
class LeavesNothing : public ::testing::EmptyTestEventListener {
public:
    explicit LeavesNothing(std::filesystem::path dir) : dir_(std::move(dir)) {}

private:
    void OnTestStart(const ::testing::TestInfo&) override { before_ = TestSupport::treeEntries(dir_); }
    void OnTestEnd(const ::testing::TestInfo&) override
    {
        std::string left;
        for (const std::string& entry : TestSupport::removeLeftovers(dir_, before_))
            left += " \"" + entry + "\"";
        if (!left.empty())
            ADD_FAILURE() << "left in the temporary folder " << dir_ << ":" << left;
    }

    std::filesystem::path dir_;
    TestSupport::TreeEntries before_;
};

// What a run of only skipped tests ends with, so that ctest counts it as
// skipped (tests/CMakeLists.txt); a run with a failure ends with 1 as ever.
constexpr int kAllSkipped = 77;

}

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Made before the application, which puts its runtime folder there when
    // XDG_RUNTIME_DIR is unset, and so removed after it.
    const OwnTemporaryFolder temporary(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    // ctest lists the tests after each build of the program: that needs no
    // application, and is quicker without one.
    if (GTEST_FLAG_GET(list_tests))
        return RUN_ALL_TESTS();
    QApplication app(argc, argv);
    // Listeners hear a test's end in reverse order: appended after the
    // printer, these fail the test before the printer reports it.
    ::testing::TestEventListeners& listeners = ::testing::UnitTest::GetInstance()->listeners();
    if (!temporary.path().empty()) {
        // fontconfig writes its font caches into the home's cache folder once
        // for the process, when fonts are first asked for, where the system's
        // are out of date (as on a fresh machine): asked for here, before the
        // first test, they are no test's leftover, and what appears there
        // later still is.
        static_cast<void>(QFontDatabase::families());
        listeners.Append(new LeavesNothing(temporary.path()));
    }
    if (qEnvironmentVariable("KAVORA_NO_SKIPS") == QLatin1String("1"))
        listeners.Append(new SkipsFail);
    const int status = RUN_ALL_TESTS();
    const ::testing::UnitTest& run = *::testing::UnitTest::GetInstance();
    return status == 0 && run.skipped_test_count() > 0 && run.successful_test_count() == 0 ? kAllSkipped : status;
}
