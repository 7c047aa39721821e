#pragma once
// A command-line program of the project run as a person runs it from a
// terminal: with the test's preferences, no display, and what it wrote on
// each stream kept.
#include <gtest/gtest.h>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace TestSupport {

// How a run ended: its status, what it wrote on each stream.
struct Ending {
    int status = -1;
    std::string out, err;
    // Standard error's lines.
    std::vector<std::string> errLines() const
    {
        std::vector<std::string> lines;
        for (size_t at = 0; at < err.size();) {
            const size_t end = std::min(err.find('\n', at), err.size());
            lines.push_back(err.substr(at, end - at));
            at = end + 1;
        }
        return lines;
    }
};

// Runs `program` with `args`, the preferences in `prefsFolder`, no display and
// `extra` added to the environment; standard output to `outputFile` when
// given. `inChild`, when given, runs in the new process before the program.
inline Ending runCommand(const QString& program, const QStringList& args, const QString& prefsFolder,
                         const QProcessEnvironment& extra = {}, const QString& outputFile = {},
                         const std::function<void()>& inChild = {})
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), prefsFolder);
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    for (const QString& key : extra.keys())
        env.insert(key, extra.value(key));
    p.setProcessEnvironment(env);
    if (!outputFile.isEmpty())
        p.setStandardOutputFile(outputFile);
    if (inChild)
        p.setChildProcessModifier(inChild);
    p.start(program, args);
    Ending r;
    if (!p.waitForFinished(120000)) {
        p.kill();
        p.waitForFinished();
        ADD_FAILURE() << program.toStdString() << " did not end";
        return r;
    }
    r.status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : 128;
    r.out = p.readAllStandardOutput().toStdString();
    r.err = p.readAllStandardError().toStdString();
    return r;
}

}
