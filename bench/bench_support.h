#pragma once
// What the benchmark programs share: a console reporter that keeps each
// benchmark's time per iteration (the median when repeated), a run that gives
// the ratio of two of them, paired repetitions of two operations, and the
// floor of every save.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <time.h>
#include <vector>

namespace BenchSupport {

class RatioReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> times;
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& r : runs) {
            if (r.run_type == Run::RT_Iteration && !times.count(r.run_name.str()))
                times[r.run_name.str()] = r.GetAdjustedRealTime();
            if (r.run_type == Run::RT_Aggregate && r.aggregate_name == "median")
                times[r.run_name.str()] = r.GetAdjustedRealTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

// "--rounds=N" on the command line: the number of paired rounds (taken out
// before the benchmark library reads the rest); 41 without it.
inline int roundsArg(int& argc, char** argv)
{
    int rounds = 41;
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]).rfind("--rounds=", 0) == 0) {
            rounds = std::max(1, std::atoi(argv[i] + 9));
            for (int j = i; j + 1 < argc; ++j)
                argv[j] = argv[j + 1];
            --argc;
            break;
        }
    }
    return rounds;
}

// Runs the benchmarks the command line selects; the time of `measured` over that
// of `baseline`, or 0 when either did not run.
inline double runForRatio(int& argc, char** argv, const std::string& measured, const std::string& baseline)
{
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    const auto m = reporter.times.find(measured);
    const auto b = reporter.times.find(baseline);
    if (m == reporter.times.end() || b == reporter.times.end() || b->second <= 0)
        return 0;
    return m->second / b->second;
}

// The seconds a paired round counts: the wall clock, or, with
// KAVORA_BENCH_CLOCK=cpu in the environment, what this thread spent on a
// processor (its own code and the system calls it made), which a machine busy
// with other work leaves nearly as it is.
inline double secondsNow()
{
    static const bool cpu = [] {
        const char* clock = std::getenv("KAVORA_BENCH_CLOCK");
        return clock && std::string(clock) == "cpu";
    }();
    if (cpu) {
        timespec now{};
        ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Paired repetitions: each round times `measured` and its floor back to back,
// in a random order, `batch` calls each, and keeps the ratio of the two; the
// median of the rounds' ratios is the result, so that load on the machine that
// comes and goes hits both sides of a round alike. `idle`, when given, runs
// untimed after each side, as the program's idle time would; `setUpMeasured`,
// when given, untimed before each call of `measured`. Prints a line naming both.
inline double pairedRatio(const char* measuredName, const std::function<void()>& measured,
                          const char* floorName, const std::function<void()>& floor,
                          const std::function<void()>& idle = {}, int rounds = 41, int batch = 1,
                          const std::function<void()>& setUpMeasured = {})
{
    auto timed = [batch, &idle](const std::function<void()>& op, const std::function<void()>& setUp = {}) {
        double seconds = 0;
        for (int i = 0; i < batch; ++i) {
            if (setUp)
                setUp();
            const double start = secondsNow();
            op();
            seconds += secondsNow() - start;
        }
        if (idle)
            idle();
        return seconds;
    };
    if (setUpMeasured)   // warm both up
        setUpMeasured();
    measured();
    floor();
    std::mt19937 coin(20101);
    std::vector<double> ratios, measuredTimes, floorTimes;
    for (int r = 0; r < rounds; ++r) {
        double m = 0, f = 0;
        if (coin() & 1) {
            m = timed(measured, setUpMeasured);
            f = timed(floor);
        } else {
            f = timed(floor);
            m = timed(measured, setUpMeasured);
        }
        if (f > 0)
            ratios.push_back(m / f);
        measuredTimes.push_back(m / batch);
        floorTimes.push_back(f / batch);
    }
    if (ratios.empty())
        return 0;
    auto medianOf = [](std::vector<double>& v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    const double median = medianOf(ratios);
    std::printf("%s / %s: median %.2fx over %zu paired rounds (quartiles %.2fx .. %.2fx; medians %.3f ms / %.3f ms)\n",
                measuredName, floorName, median, ratios.size(), ratios[ratios.size() / 4],
                ratios[ratios.size() * 3 / 4], medianOf(measuredTimes) * 1e3, medianOf(floorTimes) * 1e3);
    return median;
}

// The least a safe save can do with `bytes`: write them to a new file beside
// `target`, fsync it and rename it over `target`. False on any failure.
inline bool plainWriteFsyncRename(const std::string& target, const std::string& bytes)
{
    const std::string temp = target + ".new";
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const bool ok = fd >= 0 && ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size()) &&
                    ::fsync(fd) == 0;
    return fd >= 0 && ::close(fd) == 0 && ok && std::rename(temp.c_str(), target.c_str()) == 0;
}

}
