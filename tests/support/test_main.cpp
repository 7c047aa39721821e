// Every test program runs inside a QApplication (offscreen in CI), so widget
// tests and plain tests share one entry point.
#include <QApplication>
#include <gtest/gtest.h>

namespace {

// With KAVORA_NO_SKIPS=1 (CI sets it) a skipped test fails: a machine that lacks
// what a test needs must not pass for one that ran it.
class SkipsFail : public ::testing::EmptyTestEventListener {
    void OnTestEnd(const ::testing::TestInfo& info) override
    {
        if (info.result()->Skipped())
            ADD_FAILURE() << "skipped, and KAVORA_NO_SKIPS=1 turns skips into failures; "
                             "install what the test needs (scripts/deps.sh)";
    }
};

}

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    if (qEnvironmentVariable("KAVORA_NO_SKIPS") == QLatin1String("1")) {
        // Before the printer, so the test is reported as failed, not skipped.
        auto& listeners = ::testing::UnitTest::GetInstance()->listeners();
        auto* printer = listeners.Release(listeners.default_result_printer());
        listeners.Append(new SkipsFail);
        if (printer)
            listeners.Append(printer);
    }
    return RUN_ALL_TESTS();
}
