// Refilling the daily food log window for a full day (4 meals x 8 foods): its
// four meal lists, the meal calories and the day's totals and shares, beside
// the least the same widgets can do: four lists of the same columns filled with
// ready-made rows (the key, an unchecked box, the name) and the same labels
// given their texts. The window's lists also keep the bytes of a name that its
// shown text would not give back; the floor has no such names to keep.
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
    return 0;
}
