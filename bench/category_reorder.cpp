// The category reorder window's "Save" over a full year of diary, and over ten
// times that diary, beside the least a safe save of the category file can do:
// write, fsync, rename. Each round drags the last category to the top first;
// the Save writes the file, closes the window and refreshes the manager's
// preview. The time should not grow with the diary.
#include <QApplication>
#include <QFile>
#include <QPushButton>
#include <cstdio>

#include "listbox_checks.h"   // the drag a user makes, from the tests' support
#include "app/app.h"
#include "bench_support.h"
#include "common/globals.h"
#include "platform/gui/listbox.h"
#include "ui_managecats.h"
#include "ui_rearrangecatw.h"
#include "windows/categories/managecats.h"
#include "windows/categories/rearrangecatw.h"
#include "windows/main/main.h"
#include "year_diary.h"

namespace {

using BenchSupport::YearDiary;

void idle()
{
    QApplication::processEvents();
}

// The reorder window of the open manager, with the last category dragged to the top.
void reorderOpened()
{
    auto* manager = dynamic_cast<manageCats*>(App().manageCatsW.data());
    if (!manager)
        std::abort();
    manager->ui->rearrangeCatsB->click();
    auto* reorder = dynamic_cast<rearrangeCatW*>(App().rearrangeCats.data());
    if (!reorder || !TestSupport::dragRow(*reorder->ui->categoryList, Globals::gCategoryCount - 1, 0))
        std::abort();
}

void save()
{
    dynamic_cast<rearrangeCatW*>(App().rearrangeCats.data())->ui->PBSave->click();
}

void measure(const char* name, int foodsPerMeal, int rounds)
{
    static std::vector<std::unique_ptr<YearDiary>> diaries;   // their folders stay until the end
    diaries.push_back(std::make_unique<YearDiary>(YearDiary::Logged::EachItsOwn, foodsPerMeal));
    Globals::gWhichUser = YearDiary::kUser;
    if (!App().setCurrentUser())
        std::abort();
    if (!App().manageCatsW)
        App().myMainW->findChild<QPushButton*>("edit_cats_button")->click();
    reorderOpened();
    save();
    idle();
    QFile f(Globals::gUserCategoriesF->NativePath());
    if (!f.open(QIODevice::ReadOnly))
        std::abort();
    const std::string bytes = f.readAll().toStdString();
    const std::string plain = (diaries.back()->dir.path() + "/plain").toStdString();
    BenchSupport::pairedRatio(
        name, save, "plain write+fsync+rename", [&] { BenchSupport::plainWriteFsyncRename(plain, bytes); }, idle,
        rounds, 1, reorderOpened);
}

}

int main(int argc, char** argv)
{
    const int rounds = BenchSupport::roundsArg(argc, argv);
    QApplication qapp(argc, argv);
    App().myMainW = Window::Make<Main>();
    App().myMainW->Show();
    measure("reorder Save, a year of diary", 8, rounds);
    measure("reorder Save, ten times that diary", 80, rounds);
    return 0;
}
