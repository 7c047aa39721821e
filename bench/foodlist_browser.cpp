// Opening the food list browser on a category of 2,000 and of 20,000 foods
// (the base list; the favorites list holds a tenth as many of that category),
// beside its floor: the same widget tree in plain Qt, each list's rows (the
// key, an unchecked box, the name) added in one step. The growth from 2,000 to
// 20,000 foods, of the window and of the floor, shows whether the window stays
// linear. Then a base list as an import of the USDA's tables leaves it: 8,000
// foods, 1,500 in the category shown.
#include <QTreeWidget>
#include <map>

#include "common/globals.h"
#include "platform/core/folderitem.h"
#include "store/userdata.h"
#include "window_bench.h"
#include "windows/foodlists/foodlist.h"
#include "year_diary.h"

namespace {

using namespace BenchSupport;

constexpr int kImported = 8000, kImportedShown = 1500;

// Both lists of one size, all in the category the browser shows first.
struct Lists {
    std::vector<foodItemPtr> base = std::vector<foodItemPtr>(1), favorites = std::vector<foodItemPtr>(1);
    int32_t baseCount = 0, favoriteCount = 0;

    // An imported base list, and a tenth of its foods in `category` as favorites.
    Lists(std::vector<foodItemPtr> imported, int32_t category) : base(std::move(imported))
    {
        baseCount = static_cast<int32_t>(base.size()) - 1;
        for (int32_t i = 1; i <= baseCount; ++i)
            if (base[static_cast<size_t>(i)]->foodTypIndex == category && i % 10 == 0)
                favorites.push_back(base[static_cast<size_t>(i)]);
        favoriteCount = static_cast<int32_t>(favorites.size()) - 1;
    }

    Lists(int n, int32_t category)
    {
        for (int i = 1; i <= n; ++i) {
            foodItemPtr f = benchFood(i);
            f->foodTypIndex = category;
            base.push_back(f);
            if (i % 10 == 0)
                favorites.push_back(f);
        }
        baseCount = n;
        favoriteCount = n / 10;
    }

    // Puts these lists into the store, and the store's back here.
    void swapWithStore()
    {
        userData& data = *Globals::gCurrentData;
        data.userBase.swap(base);
        data.userFavorites.swap(favorites);
        std::swap(data.baseCount, baseCount);
        std::swap(data.favoriteCount, favoriteCount);
    }
};

void fillPlain(QTreeWidget* list, const std::vector<foodItemPtr>& foods, int32_t count, int32_t category)
{
    QList<QTreeWidgetItem*> rows;
    int32_t k = 0;
    for (int32_t i = 1; i <= count; ++i) {
        const foodItem& f = *foods[static_cast<size_t>(i)];
        if (f.foodTypIndex != category)
            continue;
        auto* row = new QTreeWidgetItem(QStringList{QString::number(++k), QString(),
                                                    QString::fromUtf8(f.name.data(), static_cast<qsizetype>(f.name.size()))});
        row->setCheckState(1, Qt::Unchecked);
        rows.append(row);
    }
    list->addTopLevelItems(rows);
}

}

int main(int argc, char** argv)
{
    const int rounds = roundsArg(argc, argv);
    offscreenUnlessSet();
    QApplication qapp(argc, argv);
    const YearDiary diary(YearDiary::Logged::FromLists);   // the user, the categories
    SpecialFolder::SetResources(QStringLiteral(KAVORA_RESOURCES_DIR));   // the arrow buttons' pictures
    const int32_t category = Globals::gCatOrder.at(0);
    std::map<int, Lists> lists;
    for (int n : {2000, 20000})
        lists.emplace(n, Lists(n, category));
    lists.emplace(kImported, Lists(importedList(kImported, kImportedShown, category), category));

    Opened opened;
    auto open = [&](int n) {
        Lists& l = lists.at(n);
        l.swapWithStore();
        foodList* w = Window::Make<foodList>();
        w->init(nullptr);
        settle();
        opened.keep([w, &l] {
            w->Close();
            delete w;
            l.swapWithStore();
        });
    };

    lists.at(2000).swapWithStore();
    std::unique_ptr<foodList> model(Window::Make<foodList>());
    model->init(nullptr);
    const PlainWindow plain(*model);
    model->Close();
    model.reset();
    lists.at(2000).swapWithStore();

    auto floor = [&](int n) {
        const Lists& l = lists.at(n);
        auto copy = std::make_shared<PlainWindow::Copy>(plain.build());
        fillPlain(copy->control<QTreeWidget>("favListSelOne"), l.favorites, l.favoriteCount, category);
        fillPlain(copy->control<QTreeWidget>("baseListSelOne"), l.base, l.baseCount, category);
        copy->window->show();
        settle();
        opened.keep([copy] { copy->window.reset(); });
    };
    compareOpenings("food list browser", "same widgets in plain Qt", 2000, 20000, open, floor, opened, rounds);
    // After an import: the category shown holds 1,500 of the base list's
    // 8,000 foods, their names 60 to 100 bytes long.
    auto at = [&opened](const std::function<void(int)>& op) -> std::function<void()> {
        return [&opened, &op] {
            opened.closeLeftOpen();
            op(kImported);
        };
    };
    pairedRatio("food list browser, 1,500 of 8,000 imported foods", at(open), "same widgets in plain Qt", at(floor),
                [&opened] { opened.closeNow(); }, rounds);
    return 0;
}
