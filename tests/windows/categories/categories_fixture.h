#pragma once
// Three users in a temporary data folder: Ann (current, the built-in
// categories), Bob (three categories of his own, shown in an order that differs
// from their ids) and Cy (never current, so no folder yet); default food lists
// whose foods carry category ids; the main window; and the dialog script and
// message recorder installed. The preferences window can make another user
// current while a category window is open.
#include "window_test_support.h"
#include <gtest/gtest.h>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <string>
#include <vector>
#include "app/app.h"
#include "common/categories.h"
#include "common/globals.h"
#include "ui/message.h"
#include "file_bytes.h"
#include "fixed_clock.h"
#include "food_builder.h"
#include "seam_recorder.h"
#include "platform/core/folderitem.h"
#include "platform/gui/labeltext.h"
#include "platform/gui/listbox.h"
#include "modal_script.h"
#include "platform/gui/popupmenu.h"
#include "store/userdata.h"
#include "platform/core/text.h"
#include "ui_editcategoriesw.h"
#include "ui_main.h"
#include "ui_managecats.h"
#include "ui_rearrangecatw.h"
#include "window_refs.h"
#include "windows/categories/editcategoriesw.h"
#include "windows/categories/managecats.h"
#include "windows/categories/rearrangecatw.h"
#include "windows/main/main.h"
#include "windows/users/preferences.h"
#include "ui_preferences.h"
#include "app/menu.h"
#include "ui/selone.h"
#include "startup/startup.h"
#include <QCheckBox>
#include <QTest>

class CategoryWindowsTest : public ::testing::Test {
protected:
    static constexpr int kRecipes = 17;   // built-in id of "Recipes", shown last

    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        appDir = root.path() + "/Kavora";
        dataDir = appDir + "/kavora Data";
        QDir().mkpath(dataDir + "/programData");
        QDir().mkpath(root.path() + "/config");
        SpecialFolder::SetApplicationFolder(appDir);
        SpecialFolder::SetPreferences(root.path() + "/config");
        Globals::resetToFirstValues();
        TestSupport::setClockToMarch15();
        Globals::gAppFolder = SpecialFolder::ApplicationFolder();
        Globals::gDataFolder = Globals::gAppFolder->Child("kavora Data");
        Globals::gProgramDataFolder = Globals::gDataFolder->Child("programData");
        std::vector<foodItemPtr> base(1), favorites(1);
        for (int id : {0, kRecipes, 22}) {
            base.push_back(TestSupport::Food("food in " + std::to_string(id)).measure("cup").category(id));
            favorites.push_back(base.back());
        }
        ASSERT_TRUE(saveFoodListFile(*Globals::gProgramDataFolder->Child("baseList"), base, 3));
        ASSERT_TRUE(saveFoodListFile(*Globals::gProgramDataFolder->Child("favoritesList"), favorites, 3));
        Globals::gUserName = {"", "Ann", "Bob", "Cy"};
        Globals::gUserCount = 3;

        rec = &Seam::Record();
        app = &App();
        TestSupport::forgetAppWindows(*app);
        main = Window::Make<Main>();
        app->myMainW = main;

        // Bob: "Bread" id 0, "Fruit" id 1, "Meat" id 2, shown Meat, Bread, Fruit.
        switchTo("Bob");
        writeBytes(userFile("Bob", "categoryNames"), bobsFile());
        switchTo("Ann");
        ASSERT_TRUE(rec->messages.empty()) << rec->messages.front();
    }

    void TearDown() override { TestSupport::tearDownWindows(); }

    static std::string bobsFile()
    {
        return bytes({0, 3, 5}) + "Bread" + bytes({5}) + "Fruit" + bytes({4}) + "Meat" + bytes({0, 2, 0, 0, 0, 1});
    }

    void switchTo(const std::string& name)
    {
        Globals::gWhichUser = name;
        ASSERT_TRUE(App().setCurrentUser());
    }

    // The preferences window makes the user of that row the start-up user and
    // the current user ("Make the Selected Startup User also the Current User").
    void makeCurrentFromPreferences(int row)
    {
        _ApplicationAddMenuHandlers();
        Menu().trigger("preferences");
        auto* p = windowAs<preferences>(app->prefW);
        ASSERT_TRUE(p);
        selOne* list = p->ui->selOne1;
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->topLevelItem(row)).center());
        p->ui->defaultTOCurrent->setChecked(true);
        p->ui->acceptSavePB->click();
        ASSERT_FALSE(p->IsOpen());
    }

    // The manager as the main window's "Manage Categories" button opens it.
    manageCats* openManager()
    {
        main->findChild<QPushButton*>("edit_cats_button")->click();
        auto* m = windowAs<manageCats>(app->manageCatsW);
        EXPECT_TRUE(m && m->IsOpen());
        return m;
    }
    editCategoriesW* renameWindow() const { return windowAs<editCategoriesW>(app->editCategories); }
    rearrangeCatW* reorderWindow() const { return windowAs<rearrangeCatW>(app->rearrangeCats); }

    // The next confirmation is answered with its "OK" or "Cancel".
    void answer(bool ok)
    {
        script.Answer([ok](Window& w) { w.findChild<QPushButton*>(ok ? "OKPB" : "cancelPB")->click(); });
    }

    static std::vector<std::string> rows(const PopupMenu* p)
    {
        std::vector<std::string> out;
        for (int r = 0; r < p->ListCount(); ++r)
            out.push_back(p->List(r));
        return out;
    }
    static std::vector<std::string> rows(const Listbox* l)
    {
        std::vector<std::string> out;
        for (int r = 0; r < l->ListCount(); ++r)
            out.push_back(l->Cell(r, 0));
        return out;
    }
    // The names in display order, as every category pop-up lists them.
    static std::vector<std::string> shownNames()
    {
        std::vector<std::string> out;
        for (int32_t p = 0; p < Globals::gCategoryCount; ++p)
            out.push_back(Globals::gCategory[Globals::gCatOrder[p]]);
        return out;
    }

    QString userFile(const std::string& user, const char* name) const
    {
        return dataDir + "/" + QString::fromStdString(user) + "'s Data/" + name;
    }
    static std::string readBytes(const QString& path) { return TestSupport::fileBytes(path); }
    static void writeBytes(const QString& path, const std::string& data) { TestSupport::writeFileBytes(path, data); }
    static ino_t inode(const QString& path) { return TestSupport::fileInode(path); }
    static std::string bytes(std::initializer_list<int> values)
    {
        std::string s;
        for (int v : values)
            s += static_cast<char>(v);
        return s;
    }
    // The category file as the next start reads it: false when it would be refused.
    static bool categoryFileReads(const std::string& file, std::vector<std::string>* shown = nullptr)
    {
        if (file.size() < 2)
            return false;
        const auto u = [&](size_t i) { return static_cast<unsigned char>(file[i]); };
        const int n = (u(0) << 8) | u(1);
        size_t at = 2;
        std::vector<std::string> names;
        for (int i = 0; i < n; ++i) {
            if (at >= file.size() || at + 1 + u(at) > file.size())
                return false;
            names.push_back(file.substr(at + 1, u(at)));
            at += 1 + u(at);
        }
        std::vector<int32_t> order;
        for (int p = 0; p < n; ++p, at += 2) {
            if (at + 2 > file.size())
                return false;
            order.push_back(static_cast<int16_t>((u(at) << 8) | u(at + 1)));
        }
        if (at != file.size() || !Categories::IsCompleteOrder(order, n))
            return false;
        if (shown) {
            shown->clear();
            for (int32_t id : order)
                shown->push_back(names[static_cast<size_t>(id)]);
        }
        return true;
    }

    QTemporaryDir root;
    QString appDir, dataDir;
    ModalScript script{[](const std::string& m) { ADD_FAILURE() << m; }};
    Seam::Recorder* rec = nullptr;
    class App* app = nullptr;
    Main* main = nullptr;
};
