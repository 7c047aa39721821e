// A desktop entry as launchers read it: the written text is read back by the
// rules launchers follow (desktop_entry_reader.h, written apart from the
// writer) and checked by desktop-file-validate.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include "desktop_entry_reader.h"
#include "desktop_validate.h"
#include "platform/core/desktopentry.h"

namespace {
DesktopEntry entryRunning(const std::string& program)
{
    DesktopEntry entry;
    entry.name = "Kavora";
    entry.genericName = "Diet Diary";
    entry.comment = "A diary";
    entry.program = program;
    entry.icon = "kavora-0123456789ab";
    entry.categories = {"Utility"};
    entry.keywords = {"diet", "food"};
    entry.startupWMClass = "Kavora";
    return entry;
}

// Folders a person may install into: every character a desktop entry
// reserves or escapes, field-code look-alikes, blanks at the ends of a name,
// line breaks and letters beyond ASCII.
const char* const kOddPrograms[] = {
    "/home/ann/Kavora/kavora",
    "/home/ann/My Kavora/kavora",
    "/tmp/\"quoted\" 'single'/kavora",
    "/tmp/$HOME ${x} $(id)/kavora",
    "/tmp/back\\slash\\\\two/kavora",
    "/tmp/100% %u %f %%/kavora",
    "/tmp/`id`/kavora",
    "/tmp/~;&|<>*?#()[]=/kavora",
    "/tmp/ lead and trail /kavora",
    "/tmp/tab\there/kavora",
    "/tmp/line\nbreak\rreturn/kavora",
    "/tmp/Kavora é ü 日本/kavora",
    "/tmp/\\s\\n\\t\\\\ escapes as text/kavora",
};
}

// The words of Exec, read as a launcher reads them: the program alone, or
// where its path has a '%' (which GLib cannot find the program by), the
// program run by the shell without the shell reading its path.
TEST(DesktopEntry, ExecRunsTheProgramWhateverItsPath)
{
    for (const std::string program : kOddPrograms) {
        const std::string text = DesktopEntryText(entryRunning(program));
        const std::optional<std::string> exec = TestSupport::DesktopEntryValue(text, "Exec");
        ASSERT_TRUE(exec) << program << "\n" << text;
        const std::vector<std::string> words =
            program.find('%') == std::string::npos ? std::vector<std::string>{program}
                                                   : std::vector<std::string>{"/bin/sh", "-c", "exec \"$0\"", program};
        EXPECT_EQ(TestSupport::DesktopExecWords(*exec), words) << text;
        EXPECT_EQ(TestSupport::DesktopEntryValue(text, "TryExec"), program) << text;
    }
    // The forms launchers take for a literal backslash and dollar sign in
    // a quoted argument, and of a literal percent sign.
    EXPECT_EQ(DesktopValue(DesktopExecCommand("/a\\b$c")), R"("/a\\\\b\\$c")");
    EXPECT_EQ(DesktopValue(DesktopExecCommand("/a%b")), R"(/bin/sh -c "exec \\"\\$0\\"" "/a%%b")");
}

// Those words, run, start the program: a script in each odd folder that
// leaves a mark beside itself.
TEST(DesktopEntry, ExecWordsStartTheProgram)
{
    const QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const std::string odd : kOddPrograms) {
        const std::string folder = dir.path().toStdString() + odd.substr(0, odd.rfind('/'));
        const std::string program = folder + "/kavora";
        ASSERT_TRUE(QDir().mkpath(QString::fromStdString(folder))) << folder;
        QFile script(QString::fromStdString(program));
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\ntouch \"${0%/*}/ran\"\n");
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::ExeOwner);
        const std::optional<std::string> exec =
            TestSupport::DesktopEntryValue(DesktopEntryText(entryRunning(program)), "Exec");
        ASSERT_TRUE(exec);
        const auto words = TestSupport::DesktopExecWords(*exec);
        ASSERT_TRUE(words && !words->empty()) << *exec;
        QStringList args;
        for (size_t i = 1; i < words->size(); ++i)
            args << QString::fromStdString((*words)[i]);
        QProcess run;
        run.start(QString::fromStdString(words->front()), args);
        ASSERT_TRUE(run.waitForFinished(60000)) << *exec;
        EXPECT_EQ(run.exitCode(), 0) << *exec;
        EXPECT_TRUE(QFile::exists(QString::fromStdString(folder + "/ran"))) << *exec;
    }
}

TEST(DesktopEntry, ValuesReadBackAsWritten)
{
    const struct { const char* key; std::string DesktopEntry::*field; } texts[] = {
        {"Name", &DesktopEntry::name}, {"GenericName", &DesktopEntry::genericName},
        {"Comment", &DesktopEntry::comment}, {"Icon", &DesktopEntry::icon},
        {"StartupWMClass", &DesktopEntry::startupWMClass},
    };
    for (const std::string value : {"Kavora (My Kavora)", " blanks at both ends ", "back\\slash \\n as text",
                                    "two\nlines\tand a tab", "Kavora (é; ü=1 [x])"}) {
        for (const auto& t : texts) {
            DesktopEntry entry = entryRunning("/k/kavora");
            entry.*t.field = value;
            EXPECT_EQ(TestSupport::DesktopEntryValue(DesktopEntryText(entry), t.key), value) << t.key;
        }
    }
    const std::string text = DesktopEntryText(entryRunning("/k/kavora"));
    for (const auto& [key, value] : {std::pair{"Type", "Application"}, {"Terminal", "false"},
                                     {"StartupNotify", "true"}, {"Categories", "Utility;"},
                                     {"Keywords", "diet;food;"}})
        EXPECT_EQ(TestSupport::DesktopEntryValue(text, key), value) << key;
}

TEST(DesktopEntry, DesktopFileValidateAcceptsEveryEntry)
{
    const QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const char* program : kOddPrograms) {
        DesktopEntry entry = entryRunning(program);
        entry.name = std::string("Kavora (") + program + ")";
        entry.comment = std::string("The copy in ") + program;
        const QString file = dir.filePath(QStringLiteral("kavora-0123456789ab.desktop"));
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        const std::string text = DesktopEntryText(entry);
        ASSERT_EQ(out.write(text.data(), static_cast<qint64>(text.size())), static_cast<qint64>(text.size()));
        out.close();
        const auto verdict = TestSupport::ValidateDesktopFile(file);
        if (!verdict)
            GTEST_SKIP() << TestSupport::kNoDesktopValidate;
        EXPECT_EQ(verdict->status, 0) << program << "\n" << text << verdict->said.toStdString();
        EXPECT_EQ(verdict->said.toStdString(), "") << text;
        QFile::remove(file);
    }
}

TEST(DesktopEntry, RefusesTextAnEntryCannotHold)
{
    for (const std::string text : {"/home/ann/Kavora", "tab\tline\nreturn\r", "é ü 日本 $\"\\%"})
        EXPECT_EQ(WhyNotDesktopValue(text), "") << text;
    const struct { std::string text; const char* why; } refused[] = {
        {"/home/ann/\xff\xfeKavora", "not UTF-8"},
        {"/home/ann/\xc3(", "not UTF-8"},
        {"/home/ann/a\x01z", "control character"},
        {"/home/ann/a\x1bz", "control character"},
        {"/home/ann/a\x7fz", "control character"},
        {std::string("/home/ann/a\0z", 12), "control character"},
    };
    for (const auto& r : refused)
        EXPECT_NE(WhyNotDesktopValue(r.text).find(r.why), std::string::npos) << r.text;
}

TEST(DesktopEntry, IdIsTheFolderPathsHash)
{
    // The first 12 hex digits of `printf %s /home/ann/Kavora | sha256sum`,
    // which the README has a person type to find a copy's entry.
    EXPECT_EQ(DesktopEntryId("kavora", "/home/ann/Kavora"), "kavora-f2b781bad244");
    EXPECT_EQ(DesktopEntryId("kavora", "/home/ann/Kavora-test"), "kavora-a5e84815b4a7");
}

TEST(DesktopEntry, DataHomeIsXdgDataHomeWhenAbsolute)
{
    const struct { const char* xdg; const char* home; const char* want; } cases[] = {
        {"/data/share", "/home/ann", "/data/share"},
        {nullptr, "/home/ann", "/home/ann/.local/share"},
        {"", "/home/ann", "/home/ann/.local/share"},
        {"relative/share", "/home/ann", "/home/ann/.local/share"},
        {nullptr, nullptr, ""},
        {nullptr, "", ""},
        {"/data/share", nullptr, "/data/share"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DesktopDataHome(c.xdg, c.home), c.want) << (c.xdg ? c.xdg : "(unset)");
}
