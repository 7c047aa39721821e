// A message said while an action opens a window belongs to that window: the
// window system may not have made it active yet, and the box, given the
// window the action began in, would hand the focus back there and raise that
// one over the new window. Once the box is closed, the window the action
// opened is in front and active. Offscreen for the choice of the box's
// window; on an X server with a window manager (Xvfb and openbox) for where
// the windows end up, which offscreen cannot show.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <memory>
#include <string>
#include "needs_root.h"
#include "platform/core/dialogs.h"
#include "platform/gui/application.h"
#include "platform/gui/window.h"
#include "virtual_screen.h"

namespace {
class Plain : public Window {
public:
    explicit Plain(Frame frame = Frame::Document)
    {
        Content()->resize(320, 200);
        SetFrame(frame);
    }
};

// Closes the message box up at the next turn of its loop, as Return does.
void answerTheBoxSoon(int ms = 0)
{
    QTimer::singleShot(ms, [] {
        if (QWidget* box = QApplication::activeModalWidget())
            QTest::keyClick(box, Qt::Key_Return);
    });
}

// The X11 windows in the window manager's stacking order, bottom first.
std::vector<WId> stacking(const QString& display)
{
    QProcess xprop;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DISPLAY", display);
    xprop.setProcessEnvironment(env);
    xprop.start("xprop", {"-root", "_NET_CLIENT_LIST_STACKING"});
    xprop.waitForFinished(10000);
    const QString out = QString::fromLocal8Bit(xprop.readAllStandardOutput());
    std::vector<WId> ids;
    const qsizetype hash = out.indexOf('#');
    if (hash < 0)
        return ids;
    for (const QString& id : out.mid(hash + 1).split(',', Qt::SkipEmptyParts))
        ids.push_back(id.trimmed().toULongLong(nullptr, 16));
    return ids;
}

qsizetype placeIn(const std::vector<WId>& order, WId id)
{
    const auto at = std::find(order.begin(), order.end(), id);
    return at == order.end() ? -1 : at - order.begin();
}

// What runs on the X server, in a process of its own (the tests' own
// application is offscreen): window A in front, an action that opens B and
// says a message at once, the message closed.
void openWithAMessageUnderTheWindowManager()
{
    const QString display = qEnvironmentVariable("DISPLAY");
    InstallGuiSeams();
    std::unique_ptr<Plain> a(Window::Make<Plain>());
    ASSERT_TRUE(QTest::qWaitForWindowActive(a.get(), 10000));
    std::unique_ptr<Plain> b;
    QTimer::singleShot(0, [&] {
        b.reset(Window::Make<Plain>());
        answerTheBoxSoon(300);
        MsgBox("A message said as the window opens.");
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return b && !QApplication::activeModalWidget(); }, 10000));
    // The window manager has its say after the box is gone.
    QTest::qWait(500);
    EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == b.get(); }, 3000))
        << "active: " << (QApplication::activeWindow() == a.get() ? "the window the action began in" : "another");
    const std::vector<WId> order = stacking(display);
    const qsizetype aAt = placeIn(order, a->winId()), bAt = placeIn(order, b->winId());
    ASSERT_GE(aAt, 0);
    ASSERT_GE(bAt, 0);
    EXPECT_GT(bAt, aAt) << "the window the action opened lies under the one it began in";
    Seam::SetMsgBoxHandler(nullptr);
}
}

// The box of a message said while a window opens belongs to that window, not
// to the one the window system still reports active; once the box is
// closed, the new window is the one in front.
TEST(MessageParent, TheWindowAnActionOpenedOwnsItsMessage)
{
    std::unique_ptr<Plain> a(Window::Make<Plain>());
    QApplication::processEvents();
    ASSERT_EQ(QApplication::activeWindow(), a.get());
    std::unique_ptr<Plain> b(Window::Make<Plain>());
    EXPECT_EQ(MessageParent(), b.get());
    const std::unique_ptr<QDialog> box = MakeMessageBox("A message.", MessageParent());
    EXPECT_EQ(box->parentWidget(), b.get());
    answerTheBoxSoon();
    ExecMessageBox(*box);
    QApplication::processEvents();
    EXPECT_EQ(QApplication::activeWindow(), b.get());
    EXPECT_EQ(Window::Front(), b.get());

    // A modal window up owns the messages said from it.
    std::unique_ptr<Plain> modal(Window::Make<Plain>(Window::Frame::Modal));
    QTimer::singleShot(0, [&] {
        EXPECT_EQ(MessageParent(), modal.get());
        modal->Close();
    });
    modal->ShowModal();
}

// The same on an X server with a window manager: the window the action
// opened is in front and active once its message is closed. Openbox as it
// comes focuses a new window at once; told not to (as window managers that
// keep the focus from windows that did not ask for it behave), the window an
// action opens is not yet active when its message is said.
TEST(MessageParent, UnderAWindowManagerTheWindowOpenedStaysInFront)
{
    if (qEnvironmentVariable("KAVORA_WINDOW_MANAGER_RUN") == QLatin1String("1")) {
        openWithAMessageUnderTheWindowManager();
        return;
    }
    if (QStandardPaths::findExecutable("openbox").isEmpty())
        GTEST_SKIP() << "openbox is not installed (the Debian package openbox, scripts/deps.sh)";
    for (const bool focusNew : {true, false}) {
        SCOPED_TRACE(focusNew ? "new windows focused" : "new windows not focused");
        const TestSupport::VirtualScreen screen;
        if (screen.display().empty())
            GTEST_SKIP() << screen.whyNot();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("DISPLAY", QString::fromStdString(screen.display()));
        env.remove("WAYLAND_DISPLAY");

        // The window manager keeps its cache and settings in a home of its own.
        QTemporaryDir managersHome;
        ASSERT_TRUE(managersHome.isValid());
        const QString config = managersHome.path() + "/rc.xml";
        QFile rc(config);
        ASSERT_TRUE(rc.open(QIODevice::WriteOnly));
        rc.write(QByteArray("<?xml version=\"1.0\"?>\n<openbox_config xmlns=\"http://openbox.org/3.4/rc\">"
                            "<focus><focusNew>") +
                 (focusNew ? "yes" : "no") + "</focusNew><followMouse>no</followMouse></focus></openbox_config>\n");
        rc.close();
        QProcessEnvironment managersEnv = env;
        managersEnv.insert("HOME", managersHome.path());
        managersEnv.insert("XDG_CACHE_HOME", managersHome.path() + "/.cache");
        managersEnv.insert("XDG_CONFIG_HOME", managersHome.path() + "/.config");
        QProcess manager;
        manager.setProcessEnvironment(managersEnv);
        manager.start("openbox", {"--sm-disable", "--config-file", config});
        ASSERT_TRUE(manager.waitForStarted(10000));
        // Up once it names itself on the root window.
        const bool up = QTest::qWaitFor(
            [&] {
                QProcess xprop;
                xprop.setProcessEnvironment(env);
                xprop.start("xprop", {"-root", "_NET_SUPPORTING_WM_CHECK"});
                xprop.waitForFinished(10000);
                return xprop.readAllStandardOutput().contains("window id");
            },
            20000);
        EXPECT_TRUE(up) << manager.readAll().toStdString();

        QProcess run;
        env.insert("QT_QPA_PLATFORM", "xcb");
        env.insert("KAVORA_WINDOW_MANAGER_RUN", "1");
        env.insert("ASAN_OPTIONS", "detect_leaks=0");   // the X11 plug-in's own
        run.setProcessEnvironment(env);
        run.setProcessChannelMode(QProcess::MergedChannels);
        if (up) {
            run.start(QCoreApplication::applicationFilePath(),
                      {"--gtest_filter=MessageParent.UnderAWindowManagerTheWindowOpenedStaysInFront"});
            const bool ended = run.waitForFinished(120000);
            const std::string said = run.readAll().toStdString();
            EXPECT_TRUE(ended) << said;
            EXPECT_EQ(run.exitStatus(), QProcess::NormalExit) << said;
            EXPECT_EQ(run.exitCode(), 0) << said;
            EXPECT_NE(said.find("[  PASSED  ] 1 test"), std::string::npos) << said;
        }
        manager.terminate();
        if (!manager.waitForFinished(10000))
            manager.kill();
    }
}
