// Refilling the daily food log window for a full day (4 meals x 8 foods): its
// four meal lists, the meal calories and the day's totals and shares, beside
// the least the same widgets can do: four lists of the same columns filled with
// ready-made rows (the key, an unchecked box, the name) and the same labels
// given their texts. The window's lists also keep the bytes of a name that its
// shown text would not give back; the floor has no such names to keep.
// Then with the base list an import of the USDA's tables leaves: 8,000 foods,
// 1,500 in the category shown. The refill again; the window's two source lists
// filled for that category, beside the same two lists filled directly; and the
// servings dialog opened on an entry, beside the same with the diary's own
// 200-food list (the dialog reads the entry alone: the list should not count).
#include <benchmark/benchmark.h>
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <cstdio>
#include <vector>

#include "app/app.h"
#include "bench_support.h"
#include "common/globals.h"
#include "platform/core/date.h"
#include "platform/core/dialogs.h"
#include "platform/core/folderitem.h"
#include "store/userdata.h"
#include "modal_script.h"
#include "ui_editservingw.h"
#include "ui_foodlog.h"
#include "windows/foodlog/editservingw.h"
#include "windows/foodlog/foodlog.h"
#include "windows/main/main.h"
#include "year_diary.h"

namespace {

template <class Text>
QString fromBytes(const Text& t)
{
    return QString::fromUtf8(t.data(), static_cast<qsizetype>(t.size()));
}

struct Direct {
    QWidget window;
    std::vector<QTreeWidget*> lists;
    std::vector<QLabel*> labels;

    Direct()
    {
        for (int k = 0; k < 4; ++k) {
            auto* list = new QTreeWidget(&window);
            list->setColumnCount(3);
            list->setGeometry(10, 10 + k * 150, 300, 140);
            lists.push_back(list);
        }
        for (int k = 0; k < 13; ++k) {
            auto* label = new QLabel(&window);
            label->setTextFormat(Qt::PlainText);
            label->setGeometry(320, 10 + k * 20, 100, 18);
            labels.push_back(label);
        }
        window.resize(440, 620);
        window.show();
    }

    void refill(const foodLogDay& day)
    {
        double total = 0;
        for (int k = 0; k < 4; ++k) {
            const ConstMeal meal = day.meal(k);
            lists[static_cast<size_t>(k)]->clear();
            QList<QTreeWidgetItem*> rows;
            for (int32_t i = 1; i <= meal.readable(); ++i) {
                total += meal.entries[static_cast<size_t>(i)]->kiloCalories;
                auto* row = new QTreeWidgetItem(
                    QStringList{QString::number(i), QString(), fromBytes(meal.entries[static_cast<size_t>(i)]->name)});
                row->setCheckState(1, Qt::Unchecked);   // the window's rows show a check box there
                rows.append(row);
            }
            lists[static_cast<size_t>(k)]->addTopLevelItems(rows);
        }
        for (QLabel* label : labels)
            label->setText(QString::number(total, 'f', 1));
    }
};

// The least two source lists can do: rows of the key, an unchecked box and
// the name, for the foods of one category.
struct DirectSources {
    QWidget window;
    QTreeWidget* lists[2];

    DirectSources()
    {
        for (int k = 0; k < 2; ++k) {
            lists[k] = new QTreeWidget(&window);
            lists[k]->setColumnCount(3);
            lists[k]->setGeometry(10, 10 + k * 300, 400, 290);
        }
        window.resize(420, 620);
        window.show();
    }

    void fill(int k, const std::vector<foodItemPtr>& foods, int32_t count, int32_t category)
    {
        lists[k]->clear();
        QList<QTreeWidgetItem*> rows;
        int32_t key = 0;
        for (int32_t i = 1; i <= count; ++i) {
            if (foods[static_cast<size_t>(i)]->foodTypIndex != category)
                continue;
            auto* row = new QTreeWidgetItem(QStringList{QString::number(++key), QString(),
                                                        fromBytes(foods[static_cast<size_t>(i)]->name)});
            row->setCheckState(1, Qt::Unchecked);
            rows.append(row);
        }
        lists[k]->addTopLevelItems(rows);
    }
};

}

int main(int argc, char** argv)
{
    const int rounds = BenchSupport::roundsArg(argc, argv);
    QApplication qapp(argc, argv);
    BenchSupport::YearDiary diary(BenchSupport::YearDiary::Logged::FromLists);   // the user and the day shown
    UserSwitch::loadUser(BenchSupport::YearDiary::kUser);

    App().myMainW = Window::Make<Main>();
    App().myMainW->Show();
    App().myMainW->findChild<QPushButton*>("DailyLog_button")->click();
    QApplication::processEvents();
    auto* log = dynamic_cast<foodLog*>(App().foodLogW.data());
    if (!log) {
        std::printf("the food log window did not open\n");
        return 1;
    }
    const foodLogDay& day = *Globals::gCurrentData->foodLog[6]->theDay[15];
    Direct direct;
    QApplication::processEvents();
    BenchSupport::pairedRatio("food log refill", [log] { log->rePopulateDayLists(); }, "same widgets filled directly",
                              [&] { direct.refill(day); }, [] { QApplication::processEvents(); }, rounds, 20);

    userData& store = *Globals::gCurrentData;
    const int32_t category = Globals::gCatOrder.at(0);   // the category the window shows first
    std::vector<foodItemPtr> imported = BenchSupport::importedList(8000, 1500, category);
    int32_t importedCount = 8000;
    auto swapLists = [&] {
        store.userBase.swap(imported);
        std::swap(store.baseCount, importedCount);
    };
    swapLists();
    log->rePopMainLists();
    QApplication::processEvents();
    auto idle = [] { QApplication::processEvents(); };
    BenchSupport::pairedRatio("food log refill, 8,000 imported foods", [log] { log->rePopulateDayLists(); },
                              "same widgets filled directly", [&] { direct.refill(day); }, idle, rounds, 20);
    DirectSources sources;
    BenchSupport::pairedRatio("food log source lists, 1,500 of 8,000 imported foods", [log] { log->rePopMainLists(); },
                              "same lists filled directly",
                              [&] {
                                  sources.fill(0, store.userBase, store.baseCount, category);
                                  sources.fill(1, store.userFavorites, store.favoriteCount, category);
                              },
                              idle, rounds);
    swapLists();

    ModalScript script([](const std::string& m) { std::printf("servings dialog: %s\n", m.c_str()); });
    auto openServings = [&script, log] {
        script.Answer([](Window& w) { dynamic_cast<editServingW&>(w).ui->DonNotAddPB->click(); });
        log->editServing(1, "morning");
    };
    BenchSupport::pairedRatio("servings dialog, 8,000 imported foods",
                              [&] {
                                  swapLists();
                                  openServings();
                                  swapLists();
                              },
                              "servings dialog, the diary's 200 foods", openServings, idle, rounds);
    return 0;
}
