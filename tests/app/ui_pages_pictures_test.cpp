#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include "common/globals.h"
#include "ui/pagesetup.h"
#include "ui/pictures.h"
#include "platform/gui/modalseam.h"
#include "modal_script.h"
#include "platform/gui/printing.h"

namespace {
ModalScript::Failure failTest()
{
    return [](const std::string& m) { ADD_FAILURE() << m; };
}

QString shippedPictures()
{
    return QDir::cleanPath(QFileInfo(QStringLiteral(__FILE__)).dir().filePath(QStringLiteral("../../resources/pictures")));
}

void setMargins(PrinterSetup& s, double m)
{
    s.SetPageLayout(QPageLayout(QPageSize(QPageSize::Letter), QPageLayout::Portrait, QMarginsF(m, m, m, m)));
}
}

TEST(PageSetUp, KeepsTheConfirmedSetupAndStartsFromIt)
{
    Globals::gPageSettings.clear();
    ModalScript script(failTest());
    int seenLeft = 0;
    script.AnswerPageSetup(false)
        .AnswerPageSetup(true, [](PrinterSetup& s) { setMargins(s, 36); })
        .AnswerPageSetup(true, [&](PrinterSetup& s) { seenLeft = s.PageLeft(); })
        .AnswerPageSetup(false);

    EXPECT_TRUE(Globals::pageSetUp());   // cancelled: nothing kept
    EXPECT_TRUE(Globals::gPageSettings.empty());
    EXPECT_FALSE(Globals::pageSetUp());
    PrinterSetup stored;
    stored.SetSetupString(Globals::gPageSettings);
    EXPECT_EQ(stored.PageLeft(), -36);
    const std::string kept = Globals::gPageSettings;
    EXPECT_FALSE(Globals::pageSetUp());   // confirmed unchanged: still stored
    EXPECT_EQ(seenLeft, -36);             // the dialog opened on the kept setup
    EXPECT_EQ(Globals::gPageSettings, kept);
    EXPECT_TRUE(Globals::pageSetUp());
    EXPECT_EQ(Globals::gPageSettings, kept);
    Globals::gPageSettings.clear();
}

// The pictures are kept for the whole run of a program, so what a picture
// function gives depends on every call before it in the process: a test that
// ran earlier, or this one in an earlier round of --gtest_repeat, leaves them
// kept. The walk therefore runs in a fresh copy of the test program, where no
// picture has been asked for yet, and in order.
namespace {
void walkThroughThePictures()
{
    QTemporaryDir resources;
    SpecialFolder::SetResources(resources.path());
    EXPECT_EQ(arrow2(), nullptr);
    EXPECT_EQ(arrow2(), nullptr);
    QFile::copy(QDir(shippedPictures()).filePath("arrow2.pct"), resources.filePath("arrow2.pct"));
    const PicturePtr first = arrow2();
    ASSERT_NE(first, nullptr);
    QFile::remove(resources.filePath("arrow2.pct"));
    EXPECT_EQ(arrow2(), first);   // read once, then kept

    // A file that holds no picture gives none.
    QFile junk(resources.filePath("leftArrow.pct"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("not a picture");
    junk.close();
    EXPECT_EQ(leftArrow(), nullptr);

    SpecialFolder::SetResources(shippedPictures());
    const struct {
        PicturePtr (*get)();
        int width, height;
    } shipped[] = {{arrowLft2, 32, 32}, {rightArrow, 16, 16}, {leftArrow, 16, 16}, {vun128, 128, 128}, {toolBadge, 209, 38}};
    for (const auto& s : shipped) {
        const PicturePtr p = s.get();
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->Image().width(), s.width);
        EXPECT_EQ(p->Image().height(), s.height);
        EXPECT_EQ(s.get(), p);
    }
}

// Runs the walk and ends the process, 0 when it met no failure. The child of
// a death test reports nothing itself; its standard error is what the test
// shows, so each failure is written there.
[[noreturn]] void walkAndExit()
{
    ::testing::TestPartResultArray failures;
    {
        const ::testing::ScopedFakeTestPartResultReporter keep(&failures);
        walkThroughThePictures();
    }
    for (int i = 0; i < failures.size(); ++i) {
        const ::testing::TestPartResult& f = failures.GetTestPartResult(i);
        std::fprintf(stderr, "%s:%d: %s\n", f.file_name() ? f.file_name() : "", f.line_number(), f.message());
    }
    std::exit(failures.size() == 0 ? 0 : 1);
}
}

TEST(Pictures, LoadOnceFromTheResourcesAndRetryWhileMissing)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");   // a fresh process, not a fork of this one
    EXPECT_EXIT(walkAndExit(), ::testing::ExitedWithCode(0), "");
}
