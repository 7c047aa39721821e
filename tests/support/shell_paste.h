#pragma once
// A command a message gives, pasted into /bin/sh as a person pastes it, and
// names a shell would run something of if it took them for more than one
// word.
#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryFile>
#include <algorithm>
#include <string>
#include <vector>

namespace TestSupport {

// Names as anyone who may add a user or pick a folder may give them. Taken
// apart by a shell, each runs `touch pwned` in the shell's folder, or names
// its `decoy` folder ($HOME is "decoy" there), or both.
inline const std::vector<std::string>& HostileNames()
{
    static const std::vector<std::string> names = {
        "$(touch pwned)",
        "`touch pwned`",
        "\"; touch pwned; \"",
        "'; touch pwned; '",
        "\\'$(touch pwned)\\'",
        "x\\",
        "$HOME",
        "decoy\ntouch pwned",
        "it's \"$(touch pwned)\" `touch pwned`",
    };
    return names;
}

// Names that hold what ends a line (a carriage return, a line feed, the
// Unicode line separator), then a line a shell would run: shown as they are,
// each would make a line of a message that looks like a command.
inline const std::vector<std::string>& LineBreakingNames()
{
    static const std::vector<std::string> names = {
        "kavora Data\r    touch pwned #",
        "kavora Data\n    touch pwned #",
        "x\r$(touch pwned)",
        "x\n`touch pwned`",
        "x\r; touch pwned #",
        "\r    touch pwned",
        "x\xE2\x80\xA8    touch pwned",
    };
    return names;
}

struct Pasted {
    int status = -1;
    std::string err;
};

// Runs `command` as /bin/sh reads it, in `folder` with HOME "decoy" and
// `binFirst` (when given) first on PATH. The shell reads it from a file, so
// that it gets the bytes as they are, UTF-8 or not.
inline Pasted PasteIntoShell(const std::string& command, const QString& folder, const QString& binFirst = {})
{
    Pasted pasted;
    QTemporaryFile script;
    if (!script.open() || script.write(command.data(), qint64(command.size())) != qint64(command.size()) ||
        !script.flush()) {
        ADD_FAILURE() << "the command could not be written for the shell";
        return pasted;
    }
    QProcess sh;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), QStringLiteral("decoy"));
    if (!binFirst.isEmpty())
        env.insert(QStringLiteral("PATH"), binFirst + ":" + env.value(QStringLiteral("PATH")));
    sh.setProcessEnvironment(env);
    sh.setWorkingDirectory(folder);
    sh.start(QStringLiteral("/bin/sh"), {script.fileName()});
    if (!sh.waitForFinished(30000)) {
        sh.kill();
        sh.waitForFinished();
        ADD_FAILURE() << "/bin/sh did not end: " << command;
        return pasted;
    }
    pasted.status = sh.exitStatus() == QProcess::NormalExit ? sh.exitCode() : 128;
    pasted.err = sh.readAllStandardError().toStdString();
    return pasted;
}

// Each line of `text` as a person sees it (a carriage return or a line feed
// ends one) pasted alone into /bin/sh in `folder`: none runs anything a name
// in it held, so none makes `pwned` there.
inline void ExpectNoLineRunsAName(const std::string& text, const QString& folder)
{
    for (size_t at = 0; at <= text.size();) {
        const size_t end = std::min(text.find_first_of("\r\n", at), text.size());
        const std::string line = text.substr(at, end - at);
        at = end + 1;
        if (line.empty())
            continue;
        PasteIntoShell(line, folder);
        EXPECT_FALSE(QFileInfo::exists(folder + "/pwned")) << "ran: " << line;
        QFile::remove(folder + "/pwned");
    }
}

// A program `name` in `bin` that records, each ended by a NUL, the value of
// the environment's `variable` (empty when none is named) and then each of
// its arguments, in the file `record`.
inline void WriteRecordingProgram(const QString& bin, const QString& name, const QString& record,
                                  const QString& variable = {})
{
    QDir().mkpath(bin);
    QFile program(bin + "/" + name);
    ASSERT_TRUE(program.open(QIODevice::WriteOnly));
    const QString value = variable.isEmpty() ? QString() : "\"$" + variable + "\" ";
    program.write(("#!/bin/sh\nprintf '%s\\0' " + value + "\"$@\" > '" + record + "'\n").toUtf8());
    program.close();
    ASSERT_TRUE(program.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
}

// What the recording program recorded: its words, in order.
inline std::vector<std::string> RecordedWords(const QString& record)
{
    QFile file(record);
    std::vector<std::string> words;
    if (!file.open(QIODevice::ReadOnly))
        return words;
    const std::string bytes = file.readAll().toStdString();
    for (size_t at = 0; at < bytes.size();) {
        const size_t end = bytes.find('\0', at);
        words.push_back(bytes.substr(at, end - at));
        at = end == std::string::npos ? bytes.size() : end + 1;
    }
    return words;
}

}
