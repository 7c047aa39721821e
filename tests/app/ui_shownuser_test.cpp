// A window that shows another user than the current one says who is current
// now, the name shown escaped: no user name makes a line of its own, turns
// the line around, or runs in a shell when the line is pasted there.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <string>
#include "common/globals.h"
#include "platform/core/text.h"
#include "seam_recorder.h"
#include "shell_paste.h"
#include "ui/shownuser.h"

TEST(ShownUser, TheCurrentUserIsNamedEscaped)
{
    const struct {
        std::string name, shown;
    } cases[] = {
        {"Bob", "Bob"},
        // A user name may hold these: no control character, but a line
        // separator, a bidirectional override, what a shell acts on.
        {"x\xE2\x80\xA8touch pwned", "x\\u2028touch pwned"},
        {"Ann\xE2\x80\xAE" "atad", "Ann\\u202Eatad"},
        {"$(touch pwned)", "\\$(touch pwned)"},
    };
    QTemporaryDir shell;
    ASSERT_TRUE(shell.isValid());
    const std::string before = Globals::gWhichUser;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        Seam::Recorder& rec = Seam::Record();
        Globals::gWhichUser = c.name;
        bool refilled = false;
        EXPECT_FALSE(ShowsCurrentUser("Someone else", [&] { refilled = true; }));
        EXPECT_TRUE(refilled);
        ASSERT_EQ(rec.messages.size(), 1u);
        EXPECT_EQ(rec.messages[0], "The current user is now " + c.shown + ".\rNothing was changed.");
        TestSupport::ExpectNoLineRunsAName(ToDisplayUtf8(rec.messages[0]), shell.path());
    }
    Globals::gWhichUser = before;
    Seam::Reset();
}
