// The food log's source lists and category pop-up where a list or the
// categories could not be read: shown as not read, with the reason, never as
// empty lists; an add from them reads them again first.
#include "foodlog_fixture.h"
#include "open_answered.h"
#include "ui_foodlog.h"
#include "windows/foodlog/foodlogsml.h"

namespace {
using Names = std::vector<std::string>;

std::string fileBytes(const FolderItemPtr& file)
{
    QFile f(file->NativePath());
    return f.open(QIODevice::ReadOnly) ? f.readAll().toStdString() : std::string("<missing>");
}

// Opening either view reads what was not read again, and so does an add from
// the source lists; refused still, each says so once, the day and the file
// stay as they were. Once the file can be read, the next add reads it and
// the lists fill, with nothing added yet.
TEST_F(FoodLogTest, SourceListsNotReadAreShownAsNotReadUntilAnAddReadsThem)
{
    struct Case {
        std::string which;      // "base", "favorites" or "categories"
        const char* note;
        const char* heading;
        const char* wayOn;
        const char* button;     // an add from a list the file keeps from showing
    };
    const char* listWayOn = "Opening this window again, or your next action on this list, reads it again.";
    const Case cases[] = {
        {"base", "baseNotReadNote", "The base list could not be read, so it is not shown.", listWayOn,
         "addFromBasePB"},
        {"favorites", "favoritesNotReadNote", "The favorites list could not be read, so it is not shown.",
         listWayOn, "addFromFavsPB"},
        {"categories", "categoriesNotReadNote",
         "The categories could not be read, so no food list is shown by them.",
         "Opening this window again, or your next action on a list, reads them again.", "addFromBasePB"},
    };
    for (const bool compact : {false, true})
    for (const Case& c : cases) {
        SCOPED_TRACE(c.which + (compact ? ", fewer details" : ""));
        const bool categories = c.which == "categories";
        const FolderItemPtr file = categories          ? Globals::gUserCategoriesF
                                   : c.which == "base" ? Globals::gUserBaseF
                                                       : Globals::gUserFavoritesF;
        const std::string before = fileBytes(file);
        Window* w = nullptr;
        const auto list = [&](const char* name) { return w->findChild<selOne*>(name); };
        const auto typToShow = [&] { return w->findChild<PopupMenu*>("typToShow"); };
        {
            const TestSupport::OpenAnswered refused(EIO, file->NativePath());
            Globals::gCurrentData = std::make_shared<userData>();   // Ann's files read anew
            store().init();
            store().loadUserFiles();
            const std::string why = categories ? store().categoriesUnread() : store().listUnread(c.which);
            ASSERT_EQ(why.rfind("The file \"" + file->NativePath().toStdString() + "\" could not be read: ", 0), 0u)
                << why;
            PersonsAction::Begin();   // the main window's button, pressed
            rec->messages.clear();
            w = open();
            ASSERT_TRUE(w);
            if (compact) {
                PersonsAction::Begin();   // "fewer details", pressed
                rec->messages.clear();
                static_cast<foodLog*>(w)->ui->openSmallW->click();
                QApplication::processEvents();
                w = windowAs<foodLogSml>(app->foodLogSmlW);
                ASSERT_TRUE(w);
            }
            EXPECT_EQ(rec->messages, Names{why + "\rNothing was changed."});   // opening read it again
            for (const char* name : {"baseNotReadNote", "favoritesNotReadNote", "categoriesNotReadNote"})
                EXPECT_EQ(w->findChild<QLabel*>(name)->isVisible(), name == std::string(c.note)) << name;
            auto* note = w->findChild<QLabel*>(c.note);
            EXPECT_EQ(text(note), std::string(c.heading) + "\r\r" + why + "\r\r" + c.wayOn);
            for (const char* name : {"baseListSelOne", "favListSelOne"})
                EXPECT_EQ(list(name)->ListCount() == 0,
                          categories || name == std::string(c.which == "base" ? "baseListSelOne" : "favListSelOne"))
                    << name;
            EXPECT_EQ(typToShow()->ListCount() == 0, categories);
            EXPECT_EQ(typToShow()->isEnabled(), !categories);

            PersonsAction::Begin();
            rec->messages.clear();
            w->findChild<QPushButton*>(c.button)->click();
            ASSERT_EQ(rec->messages.size(), 1u);
            EXPECT_EQ(rec->messages.front().rfind(why, 0), 0u) << rec->messages.front();
            EXPECT_TRUE(note->isVisible());
            EXPECT_TRUE(script.Shown().empty());   // no servings asked of a list not shown
            EXPECT_FALSE(store().dataHasChanged);
            EXPECT_EQ(fileBytes(file), before) << "nothing saved over what could not be read";
        }
        PersonsAction::Begin();
        rec->messages.clear();
        w->findChild<QPushButton*>(c.button)->click();
        EXPECT_TRUE(rec->messages.empty()) << rec->messages.front();
        EXPECT_FALSE(w->findChild<QLabel*>(c.note)->isVisible());
        EXPECT_EQ(typToShow()->ListCount(), 3);
        EXPECT_EQ(names(list("baseListSelOne")), (Names{"Pretzels", "Crackers", "Almonds", "Zucchini chips"}));
        EXPECT_EQ(names(list("favListSelOne")), Names{"Popcorn"});
        EXPECT_TRUE(script.Shown().empty());   // chosen from anew, nothing added yet
        EXPECT_FALSE(store().dataHasChanged);
        EXPECT_EQ(fileBytes(file), before);
        for (Window* open : {app->foodLogSmlW.data(), app->foodLogW.data()})
            if (open && open->IsOpen())
                open->Close();
    }
}

}
