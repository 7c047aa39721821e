// Every test program runs inside a QApplication (offscreen in CI), so widget
// tests and plain tests share one entry point.
#include "needs_root.h"

#include <QApplication>
#include <gtest/gtest.h>

namespace {

// With KAVORA_NO_SKIPS=1 (CI sets it) a skipped test fails: a machine that lacks
// what a test needs must not pass for one that ran it.
class SkipsFail : public ::testing::EmptyTestEventListener {
    void OnTestEnd(const ::testing::TestInfo& info) override
    {
        if (!info.result()->Skipped())
            return;
        const char* remedy = markedNeedsRoot(*info.result()) ? "this test needs root: run the tests as root"
                                                             : "install what the test needs (scripts/deps.sh)";
        ADD_FAILURE() << "skipped, and KAVORA_NO_SKIPS=1 turns skips into failures; " << remedy;
    }
};

}

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    if (qEnvironmentVariable("KAVORA_NO_SKIPS") == QLatin1String("1")) {
        // Listeners hear a test's end in reverse order: appended after the
        // printer, this one fails the test before the printer reports it.
        ::testing::UnitTest::GetInstance()->listeners().Append(new SkipsFail);
    }
    return RUN_ALL_TESTS();
}
