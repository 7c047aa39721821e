// The installation's menu entry, as a person gets it: `cmake --install` of
// this build into a folder of a temporary home, the entry read back by the
// rules launchers follow and by desktop-file-validate, its command started.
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
#include <pwd.h>
#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include "common/desktopidentity.h"
#include "desktop_entry_reader.h"
#include "desktop_validate.h"
#include "leftovers.h"
#include "virtual_screen.h"

namespace {
namespace fs = std::filesystem;

const int kIconSizes[] = {16, 24, 32, 48, 64, 128, 256};

// A temporary home, with the environment of an installation made there.
class DesktopInstall : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Every install writes its list of what it installed into the build
        // folder, so only the person who may write that folder can install.
        if (::access(KAVORA_BUILD_DIR, W_OK) != 0)
            GTEST_SKIP() << "cmake --install writes into the build folder \"" KAVORA_BUILD_DIR
                            "\", which this person may not write (" << std::strerror(errno)
                         << "): build and run the tests as the same person";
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
    // `cmake --install` of this build, everything or only the desktop entry.
    Run install(const fs::path& prefix, bool entryOnly = false)
    {
        QStringList args{QStringLiteral("--install"), QStringLiteral(KAVORA_BUILD_DIR), QStringLiteral("--prefix"),
                         QString::fromStdString(prefix)};
        if (entryOnly)
            args << QStringLiteral("--component") << QStringLiteral("desktop");
        QProcess cmake;
        cmake.setProcessEnvironment(env_);
        cmake.setProcessChannelMode(QProcess::MergedChannels);
        cmake.start(QStringLiteral(KAVORA_CMAKE), args);
        if (!cmake.waitForFinished(120000))
            return {-1, "cmake --install did not end"};
        return {cmake.exitStatus() == QProcess::NormalExit ? cmake.exitCode() : -1, cmake.readAll().toStdString()};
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

    QTemporaryDir dir_;
    fs::path root_, home_;
    QProcessEnvironment env_;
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
    EXPECT_EQ(entry.filename().string(), DesktopIdentity::EntryId(folder) + ".desktop");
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
    TestSupport::TreeEntries expected{".local", ".local/share", ".local/share/applications",
                                      ".local/share/applications/" + entry.filename().string(),
                                      ".local/share/icons", ".local/share/icons/hicolor"};
    for (const int n : kIconSizes) {
        const std::string size = ".local/share/icons/hicolor/" + std::to_string(n) + "x" + std::to_string(n);
        expected.insert({size, size + "/apps", size + "/apps/" + entry.stem().string() + ".png"});
    }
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
        EXPECT_EQ(entry.stem().string(), DesktopIdentity::EntryId(folder));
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

// Staged below DESTDIR (a package being built), entry and icons go below it
// too, and the entry runs the copy where it will be installed.
TEST_F(DesktopInstall, StagedBelowDestdir)
{
    const fs::path stage = root_ / "stage";
    env_.insert(QStringLiteral("DESTDIR"), QString::fromStdString(stage));
    const std::string prefix = "/opt/Kavora staged";
    const Run run = install(prefix, true);
    ASSERT_EQ(run.status, 0) << run.output;
    const fs::path data = stage / home_.relative_path() / ".local/share";
    const std::vector<fs::path> written = entries(data);
    ASSERT_EQ(written.size(), 1u) << run.output;
    expectValidWithIcons(written[0], data);
    EXPECT_EQ(written[0].stem().string(), DesktopIdentity::EntryId(prefix));
    EXPECT_EQ(TestSupport::DesktopEntryValue(read(written[0]), "TryExec"), prefix + "/kavora");
    EXPECT_EQ(TestSupport::treeEntries(home_), TestSupport::TreeEntries{});
}

// Where no entry can be written, the installation says what and why and
// how the program starts, and goes on: the program itself is installed.
TEST_F(DesktopInstall, AnEntryThatCannotBeWrittenIsSaid)
{
    const fs::path control = root_ / "Kavora\x01";
    fs::create_directory(control);
    Run run = install(control, true);
    EXPECT_EQ(run.status, 0);
    EXPECT_NE(run.output.find("Kavora's desktop menu entry: not written: the path of the folder " +
                              control.string() + " cannot be written into one: it holds a control character"),
              std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find("starts as " + (control / "kavora").string()), std::string::npos) << run.output;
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
    const TestSupport::VirtualScreen screen;
    if (screen.display().empty())
        GTEST_SKIP() << "Xvfb could not be started (the Debian package xvfb, scripts/deps.sh)";
    const fs::path prefix = root_ / "Kavora $x \"y\" %u";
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
    ASSERT_FALSE(window.empty()) << "no window of class " << classes << " appeared; gio and the program said: "
                                 << read(log.toStdString());
    const std::string properties =
        output(xprop, {QStringLiteral("-len"), QStringLiteral("100000000"), QStringLiteral("-id"),
                       QString::fromStdString(window), QStringLiteral("WM_CLASS"), QStringLiteral("_NET_WM_PID"),
                       QStringLiteral("_NET_WM_ICON")},
               env);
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
