// The installation's menu entry, as a person gets it: this build's install
// script into a folder of a temporary home, the entry read back by the rules
// launchers follow and by desktop-file-validate, its command started.
#include <gtest/gtest.h>

#include <chrono>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <set>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <QDir>
#include <QGuiApplication>
#include <QIcon>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include "another_person.h"
#include "app/app.h"
#include "common/desktopidentity.h"
#include "common/globals.h"
#include "desktop_names.h"
#include "desktop_entry_reader.h"
#include "desktop_validate.h"
#include "leftovers.h"
#include "menu_folders.h"
#include "platform/core/date.h"
#include "platform/core/folderitem.h"
#include "seam_recorder.h"
#include "startup/startup.h"
#include "store/userdata.h"
#include "virtual_screen.h"

namespace {
namespace fs = std::filesystem;
using DesktopIdentity::Layout;

// The id of the application folder `folder`'s entry.
std::string folderId(const std::string& folder) { return DesktopIdentity::EntryId(folder, Layout::ApplicationFolder); }

const int kIconSizes[] = {16, 24, 32, 48, 64, 128, 256};

// A temporary home, with the environment of an installation made there.
class DesktopInstall : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        root_ = fs::path(dir_.path().toStdString());
        home_ = root_ / "home";
        fs::create_directory(home_);
        env_ = QProcessEnvironment::systemEnvironment();
        env_.insert(QStringLiteral("HOME"), QString::fromStdString(home_));
        for (const char* name : {"XDG_DATA_HOME", "DESTDIR"})
            env_.remove(QString::fromLatin1(name));
    }

    struct Run {
        int status;
        std::string output;   // standard output and error
    };
    // This build's install script run as `cmake --install --prefix` runs it
    // (with --component desktop: only the desktop entry), with `options`
    // given to it as a packager or scripts/run.sh gives them.
    Run install(const fs::path& prefix, bool entryOnly = false, QStringList options = {})
    {
        options << QStringLiteral("-DCMAKE_INSTALL_PREFIX=") + QString::fromStdString(prefix);
        if (entryOnly)
            options << QStringLiteral("-DCMAKE_INSTALL_COMPONENT=desktop");
        const std::string script = ownInstallScript();
        if (script.empty())
            return {-1, "the install script \"" KAVORA_BUILD_DIR "/cmake_install.cmake\" could not be copied, or "
                        "writes its list of what it installed elsewhere than into the build folder"};
        return run(QStringLiteral(KAVORA_CMAKE), options << QStringLiteral("-P") << QString::fromStdString(script));
    }
    // The desktop entry's part of the install script, with KAVORA_SYSTEM_INSTALL given.
    Run installForEveryone(const fs::path& prefix)
    {
        return install(prefix, true, {QStringLiteral("-DKAVORA_SYSTEM_INSTALL=ON")});
    }
    // The whole install script run as scripts/run.sh runs it, asking for the
    // application folder whatever the prefix.
    Run installAppFolder(const fs::path& prefix)
    {
        return install(prefix, false, {QStringLiteral("-DKAVORA_APP_FOLDER=ON")});
    }
    // The build's install script, copied into the test's folder with its list
    // of what it installed (the one thing it writes into the build folder)
    // going there too: a person who may not write the build folder, as when
    // another built it, installs all the same. Empty where that cannot be.
    std::string ownInstallScript()
    {
        if (!script_.empty())
            return script_;
        std::string text = read(fs::path(KAVORA_BUILD_DIR) / "cmake_install.cmake");
        const std::string manifest = "\"" KAVORA_BUILD_DIR "/${CMAKE_INSTALL_MANIFEST}\"";
        const size_t at = text.find(manifest);
        if (at == std::string::npos || text.find(manifest, at + 1) != std::string::npos)
            return {};
        const fs::path own = root_ / "install script";
        fs::create_directory(own);
        text.replace(at, manifest.size(), "\"" + own.string() + "/${CMAKE_INSTALL_MANIFEST}\"");
        std::ofstream out(own / "cmake_install.cmake", std::ios::binary);
        if (!(out << text) || (out.close(), !out))
            return {};
        return script_ = own / "cmake_install.cmake";
    }
    // A program run with the test's environment, to its end.
    Run run(const QString& program, const QStringList& args)
    {
        QProcess process;
        process.setProcessEnvironment(env_);
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(program, args);
        if (!process.waitForFinished(120000))
            return {-1, program.toStdString() + " did not end"};
        return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
                process.readAll().toStdString()};
    }

    // The entries in the applications folder of `data`, by file name.
    static std::vector<fs::path> entries(const fs::path& data)
    {
        std::vector<fs::path> found;
        std::error_code error;
        for (const auto& item : fs::directory_iterator(data / "applications", error))
            found.push_back(item.path());
        std::sort(found.begin(), found.end());
        return found;
    }

    static std::string read(const fs::path& file)
    {
        QFile in(QString::fromStdString(file));
        return in.open(QIODevice::ReadOnly) ? in.readAll().toStdString() : std::string();
    }

    // The entry passes desktop-file-validate without a word, and each icon
    // it names is in the hicolor theme of `data` at every size, drawn at it.
    static void expectValidWithIcons(const fs::path& entry, const fs::path& data)
    {
        SCOPED_TRACE(entry);
        const auto verdict = TestSupport::ValidateDesktopFile(QString::fromStdString(entry));
        if (!verdict)
            GTEST_SKIP() << TestSupport::kNoDesktopValidate;
        EXPECT_EQ(verdict->status, 0) << verdict->said.toStdString();
        EXPECT_EQ(verdict->said.toStdString(), "");
        const std::optional<std::string> icon = TestSupport::DesktopEntryValue(read(entry), "Icon");
        ASSERT_TRUE(icon);
        EXPECT_EQ(*icon + ".desktop", entry.filename().string());
        for (const int n : kIconSizes) {
            const std::string size = std::to_string(n) + "x" + std::to_string(n);
            const QImage image(QString::fromStdString(data / "icons/hicolor" / size / "apps" / (*icon + ".png")));
            EXPECT_EQ(image.size(), QSize(n, n)) << size;
        }
    }

    // What a data folder holds once `id`'s entry and icons are in it, as
    // paths below `below` (the data folder's place there, "" for itself).
    static TestSupport::TreeEntries entryTree(const std::string& id, const std::string& below = {})
    {
        const std::string at = below.empty() ? "" : below + "/";
        TestSupport::TreeEntries tree{at + "applications", at + "applications/" + id + ".desktop", at + "icons",
                                      at + "icons/hicolor"};
        for (const int n : kIconSizes) {
            const std::string size = at + "icons/hicolor/" + std::to_string(n) + "x" + std::to_string(n);
            tree.insert({size, size + "/apps", size + "/apps/" + id + ".png"});
        }
        return tree;
    }

    QTemporaryDir dir_;
    fs::path root_, home_;
    QProcessEnvironment env_;
    std::string script_;
};

// What a program printed, standard output and error, with the environment
// given; empty when it could not be run.
std::string output(const QString& program, const QStringList& args, const QProcessEnvironment& env)
{
    QProcess process;
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, args);
    if (!process.waitForFinished(60000))
        return {};
    return process.readAll().toStdString();
}

// Waits up to a minute for `path` to appear.
bool appears(const fs::path& path)
{
    for (int tries = 0; tries < 600; ++tries) {
        if (fs::exists(path))
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
}
}

// Into a folder whose name holds every character a command line could take
// for something else: one entry, which desktop-file-validate accepts, and its
// command, read as a launcher reads it, starts that copy. (CMake installs
// into no folder with a backslash, so the whole installation cannot be
// tried with one; the entry alone is, below.)
TEST_F(DesktopInstall, TheEntryStartsThatCopyWhateverItsFolder)
{
    if (!TestSupport::DesktopValidateInstalled())
        GTEST_SKIP() << TestSupport::kNoDesktopValidate;
    const fs::path prefix = root_ / "Kavora \"diet\" 'x' $HOME ${y} %u %% ~;&|<>*?#()`id` é\tz";
    const Run run = install(prefix);
    ASSERT_EQ(run.status, 0) << run.output;
    const fs::path data = home_ / ".local/share";
    const std::vector<fs::path> written = entries(data);
    ASSERT_EQ(written.size(), 1u) << run.output;
    const fs::path entry = written[0];
    expectValidWithIcons(entry, data);

    const std::string text = read(entry);
    const std::string folder = fs::canonical(prefix).string();
    EXPECT_EQ(entry.filename().string(), folderId(folder) + ".desktop");
    EXPECT_EQ(TestSupport::DesktopEntryValue(text, "Name"), "Kavora (" + prefix.filename().string() + ")");
    EXPECT_EQ(TestSupport::DesktopEntryValue(text, "StartupWMClass"), entry.stem().string());
    EXPECT_EQ(TestSupport::DesktopEntryValue(text, "Terminal"), "false");
    const std::optional<std::string> exec = TestSupport::DesktopEntryValue(text, "Exec");
    ASSERT_TRUE(exec) << text;
    // The program alone, or (its path has a '%') run by the shell.
    const std::optional<std::vector<std::string>> words = TestSupport::DesktopExecWords(*exec);
    ASSERT_TRUE(words && (words->size() == 1 || (words->size() == 4 && words->front() == "/bin/sh"))) << *exec;
    ASSERT_TRUE(fs::equivalent(words->back(), prefix / "kavora")) << *exec;

    // Nothing in the home but the entry and its icons.
    TestSupport::TreeEntries expected = entryTree(entry.stem().string(), ".local/share");
    expected.insert({".local", ".local/share"});
    EXPECT_EQ(TestSupport::treeEntries(home_), expected);

    // Started by the entry's words, with no display, it is this copy: its
    // first start makes the first user in the data folder beside it.
    QProcessEnvironment env = env_;
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), QString::fromStdString(root_ / "config"));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), QString::fromStdString(root_ / "cache"));
    QProcess kavora;
    kavora.setProcessEnvironment(env);
    kavora.setProcessChannelMode(QProcess::ForwardedChannels);
    QStringList args;
    for (size_t i = 1; i < words->size(); ++i)
        args << QString::fromStdString((*words)[i]);
    kavora.start(QString::fromStdString(words->front()), args);
    ASSERT_TRUE(kavora.waitForStarted()) << *exec;
    EXPECT_TRUE(appears(prefix / "kavora Data" / "New User's Data"));
    kavora.kill();
    kavora.waitForFinished();
}

// Each installation writes its own entry and icons, named so that a person
// tells them apart, and a reinstallation replaces only its own. XDG_DATA_HOME
// is followed where it is absolute, ignored where it is not.
TEST_F(DesktopInstall, EachCopyHasItsOwnEntry)
{
    if (!TestSupport::DesktopValidateInstalled())
        GTEST_SKIP() << TestSupport::kNoDesktopValidate;
    const fs::path data = root_ / "data home";
    env_.insert(QStringLiteral("XDG_DATA_HOME"), QString::fromStdString(data));
    const fs::path standard = home_ / "Kavora", other = home_ / "Kavora \\ \\\\ test";
    for (const fs::path& prefix : {standard, other, standard}) {
        fs::create_directories(prefix);
        const Run run = install(prefix, true);
        ASSERT_EQ(run.status, 0) << run.output;
    }
    const std::vector<fs::path> written = entries(data);
    ASSERT_EQ(written.size(), 2u);
    std::vector<std::optional<std::string>> names, programs;
    for (const fs::path& entry : written) {
        expectValidWithIcons(entry, data);
        const std::string text = read(entry);
        names.push_back(TestSupport::DesktopEntryValue(text, "Name"));
        programs.push_back(TestSupport::DesktopEntryValue(text, "TryExec"));
        const std::string folder = fs::path(*programs.back()).parent_path();
        EXPECT_EQ(entry.stem().string(), folderId(folder));
    }
    std::vector<std::optional<std::string>> expected{fs::canonical(standard) / "kavora",
                                                     fs::canonical(other) / "kavora"};
    for (auto* list : {&names, &programs, &expected})
        std::sort(list->begin(), list->end());
    EXPECT_EQ(names, (std::vector<std::optional<std::string>>{"Kavora", "Kavora (Kavora \\ \\\\ test)"}));
    EXPECT_EQ(programs, expected);
    EXPECT_FALSE(fs::exists(home_ / ".local"));

    env_.insert(QStringLiteral("XDG_DATA_HOME"), QStringLiteral("relative/share"));
    ASSERT_EQ(install(other, true).status, 0);
    EXPECT_EQ(entries(home_ / ".local/share").size(), 1u);
    EXPECT_FALSE(fs::exists(root_ / "relative"));
}

// Staged below DESTDIR with a prefix of no system folder (one only named
// like one, or one that ".." leads out of), entry and icons go below it too,
// into the installer's data folder, and the entry runs the copy where it
// will be installed.
TEST_F(DesktopInstall, StagedBelowDestdir)
{
    if (!TestSupport::DesktopValidateInstalled())
        GTEST_SKIP() << TestSupport::kNoDesktopValidate;
    const struct { std::string prefix, folder; } cases[] = {
        {"/srv/Kavora staged", "/srv/Kavora staged"},
        {"/optional/kavora", "/optional/kavora"},
        {"/srv/usr", "/srv/usr"},
        {"/usr/../srv/kavora", "/srv/kavora"},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.prefix);
        const fs::path stage = root_ / ("stage" + std::to_string(n++));
        env_.insert(QStringLiteral("DESTDIR"), QString::fromStdString(stage));
        const Run run = install(c.prefix, true);
        ASSERT_EQ(run.status, 0) << run.output;
        const fs::path data = stage / home_.relative_path() / ".local/share";
        const std::vector<fs::path> written = entries(data);
        ASSERT_EQ(written.size(), 1u) << run.output;
        expectValidWithIcons(written[0], data);
        EXPECT_EQ(written[0].stem().string(), folderId(c.folder));
        EXPECT_EQ(TestSupport::DesktopEntryValue(read(written[0]), "TryExec"), c.folder + "/kavora");
        // Nothing beside the data folder's place in the stage.
        std::vector<fs::path> top;
        for (const auto& item : fs::directory_iterator(stage))
            top.push_back(item.path().filename());
        EXPECT_EQ(top, std::vector<fs::path>{*home_.relative_path().begin()});
    }
    EXPECT_EQ(TestSupport::treeEntries(home_), TestSupport::TreeEntries{});
}

// Installed into a system prefix (/usr, /opt or any folder below them: a
// package being built, below DESTDIR), or with KAVORA_SYSTEM_INSTALL, the
// entry and icons go under the prefix's share folder, where every person's
// menu finds them, readable by all whatever the installer's umask, named
// "kavora" as a package's are, and start <prefix>/bin/kavora; nothing goes
// into the installer's home, and no icon cache is made for the package.
TEST_F(DesktopInstall, ASystemPrefixGivesEveryoneTheEntry)
{
    if (!TestSupport::DesktopValidateInstalled())
        GTEST_SKIP() << TestSupport::kNoDesktopValidate;
    const struct {
        std::string prefix;
        bool asked;           // KAVORA_SYSTEM_INSTALL
        std::string folder;   // the prefix as it is
    } cases[] = {
        {"/usr", false, "/usr"},
        {"/usr/local", false, "/usr/local"},
        {"//usr/./local/kavora/", false, "/usr/local/kavora"},
        {"/opt/Kavora", false, "/opt/Kavora"},
        {"/srv/kavora", true, "/srv/kavora"},
    };
    const mode_t umaskBefore = ::umask(077);
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.prefix);
        const fs::path stage = root_ / ("stage" + std::to_string(n++));
        env_.insert(QStringLiteral("DESTDIR"), QString::fromStdString(stage));
        const Run run = c.asked ? installForEveryone(c.prefix) : install(c.prefix, true);
        ASSERT_EQ(run.status, 0) << run.output;
        const fs::path share = stage / fs::path(c.folder).relative_path() / "share";
        const std::vector<fs::path> written = entries(share);
        ASSERT_EQ(written.size(), 1u) << run.output;
        expectValidWithIcons(written[0], share);
        const std::string id = "kavora";
        EXPECT_EQ(written[0].filename(), "kavora.desktop");
        const std::string text = read(written[0]);
        EXPECT_EQ(TestSupport::DesktopEntryValue(text, "Name"), "Kavora");
        EXPECT_EQ(TestSupport::DesktopEntryValue(text, "StartupWMClass"), "kavora");
        EXPECT_EQ(TestSupport::DesktopEntryValue(text, "TryExec"), c.folder + "/bin/kavora");
        const std::optional<std::string> exec = TestSupport::DesktopEntryValue(text, "Exec");
        ASSERT_TRUE(exec);
        EXPECT_EQ(TestSupport::DesktopExecWords(*exec), std::vector<std::string>{c.folder + "/bin/kavora"});
        EXPECT_EQ(TestSupport::treeEntries(share), entryTree(id));
        for (const std::string& item : entryTree(id)) {
            struct stat st;
            ASSERT_EQ(::stat((share / item).c_str(), &st), 0) << item;
            EXPECT_EQ(st.st_mode & 07777, S_ISDIR(st.st_mode) ? 0755u : 0644u) << item;
        }
    }
    ::umask(umaskBefore);
    EXPECT_EQ(TestSupport::treeEntries(home_), TestSupport::TreeEntries{});
}

// A copy installed through a linked folder has one id: the entry's file,
// icons and StartupWMClass, and the class the running program gives its
// windows, all from the folder the link leads to, also where the folder is
// not there yet (the entry installed alone); a package whose stage holds the
// link is "kavora" still, its entry where the link leads and starting the
// program there.
TEST_F(DesktopInstall, ALinkedFolderGivesTheEntryTheProgramsOwnId)
{
    fs::create_directory(root_ / "real");
    fs::create_directory_symlink("real", root_ / "link");
    const fs::path real = fs::canonical(root_ / "real");
    const fs::path stage = root_ / "stage";
    fs::create_directories(stage / "opt/Kavora-1.0");
    fs::create_directory_symlink("Kavora-1.0", stage / "opt/Kavora");
    fs::create_directory_symlink("/opt/Kavora-1.0", stage / "opt/Kavora-abs");
    const struct {
        std::string prefix;
        std::string staged;   // DESTDIR
        std::string real;     // the program's folder
        fs::path share;       // where the entry goes
    } cases[] = {
        {root_ / "link/Kavora", "", real / "Kavora", home_ / ".local/share"},
        {"/opt/Kavora", stage, "/opt/Kavora-1.0/bin", stage / "opt/Kavora-1.0/share"},
        {"/opt/Kavora-abs/", stage, "/opt/Kavora-1.0/bin", stage / "opt/Kavora-1.0/share"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.prefix);
        if (c.staged.empty())
            env_.remove(QStringLiteral("DESTDIR"));
        else
            env_.insert(QStringLiteral("DESTDIR"), QString::fromStdString(c.staged));
        const Run run = install(c.prefix, true);
        ASSERT_EQ(run.status, 0) << run.output;
        const std::string id = c.staged.empty() ? folderId(c.real) : "kavora";
        ASSERT_TRUE(fs::exists(c.share / "applications" / (id + ".desktop"))) << run.output;
        const std::string text = read(c.share / "applications" / (id + ".desktop"));
        EXPECT_EQ(TestSupport::DesktopEntryValue(text, "StartupWMClass"), id);
        EXPECT_EQ(TestSupport::DesktopEntryValue(text, "TryExec"), c.real + "/kavora");
        fs::remove_all(c.share);
    }

    // The program started from the linked folder names its windows so.
    const RestoreDesktopNames restore;
    SpecialFolder::SetApplicationFolder(QString::fromStdString(root_ / "link/Kavora/../Kavora"));
    NameToDesktop();
    SpecialFolder::SetApplicationFolder(QString());
    EXPECT_EQ(qgetenv("RESOURCE_NAME").toStdString(), folderId(real / "Kavora"));
}

// An icon cache, which GTK and Qt trust while the theme's folder is not newer
// (GTK in whole seconds), never hides the new icons: rebuilt where
// gtk-update-icon-cache is there, otherwise older than the folder, even a
// cache written in the same second or later.
TEST_F(DesktopInstall, AnIconCacheNeverHidesTheNewIcons)
{
    const fs::path data = home_ / ".local/share", theme = data / "icons/hicolor";
    fs::create_directories(theme);
    const fs::path cache = theme / "icon-theme.cache";
    ASSERT_TRUE(QFile(QString::fromStdString(cache)).open(QIODevice::WriteOnly));
    timespec later;
    ::clock_gettime(CLOCK_REALTIME, &later);
    later.tv_sec += 2;
    const timespec times[2] = {later, later};
    ASSERT_EQ(::utimensat(AT_FDCWD, cache.c_str(), times, 0), 0);
    const fs::path noTools = root_ / "no tools";
    fs::create_directory(noTools);
    const QString path = env_.value(QStringLiteral("PATH"));
    env_.insert(QStringLiteral("PATH"), QString::fromStdString(noTools));
    Run run = install(home_ / "Kavora", true);
    ASSERT_EQ(run.status, 0) << run.output;
    struct stat folder, cached;
    ASSERT_EQ(::stat(theme.c_str(), &folder), 0);
    ASSERT_EQ(::stat(cache.c_str(), &cached), 0);
    EXPECT_GT(folder.st_mtime, cached.st_mtime);

    // The cache rebuilt, with the new icon in it, and the folder no newer.
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("gtk-update-icon-cache"));
    if (tool.isEmpty())
        return;   // (the Debian package gtk-update-icon-cache) what is above is all a desktop without it needs
    env_.insert(QStringLiteral("PATH"), path);
    // (No cache is made of a theme without icons: another program's first.)
    const fs::path other = root_ / "other/share", otherTheme = other / "icons/hicolor";
    fs::create_directories(otherTheme / "48x48/apps");
    ASSERT_TRUE(QFile::copy(QStringLiteral(":/icons/emblem-48.png"),
                            QString::fromStdString(otherTheme / "48x48/apps/other.png")));
    run = this->run(tool, {QStringLiteral("--ignore-theme-index"), QString::fromStdString(otherTheme)});
    ASSERT_EQ(run.status, 0) << run.output;
    ASSERT_TRUE(fs::exists(otherTheme / "icon-theme.cache")) << run.output;
    env_.insert(QStringLiteral("XDG_DATA_HOME"), QString::fromStdString(other));
    run = install(home_ / "Kavora", true);
    ASSERT_EQ(run.status, 0) << run.output;
    const std::string id = folderId(fs::canonical(home_) / "Kavora");
    EXPECT_NE(read(otherTheme / "icon-theme.cache").find(id), std::string::npos);
    ASSERT_EQ(::stat(otherTheme.c_str(), &folder), 0);
    ASSERT_EQ(::stat((otherTheme / "icon-theme.cache").c_str(), &cached), 0);
    EXPECT_LE(folder.st_mtime, cached.st_mtime);
}

// Each person of a shared installation adds its entry to their own menu with
// the kavora-menu command installed beside the program, and removes it: into
// their own data folder only, with no other right. Removal takes the entry,
// its icons and the folders left empty, and leaves what else is there.
TEST_F(DesktopInstall, EachPersonAddsTheCopyToTheirMenuAndRemovesIt)
{
    if (!TestSupport::DesktopValidateInstalled())
        GTEST_SKIP() << TestSupport::kNoDesktopValidate;
    const fs::path prefix = root_ / "shared kavora";
    Run run = install(prefix);
    ASSERT_EQ(run.status, 0) << run.output;
    const std::string id = folderId(fs::canonical(prefix));
    const QString menu = QString::fromStdString(prefix / "kavora-menu");

    const fs::path bob = root_ / "bob", bobData = root_ / "bob data";
    fs::create_directory(bob);
    fs::create_directories(bobData / "icons/hicolor/48x48/apps");
    fs::create_directories(bobData / "applications");
    for (const fs::path& own : {bobData / "icons/hicolor/48x48/apps/other.png", bobData / "applications/other.desktop"})
        ASSERT_TRUE(QFile(QString::fromStdString(own)).open(QIODevice::WriteOnly));
    const TestSupport::TreeEntries bobsOwn = TestSupport::treeEntries(bobData);
    env_.insert(QStringLiteral("HOME"), QString::fromStdString(bob));
    env_.insert(QStringLiteral("XDG_DATA_HOME"), QString::fromStdString(bobData));
    run = this->run(menu, {QStringLiteral("add")});
    ASSERT_EQ(run.status, 0) << run.output;
    expectValidWithIcons(bobData / "applications" / (id + ".desktop"), bobData);
    TestSupport::TreeEntries expected = entryTree(id);
    expected.insert(bobsOwn.begin(), bobsOwn.end());
    EXPECT_EQ(TestSupport::treeEntries(bobData), expected);
    EXPECT_EQ(TestSupport::treeEntries(bob), TestSupport::TreeEntries{});
    EXPECT_EQ(read(bobData / "applications" / (id + ".desktop")), read(home_ / ".local/share/applications" / (id + ".desktop")));

    run = this->run(menu, {QStringLiteral("remove")});
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(TestSupport::treeEntries(bobData), bobsOwn);
    run = this->run(menu, {QStringLiteral("remove")});
    EXPECT_EQ(run.status, 0);
    EXPECT_NE(run.output.find("The copy of Kavora in " + fs::canonical(prefix).string() +
                              " has no entry in your menu (" + bobData.string() + "/applications): nothing to remove."),
              std::string::npos)
        << run.output;

    // The installer's own entry goes the same way, as does that of a copy
    // already deleted, named by its folder, and with them every folder the
    // installations made in the data folder.
    env_.insert(QStringLiteral("HOME"), QString::fromStdString(home_));
    env_.remove(QStringLiteral("XDG_DATA_HOME"));
    const fs::path gone = home_ / "old Kavora";
    fs::create_directory(gone);
    ASSERT_EQ(install(gone, true).status, 0);
    fs::remove(gone);
    ASSERT_EQ(entries(home_ / ".local/share").size(), 2u);
    run = this->run(menu, {QStringLiteral("remove")});
    ASSERT_EQ(run.status, 0) << run.output;
    run = this->run(menu, {QStringLiteral("remove"), QString::fromStdString(gone)});
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(TestSupport::treeEntries(home_), (TestSupport::TreeEntries{".local", ".local/share"}));
}

// A package's kavora-menu: where the desktop reads the prefix's share folder,
// its entry for everyone is the person's already, and nothing is added; a
// package whose share folder it does not read (as below /opt) is added under
// its folder's own id, named by its prefix, never as "kavora", which a
// package installed later has. Removal takes that entry out, and a "kavora"
// entry of the person's that starts this copy, as an earlier version added
// it, with its icons; add moves such an entry to the folder's id.
TEST_F(DesktopInstall, APackageIsInAPersonsMenuUnderItsOwnId)
{
    if (!TestSupport::DesktopValidateInstalled())
        GTEST_SKIP() << TestSupport::kNoDesktopValidate;
    // Installed where it runs (a staged entry starts the program where it
    // is to be installed, not this one).
    const fs::path prefix = root_ / "package";
    Run run = install(prefix, false, {QStringLiteral("-DKAVORA_SYSTEM_INSTALL=ON")});
    ASSERT_EQ(run.status, 0) << run.output;
    const fs::path bin = fs::canonical(prefix / "bin");
    const std::string id = folderId(bin);
    const QString menu = QString::fromStdString(bin / "kavora-menu");
    const fs::path data = root_ / "ann data", everyones = fs::canonical(prefix / "share");
    env_.insert(QStringLiteral("XDG_DATA_HOME"), QString::fromStdString(data));

    env_.insert(QStringLiteral("XDG_DATA_DIRS"), QString::fromStdString("/usr/share:" + everyones.string() + "/"));
    run = this->run(menu, {QStringLiteral("add")});
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("The copy of Kavora in " + bin.string() + " is in everyone's menu already (" +
                              everyones.string() + "/applications/kavora.desktop): nothing to add."),
              std::string::npos)
        << run.output;
    EXPECT_FALSE(fs::exists(data));

    env_.insert(QStringLiteral("XDG_DATA_DIRS"), QStringLiteral("/usr/share"));
    run = this->run(menu, {QStringLiteral("add")});
    ASSERT_EQ(run.status, 0) << run.output;
    const fs::path entry = data / "applications" / (id + ".desktop");
    expectValidWithIcons(entry, data);
    const std::string text = read(entry);
    EXPECT_EQ(TestSupport::DesktopEntryValue(text, "Name"), "Kavora (package)");
    EXPECT_EQ(TestSupport::DesktopEntryValue(text, "StartupWMClass"), id);
    EXPECT_EQ(TestSupport::DesktopEntryValue(text, "TryExec"), (bin / "kavora").string());
    EXPECT_EQ(TestSupport::treeEntries(data), entryTree(id));

    // Another copy's removal leaves it.
    const fs::path other = root_ / "other/bin";
    run = this->run(menu, {QStringLiteral("remove"), QString::fromStdString(other)});
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("The copy of Kavora in " + other.string() + " has no entry in your menu"),
              std::string::npos)
        << run.output;
    EXPECT_EQ(TestSupport::treeEntries(data), entryTree(id));
    run = this->run(menu, {QStringLiteral("remove")});
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(TestSupport::treeEntries(data), TestSupport::TreeEntries{});

    // An earlier version's "kavora" for this copy, with its icons: removed, or
    // moved to the folder's id; one that starts another copy is left.
    const auto earlier = [&](const std::string& starts) {
        fs::create_directories(data / "applications");
        std::ofstream(data / "applications/kavora.desktop")
            << DesktopEntryText(DesktopIdentity::EntryFor(starts, Layout::Package, std::string()));
        for (const int n : kIconSizes) {
            const fs::path apps = data / "icons/hicolor" / (std::to_string(n) + "x" + std::to_string(n)) / "apps";
            fs::create_directories(apps);
            std::ofstream(apps / "kavora.png") << "icon";
        }
    };
    earlier(bin);
    run = this->run(menu, {QStringLiteral("remove")});
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("Removed: " + (data / "applications/kavora.desktop").string()), std::string::npos)
        << run.output;
    EXPECT_EQ(TestSupport::treeEntries(data), TestSupport::TreeEntries{});
    earlier(bin);
    run = this->run(menu, {QStringLiteral("add")});
    ASSERT_EQ(run.status, 0) << run.output;
    expectValidWithIcons(entry, data);
    EXPECT_EQ(TestSupport::treeEntries(data), entryTree(id));
    fs::remove_all(data);
    earlier(root_ / "other/bin");
    run = this->run(menu, {QStringLiteral("remove")});
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(TestSupport::treeEntries(data), entryTree("kavora"));
}

// Two copies laid out as packages whose share folders the desktop does not
// read (as below /opt): each is added to a person's menu under its folder's
// own id, named by its prefix, and neither takes "kavora". So a package
// installed later, whose own "kavora" entry the desktop reads (here through
// XDG_DATA_DIRS), is the menu's "kavora", which `gtk-launch kavora` starts,
// and carries that id; the copies added before keep theirs, and each removal
// takes out its own. A "kavora" entry an earlier version added for one of
// them, which hides the later package's, gives way to that copy's own id.
TEST_F(DesktopInstall, TwoPackagesEachHaveTheirOwnEntryInTheMenu)
{
    if (!TestSupport::DesktopValidateInstalled())
        GTEST_SKIP() << TestSupport::kNoDesktopValidate;
    std::vector<fs::path> bins;
    for (const char* name : {"a", "b", "later"}) {
        const fs::path prefix = root_ / "opt" / name;
        const Run run = install(prefix, false, {QStringLiteral("-DKAVORA_SYSTEM_INSTALL=ON")});
        ASSERT_EQ(run.status, 0) << run.output;
        bins.push_back(fs::canonical(prefix / "bin"));
    }
    const fs::path data = root_ / "ann data", noShare = root_ / "no share";
    const fs::path laterShare = fs::canonical(root_ / "opt/later/share");
    const std::string aOwn = DesktopIdentity::FolderId(bins[0]), bOwn = DesktopIdentity::FolderId(bins[1]);
    env_.insert(QStringLiteral("XDG_DATA_HOME"), QString::fromStdString(data));
    env_.insert(QStringLiteral("XDG_DATA_DIRS"), QString::fromStdString(noShare));
    const auto menu = [&](size_t copy, const char* command) {
        return run(QString::fromStdString(bins[copy] / "kavora-menu"), {QString::fromLatin1(command)});
    };
    // The id the copy's windows carry, as the program started there names them.
    const auto windowsId = [&](size_t copy) {
        const RestoreDesktopNames restore;
        const MenuFolders folders(QByteArray::fromStdString(data.string()),
                                  env_.value(QStringLiteral("XDG_DATA_DIRS")).toUtf8());
        SpecialFolder::SetApplicationFolder(QString::fromStdString(bins[copy]));
        NameToDesktop();
        SpecialFolder::SetApplicationFolder(QString());
        return qgetenv("RESOURCE_NAME").toStdString();
    };
    // The copy the menu's "kavora" starts, as gtk-launch finds it: 0, 1, 2, or -1 for none.
    const auto kavoraStarts = [&] {
        const MenuFolders folders(QByteArray::fromStdString(data.string()),
                                  env_.value(QStringLiteral("XDG_DATA_DIRS")).toUtf8());
        const std::string found = DesktopEntryFound(DesktopIdentity::kExecutable);
        for (size_t copy = 0; copy < bins.size(); ++copy)
            if (!found.empty() && DesktopIdentity::EntryStarts(found, bins[copy]))
                return static_cast<int>(copy);
        return -1;
    };

    Run run = menu(0, "add");
    ASSERT_EQ(run.status, 0) << run.output;
    const fs::path first = data / "applications" / (aOwn + ".desktop");
    const fs::path second = data / "applications" / (bOwn + ".desktop");
    const std::string firstText = read(first);
    EXPECT_EQ(TestSupport::DesktopEntryValue(firstText, "Name"), "Kavora (a)");
    EXPECT_EQ(TestSupport::DesktopEntryValue(firstText, "TryExec"), (bins[0] / "kavora").string());
    for (int twice = 0; twice < 2; ++twice) {
        run = menu(1, "add");
        ASSERT_EQ(run.status, 0) << run.output;
        EXPECT_EQ(entries(data), (std::vector<fs::path>{std::min(first, second), std::max(first, second)}));
        EXPECT_EQ(read(first), firstText);
    }
    expectValidWithIcons(second, data);
    const std::string text = read(second);
    EXPECT_EQ(TestSupport::DesktopEntryValue(text, "Name"), "Kavora (b)");
    EXPECT_EQ(TestSupport::DesktopEntryValue(text, "TryExec"), (bins[1] / "kavora").string());
    EXPECT_EQ(TestSupport::DesktopEntryValue(text, "StartupWMClass"), bOwn);
    TestSupport::TreeEntries both = entryTree(aOwn);
    const TestSupport::TreeEntries own = entryTree(bOwn);
    both.insert(own.begin(), own.end());
    EXPECT_EQ(TestSupport::treeEntries(data), both);
    EXPECT_EQ(kavoraStarts(), -1);
    EXPECT_EQ(windowsId(0), aOwn);
    EXPECT_EQ(windowsId(1), bOwn);

    // The later package's own entry for everyone, which the desktop reads.
    env_.insert(QStringLiteral("XDG_DATA_DIRS"), QString::fromStdString(noShare.string() + ":" + laterShare.string()));
    EXPECT_EQ(kavoraStarts(), 2);
    EXPECT_EQ(windowsId(2), "kavora");
    EXPECT_EQ(windowsId(0), aOwn);
    EXPECT_EQ(windowsId(1), bOwn);
    run = menu(2, "add");
    ASSERT_EQ(run.status, 0) << run.output;
    const std::string laterEntry = laterShare.string() + "/applications/kavora.desktop";
    EXPECT_NE(run.output.find("is in everyone's menu already (" + laterEntry + ")"), std::string::npos)
        << run.output;
    EXPECT_EQ(TestSupport::treeEntries(data), both);

    run = menu(0, "remove");
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("Removed: " + first.string()), std::string::npos) << run.output;
    EXPECT_EQ(TestSupport::treeEntries(data), own);
    EXPECT_EQ(windowsId(1), bOwn);

    // a's "kavora", as an earlier version added it, hides the later package's
    // until a's add moves it to a's own id.
    std::ofstream(data / "applications/kavora.desktop")
        << DesktopEntryText(DesktopIdentity::EntryFor(bins[0], Layout::Package, std::string()));
    EXPECT_EQ(kavoraStarts(), 0);
    run = menu(0, "add");
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(kavoraStarts(), 2);
    EXPECT_EQ(TestSupport::treeEntries(data), both);
    EXPECT_EQ(read(first), firstText);
    for (const size_t copy : {0, 1}) {
        run = menu(copy, "remove");
        ASSERT_EQ(run.status, 0) << run.output;
    }
    EXPECT_EQ(TestSupport::treeEntries(data), TestSupport::TreeEntries{});
}

// Where no entry can be written, the installation says what and why and
// how the program starts, and goes on: the program itself is installed.
// The control character is shown escaped, as every line shows one.
TEST_F(DesktopInstall, AnEntryThatCannotBeWrittenIsSaid)
{
    const fs::path control = root_ / "Kavora\x01";
    fs::create_directory(control);
    const std::string shown = (root_ / "Kavora\\x01").string();
    Run run = install(control, true);
    EXPECT_EQ(run.status, 0);
    EXPECT_NE(run.output.find("Kavora's desktop menu entry: not written: the path of the folder " + shown +
                              " cannot be written into one: it holds a control character"),
              std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find("starts as " + shown + "/kavora"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find('\x01'), std::string::npos) << run.output;
    EXPECT_EQ(TestSupport::treeEntries(home_), TestSupport::TreeEntries{});

    // A file where the applications folder belongs: no folder can be made
    // there, not even by root.
    const fs::path data = home_ / ".local/share";
    fs::create_directories(data);
    QFile blocker(QString::fromStdString(data / "applications"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const fs::path prefix = home_ / "Kavora";
    fs::create_directory(prefix);
    run = install(prefix, true);
    EXPECT_EQ(run.status, 0);
    EXPECT_NE(run.output.find("its folder " + (data / "applications").string() + ": Not a directory"),
              std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find("starts as " + (prefix / "kavora").string()), std::string::npos) << run.output;

    // Into another person's data folder (root with their HOME), nothing: as
    // root, a folder made nobody's; otherwise one below the system's root.
    const bool root = ::geteuid() == 0;
    const fs::path others = root ? root_ / "others" : fs::path("/kavora-none-" + root_.filename().string());
    if (root) {
        fs::create_directory(others);
        ASSERT_EQ(::chown(others.c_str(), 65534, 65534), 0);
    }
    const passwd* owner = ::getpwuid(root ? 65534 : 0);
    ASSERT_TRUE(owner);
    env_.insert(QStringLiteral("XDG_DATA_HOME"), QString::fromStdString(others / "share"));
    run = install(prefix, true);
    EXPECT_EQ(run.status, 0);
    const fs::path owned = root ? others : fs::path("/");
    EXPECT_NE(run.output.find("not written: the folder " + owned.string() + " is " + owner->pw_name + "'s"),
              std::string::npos)
        << run.output;
    EXPECT_FALSE(fs::exists(others / "share"));
}

// Started from its entry by GLib's launcher (GNOME's, Xfce's, Cinnamon's) on
// an X display: its window's WM_CLASS holds the entry's StartupWMClass, so a
// dock files it under this entry, and it carries the emblem at every size.
TEST_F(DesktopInstall, StartedFromTheEntryItsWindowsCarryItsClassAndIcon)
{
    const QString gio = QStandardPaths::findExecutable(QStringLiteral("gio"));
    const QString xprop = QStandardPaths::findExecutable(QStringLiteral("xprop"));
    const QString xwininfo = QStandardPaths::findExecutable(QStringLiteral("xwininfo"));
    if (gio.isEmpty() || xprop.isEmpty() || xwininfo.isEmpty())
        GTEST_SKIP() << "gio, xprop or xwininfo is not installed (the Debian packages libglib2.0-bin and "
                        "x11-utils, scripts/deps.sh)";
    TestSupport::VirtualScreen screen;
    if (screen.display().empty())
        GTEST_SKIP() << screen.whyNot();
    // Through a link, as the copy of one folder is often reached.
    fs::create_directory(root_ / "real");
    fs::create_directory_symlink(root_ / "real", root_ / "link");
    const fs::path prefix = root_ / "link" / "Kavora $x \"y\" %u";
    const Run run = install(prefix);
    ASSERT_EQ(run.status, 0) << run.output;
    const std::vector<fs::path> written = entries(home_ / ".local/share");
    ASSERT_EQ(written.size(), 1u);
    const std::optional<std::string> wmClass = TestSupport::DesktopEntryValue(read(written[0]), "StartupWMClass");
    ASSERT_TRUE(wmClass);

    QProcessEnvironment env = env_;
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    env.insert(QStringLiteral("DISPLAY"), QString::fromStdString(screen.display()));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), QString::fromStdString(root_ / "config"));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), QString::fromStdString(root_ / "cache"));
    // What gio and the program it starts print goes to a file: a pipe would
    // close when gio ends, and the program's next line would end it.
    const QString log = QString::fromStdString(root_ / "launch.log");
    QProcess launch;
    launch.setProcessEnvironment(env);
    launch.setProcessChannelMode(QProcess::MergedChannels);
    launch.setStandardOutputFile(log);
    launch.start(gio, {QStringLiteral("launch"), QString::fromStdString(written[0])});
    ASSERT_TRUE(launch.waitForFinished(60000));
    // The main window, once it is shown: "0x400006 "Kavora 1.07": ("<instance>" "Kavora") ...".
    const std::string classes = "(\"" + *wmClass + "\" \"Kavora\")";
    std::string window;
    for (int tries = 0; tries < 600 && window.empty(); ++tries) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        const std::string tree = output(xwininfo, {QStringLiteral("-root"), QStringLiteral("-tree")}, env);
        for (size_t at = tree.find(classes); at != std::string::npos && window.empty(); at = tree.find(classes, at + 1)) {
            const size_t line = tree.rfind('\n', at) + 1;
            const size_t id = tree.find_first_not_of(' ', line);
            if (tree.compare(id, 2, "0x") == 0)
                window = tree.substr(id, tree.find(' ', id) - id);
        }
    }
    ASSERT_FALSE(window.empty()) << "no window of class " << classes << " appeared (" << screen.state()
                                 << "); gio and the program said: " << read(log.toStdString());
    // A window is listed from when it is made, before Qt has given it all
    // its properties (the icon comes after the class): they are read once
    // it is shown, as a dock reads them.
    std::string properties;
    for (int tries = 0; tries < 300; ++tries) {
        const std::string state = output(xwininfo, {QStringLiteral("-id"), QString::fromStdString(window)}, env);
        properties = output(xprop,
                            {QStringLiteral("-len"), QStringLiteral("100000000"), QStringLiteral("-id"),
                             QString::fromStdString(window), QStringLiteral("WM_CLASS"), QStringLiteral("_NET_WM_PID"),
                             QStringLiteral("_NET_WM_ICON")},
                            env);
        if (state.find("Map State: IsViewable") != std::string::npos)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    const QRegularExpression pid(QStringLiteral("_NET_WM_PID\\(CARDINAL\\) = (\\d+)"));
    const QRegularExpressionMatch found = pid.match(QString::fromStdString(properties));
    if (found.hasMatch()) {
        const pid_t program = found.captured(1).toInt();
        ::kill(program, SIGKILL);
        // Not this process's child (the launcher's): gone once it is a zombie or less.
        for (int tries = 0; tries < 300; ++tries) {
            std::ifstream stat("/proc/" + std::to_string(program) + "/stat");
            std::string skipped, state;
            if (!(stat >> skipped >> skipped >> state) || state == "Z")
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    }
    EXPECT_NE(properties.find("WM_CLASS(STRING) = \"" + *wmClass + "\", \"Kavora\""), std::string::npos)
        << properties;
    std::set<int> sizes;
    const QRegularExpression icon(QStringLiteral("Icon \\((\\d+) x (\\d+)\\)"));
    for (auto it = icon.globalMatch(QString::fromStdString(properties)); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        if (m.captured(1) == m.captured(2))
            sizes.insert(m.captured(1).toInt());
    }
    EXPECT_EQ(sizes, std::set<int>(std::begin(kIconSizes), std::end(kIconSizes))) << properties.substr(0, 2000);
}

namespace {
// What the copies of one installation read, the same in either layout.
const char* const kPrograms[] = {"kavora", "kavora-export", "kavora-foods", "kavora-menu"};

// An application folder, the pictures in "resources" aside.
TestSupport::TreeEntries applicationFolderLayout()
{
    TestSupport::TreeEntries layout{"resources", "kavora Data", "kavora Data/programData",
                                    "kavora Data/programData/baseList", "kavora Data/programData/favoritesList"};
    for (const char* program : kPrograms)
        layout.insert(program);
    return layout;
}

// `tree` without what lies below `folder` (the pictures, whatever they are).
TestSupport::TreeEntries without(TestSupport::TreeEntries tree, const std::string& folder)
{
    std::erase_if(tree, [&](const std::string& entry) { return entry.rfind(folder + "/", 0) == 0; });
    return tree;
}

std::string bytesOf(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Each folder below `dir` (and it) given `mode`, deepest first when opening up.
void setFolderModes(const fs::path& dir, mode_t mode)
{
    std::vector<fs::path> folders{dir};
    for (const auto& item : fs::recursive_directory_iterator(dir))
        if (item.is_directory() && !item.is_symlink())
            folders.push_back(item.path());
    for (const fs::path& folder : folders)
        ::chmod(folder.c_str(), mode);
}
}

// A system prefix is laid out as packages are: the programs in <prefix>/bin,
// what they read in <prefix>/share/kavora, the entry for everyone, and no
// data folder; any other prefix is the application folder it always was,
// its data folder holding the same default lists.
TEST_F(DesktopInstall, ASystemPrefixIsLaidOutAsPackagesAre)
{
    const fs::path own = root_ / "Kavora";
    Run run = install(own);
    ASSERT_EQ(run.status, 0) << run.output;
    const TestSupport::TreeEntries ownTree = TestSupport::treeEntries(own);
    EXPECT_EQ(without(ownTree, "resources"), applicationFolderLayout());
    const TestSupport::TreeEntries pictures = TestSupport::treeEntries(own / "resources");
    EXPECT_FALSE(pictures.empty());
    const TestSupport::TreeEntries homeWithItsEntry = TestSupport::treeEntries(home_);

    EXPECT_FALSE(SpecialFolder::LaidOutAsPackage(QString::fromStdString(own)));

    int n = 0;
    for (const std::string prefix : {"/usr", "/usr/local", "/usr/lib/kavora", "/opt/kavora"}) {
        SCOPED_TRACE(prefix);
        const fs::path stage = root_ / ("stage" + std::to_string(n++));
        env_.insert(QStringLiteral("DESTDIR"), QString::fromStdString(stage));
        run = install(prefix);
        ASSERT_EQ(run.status, 0) << run.output;
        const std::string at = fs::path(prefix).relative_path();
        TestSupport::TreeEntries expected = entryTree("kavora", at + "/share");
        for (const std::string& folder : {at + "/bin", at + "/share", at + "/share/kavora", at + "/share/kavora/resources",
                                          at + "/share/kavora/programData"})
            expected.insert(folder);
        for (const char* program : kPrograms)
            expected.insert(at + "/bin/" + program);
        for (const char* list : {"baseList", "favoritesList"}) {
            expected.insert(at + "/share/kavora/programData/" + list);
            EXPECT_EQ(bytesOf(stage / at / "share/kavora/programData" / list),
                      bytesOf(own / "kavora Data/programData" / list));
        }
        for (fs::path folder = at; folder != ""; folder = folder.parent_path())
            expected.insert(folder);
        const TestSupport::TreeEntries staged = TestSupport::treeEntries(stage);
        EXPECT_EQ(without(staged, at + "/share/kavora/resources"), expected);
        EXPECT_EQ(TestSupport::treeEntries(stage / at / "share/kavora/resources"), pictures);
        EXPECT_EQ(TestSupport::treeEntries(home_), homeWithItsEntry);
        // The program finds itself laid out so.
        EXPECT_TRUE(SpecialFolder::LaidOutAsPackage(QString::fromStdString(stage / at / "bin")));
    }
}

// The README's lines that remove a copy installed straight into a system
// prefix, run as written on one installed into a scratch prefix (laid out so
// by KAVORA_SYSTEM_INSTALL): they leave the prefix as it was before, with
// another program's entry and icon and the folders that held them, and icon
// size folders that stood there empty; they take every folder the
// installation made for the entry and icons once empty, also those a first
// installation made where it was installed again; a prefix of Kavora's own
// keeps only its "bin" and "share".
TEST_F(DesktopInstall, TheReadmesRemovalLinesLeaveThePrefixAsItWas)
{
    const std::string readme = read(fs::path(KAVORA_SOURCE_DIR) / "README.md");
    const std::string first = "\n    p='/usr/local'\n";
    const size_t begin = readme.find(first), end = readme.find("\n\n", begin + 1);
    ASSERT_NE(begin, std::string::npos) << "README.md has no removal lines for /usr/local";
    std::string lines;
    for (size_t at = begin + first.size(); at < end;) {
        const size_t next = std::min(readme.find('\n', at), end);
        lines += readme.substr(at, next - at).substr(4) + "\n";
        at = next + 1;
    }
    const struct {
        std::string prefix;
        std::vector<std::string> before;   // files, and folders ending in '/'
        std::vector<std::string> left;     // folders the installation made and the lines leave
        int installs;
    } cases[] = {
        {"/usr/local",
         {"usr/local/bin/", "usr/local/share/man/", "usr/local/share/applications/other.desktop",
          "usr/local/share/icons/hicolor/48x48/apps/other.png", "usr/local/share/icons/hicolor/scalable/apps/",
          "usr/local/share/icons/hicolor/16x16/", "usr/local/share/icons/hicolor/24x24/apps/"},
         {},
         1},
        {"/usr/local/kavora scratch", {}, {"usr", "usr/local", "usr/local/kavora scratch",
                                            "usr/local/kavora scratch/bin", "usr/local/kavora scratch/share"}, 1},
        {"/usr/local/kavora again", {}, {"usr", "usr/local", "usr/local/kavora again",
                                          "usr/local/kavora again/bin", "usr/local/kavora again/share"}, 2},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.prefix);
        const fs::path scratch = root_ / ("scratch" + std::to_string(n++));
        fs::create_directory(scratch);
        for (const std::string& item : c.before) {
            fs::create_directories((scratch / item).parent_path());
            if (item.back() != '/') {
                ASSERT_TRUE(QFile(QString::fromStdString(scratch / item)).open(QIODevice::WriteOnly));
            }
        }
        TestSupport::TreeEntries expected = TestSupport::treeEntries(scratch);
        expected.insert(c.left.begin(), c.left.end());
        const std::string prefix = scratch.string() + c.prefix;
        for (int i = 0; i < c.installs; ++i) {
            Run run = install(prefix, false, {QStringLiteral("-DKAVORA_SYSTEM_INSTALL=ON")});
            ASSERT_EQ(run.status, 0) << run.output;
        }
        ASSERT_TRUE(fs::exists(prefix + "/share/applications/kavora.desktop"));
        const Run run = this->run(QStringLiteral("/bin/sh"),
                                  {QStringLiteral("-c"), QString::fromStdString("p='" + prefix + "'\n" + lines)});
        EXPECT_EQ(run.status, 0) << run.output;
        EXPECT_EQ(run.output, "");
        EXPECT_EQ(TestSupport::treeEntries(scratch), expected);
    }
}

// Asked for (as scripts/run.sh asks, its KAVORA_HOME being one whatever its
// path), a system prefix is an application folder too, its menu entry the
// installing person's, and the program installed there keeps its diary in
// the "kavora Data" beside it, not in the person's data folder.
TEST_F(DesktopInstall, AnApplicationFolderMayHaveASystemPrefix)
{
    const fs::path stage = root_ / "stage";
    env_.insert(QStringLiteral("DESTDIR"), QString::fromStdString(stage));
    const std::string prefix = "/opt/kavora";
    const Run run = installAppFolder(prefix);
    ASSERT_EQ(run.status, 0) << run.output;
    const fs::path folder = stage / "opt/kavora";
    EXPECT_EQ(without(TestSupport::treeEntries(folder), "resources"), applicationFolderLayout());
    EXPECT_FALSE(TestSupport::treeEntries(folder / "resources").empty());
    const std::vector<fs::path> written = entries(stage / home_.relative_path() / ".local/share");
    ASSERT_EQ(written.size(), 1u) << run.output;
    EXPECT_EQ(TestSupport::DesktopEntryValue(read(written[0]), "TryExec"), prefix + "/kavora");

    QProcessEnvironment env = env_;
    env.remove(QStringLiteral("DESTDIR"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), QString::fromStdString(root_ / "config"));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), QString::fromStdString(root_ / "cache"));
    QProcess kavora;
    kavora.setProcessEnvironment(env);
    kavora.setProcessChannelMode(QProcess::ForwardedChannels);
    kavora.start(QString::fromStdString(folder / "kavora"), {});
    ASSERT_TRUE(kavora.waitForStarted());
    EXPECT_TRUE(appears(folder / "kavora Data" / "New User's Data"));
    kavora.kill();
    kavora.waitForFinished();
    EXPECT_FALSE(fs::exists(home_ / ".local/share/kavora"));
}

// A person who may not write the prefix starts the staged package: their
// diary is made in their own data folder at the first start, with the
// default lists, and a food they log is saved there; the prefix stays as it
// was. As root, that person is "nobody" (another account); otherwise the
// person running the tests, the prefix made read-only.
TEST_F(DesktopInstall, APackagedCopyKeepsEachPersonsDiaryInTheirOwnDataFolder)
{
    const fs::path stage = root_ / "stage";
    env_.insert(QStringLiteral("DESTDIR"), QString::fromStdString(stage));
    const Run run = install("/usr");
    ASSERT_EQ(run.status, 0) << run.output;
    const fs::path bin = stage / "usr/bin", lists = stage / "usr/share/kavora/programData";
    const bool root = ::geteuid() == 0;
    const TestSupport::Person nobody{"nobody", 65534, 65534, {}};
    const uid_t person = root ? nobody.uid : ::geteuid();
    // The person reaches the stage (the test program's own temporary
    // folders opened to pass through, nothing above them), may not write in
    // it, and has a home of their own.
    const char* tmp = std::getenv("TMPDIR");
    const fs::path tests = tmp && *tmp ? fs::path(tmp).lexically_normal() : fs::path("/tmp");
    for (fs::path folder = root_; folder.string().rfind(tests.string(), 0) == 0 && folder != folder.root_path();
         folder = folder.parent_path()) {
        struct stat st;
        if (::stat(folder.c_str(), &st) == 0 && st.st_uid == ::geteuid())
            ::chmod(folder.c_str(), (st.st_mode & 07777) | 0111);
    }
    setFolderModes(stage, 0555);
    struct Reopen {
        fs::path stage;
        ~Reopen() { setFolderModes(stage, 0755); }
    } reopen{stage};
    const fs::path home = root_ / "person";
    fs::create_directories(home / "config");
    fs::create_directories(home / "cache");
    for (const fs::path& folder : {home, home / "config", home / "cache"})
        ASSERT_EQ(::chown(folder.c_str(), person, root ? nobody.group : ::getegid()), 0);
    const TestSupport::TreeEntries stagedBefore = TestSupport::treeEntries(stage);
    const std::string baseList = bytesOf(lists / "baseList");
    // Only the test's own folders are opened: where a folder above them is
    // private (TMPDIR made by mktemp -d), the other person cannot start the
    // staged program at all, which says nothing of the program.
    if (root) {
        const std::string program = (bin / "kavora").string();
        const std::string reached = TestSupport::asPerson(nobody, QByteArray("/"), [&]() -> std::string {
            return ::access(program.c_str(), X_OK) == 0 ? "yes" : std::strerror(errno);
        });
        if (reached != "yes") {
            // The private folder by name where its mode says it (an ACL may say it instead).
            std::string which = "a folder above the tests' own";
            for (fs::path folder = tests.parent_path(); !folder.empty(); folder = folder.parent_path()) {
                struct stat st;
                if (::stat(folder.c_str(), &st) == 0 && !(st.st_mode & S_IXOTH)) {
                    which = "the folder " + folder.string() + " above the tests' own";
                    break;
                }
                if (folder == folder.root_path())
                    break;
            }
            GTEST_SKIP() << "\"nobody\" cannot reach the staged program " << program << " (" << reached << "): "
                         << which << " is private (TMPDIR made by mktemp -d, say); run the tests with a TMPDIR "
                            "that others may pass through, such as /tmp";
        }
    }

    // A staged program started as the person, with their own environment;
    // what it prints goes to `out`.
    const auto startAsThePerson = [&](const std::string& name, const std::vector<std::string>& args,
                                      std::vector<std::string> env, int out) {
        env.insert(env.end(), {"HOME=" + home.string(), "XDG_CONFIG_HOME=" + (home / "config").string(),
                               "XDG_CACHE_HOME=" + (home / "cache").string(), "QT_QPA_PLATFORM=offscreen",
                               "PATH=/usr/bin:/bin", "TZ=America/New_York", "ASAN_OPTIONS=detect_leaks=0"});
        const std::string program = (bin / name).string();
        std::vector<char*> argv{const_cast<char*>(program.c_str())}, envp;
        for (const std::string& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        for (std::string& e : env)
            envp.push_back(e.data());
        envp.push_back(nullptr);
        const pid_t pid = ::fork();
        if (pid == 0) {
            if (out >= 0)
                ::dup2(out, 1);
            if (root && (::setgroups(0, nullptr) != 0 || ::setresgid(nobody.group, nobody.group, nobody.group) != 0 ||
                         ::setresuid(nobody.uid, nobody.uid, nobody.uid) != 0))
                ::_exit(3);
            ::execve(program.c_str(), argv.data(), envp.data());
            ::_exit(4);
        }
        return pid;
    };

    // The staged program itself, as the person starts it from the menu.
    const pid_t pid = startAsThePerson("kavora", {}, {}, -1);
    ASSERT_GT(pid, 0);
    const fs::path data = home / ".local/share/kavora";
    const bool started = appears(data / "userList");
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(started) << "the staged program made no user list in " << data << "; it ended with status " << status;
    EXPECT_EQ(bytesOf(data / "New User's Data/baseList"), baseList);
    struct stat st;
    for (const fs::path& made : {home / ".local", home / ".local/share", data, data / "New User's Data"}) {
        ASSERT_EQ(::stat(made.c_str(), &st), 0) << made;
        EXPECT_EQ(st.st_uid, person) << made;
    }
    ASSERT_EQ(::stat((home / ".local/share").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u) << "made private, as desktops make it";

    // The person starts it again (the program as the test holds it, found in
    // the staged folder), with another data folder named by XDG_DATA_HOME
    // whose folders are missing too, logs a food and quits.
    const fs::path elsewhere = home / "elsewhere/share";
    const auto logAFoodAndQuit = [&]() -> std::string {
        ::setenv("XDG_DATA_HOME", elsewhere.c_str(), 1);
        SpecialFolder::SetApplicationFolder(QString::fromStdString(bin));
        SpecialFolder::SetPreferences(QString::fromStdString(home / "config"));
        Date::SetClock([] { return Date::Fields{2010, 3, 15, 10, 30, 0}; });
        Globals::resetToFirstValues();
        delete &App();
        InstallMainWindowMaker();
        std::vector<int> quits;
        App().setQuitHandler([&quits](int code) { quits.push_back(code); });
        Seam::Recorder& rec = Seam::Record();
        App().Event_Open();
        std::string said;
        if (!App().myMainW || !Globals::gCurrentData) {
            said = "not started";
        } else {
            userData& store = *Globals::gCurrentData;
            store.addFoodLogItem(store.userBase[1], "morning", 15, 3);
            said = store.saveFoodLogMonth(3) ? "" : "not saved";
            App().quitRequested();
        }
        for (const std::string& message : rec.messages)
            said += "; said: " + message;
        if (quits != std::vector<int>{0})
            said += "; did not quit with status 0";
        delete &App();
        Globals::resetToFirstValues();
        Seam::Reset();
        Date::SetClock(nullptr);
        SpecialFolder::SetApplicationFolder(QString());
        SpecialFolder::SetPreferences(QString());
        ::unsetenv("XDG_DATA_HOME");
        return said;
    };
    EXPECT_EQ(root ? TestSupport::asPerson(nobody, QFile::encodeName(QString::fromStdString(home)), logAFoodAndQuit)
                   : logAFoodAndQuit(),
              "");
    const fs::path month = elsewhere / "kavora/New User's Data/2010/foodLog3";
    ASSERT_TRUE(fs::exists(month));
    ASSERT_EQ(::stat(month.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, person);
    std::vector<foodItemPtr> shipped;
    int32_t count = 0;
    ASSERT_TRUE(loadFoodListFile(*FolderItem::FromPath(QString::fromStdString(lists / "baseList")), shipped, count));
    ASSERT_GE(count, 1);
    EXPECT_NE(bytesOf(month).find(shipped[1]->name), std::string::npos) << "the food logged";

    // kavora-export finds the diary there as the program does.
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    const pid_t exporter = startAsThePerson("kavora-export", {}, {"XDG_DATA_HOME=" + elsewhere.string()}, ends[1]);
    ::close(ends[1]);
    std::string table;
    char buffer[4096];
    for (ssize_t got; (got = ::read(ends[0], buffer, sizeof buffer)) > 0;)
        table.append(buffer, static_cast<size_t>(got));
    ::close(ends[0]);
    ASSERT_GT(exporter, 0);
    ASSERT_EQ(::waitpid(exporter, &status, 0), exporter);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_NE(table.find("\n2010-03-15,"), std::string::npos) << table;

    EXPECT_EQ(TestSupport::treeEntries(stage), stagedBefore);
    EXPECT_EQ(bytesOf(lists / "baseList"), baseList);
}
