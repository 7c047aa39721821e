// Opening the weight window for a user with a full year of weights, beside its
// floor: the same widget tree in plain Qt with the date label given its text.
// The window also reads the twelve weight months of its year again, as it
// must when it opens; the floor reads nothing. A second floor does read them,
// as a plain read of the same files, to show what the window adds to both.
#include <QLabel>
#include <fstream>

#include "common/globals.h"
#include "platform/core/folderitem.h"
#include "window_bench.h"
#include "windows/weight/wt_bmi_main.h"
#include "year_diary.h"

int main(int argc, char** argv)
{
    using namespace BenchSupport;
    const int rounds = roundsArg(argc, argv);
    offscreenUnlessSet();
    QApplication qapp(argc, argv);
    const YearDiary diary(YearDiary::Logged::FromLists);

    std::unique_ptr<Wt_BMI_Main> model(Window::Make<Wt_BMI_Main>());
    const PlainWindow plain(*model);
    model->Close();
    model.reset();

    Opened opened;
    auto open = [&opened] {
        opened.closeLeftOpen();
        Wt_BMI_Main* w = Window::Make<Wt_BMI_Main>();
        settle();
        opened.keep([w] {
            w->Close();
            delete w;
        });
    };
    auto floor = [&] {
        opened.closeLeftOpen();
        auto copy = std::make_shared<PlainWindow::Copy>(plain.build());
        copy->control<QLabel>("showWeightDate")->setText(QString::fromStdString(Globals::gCurrentDate.AbbreviatedDate()));
        copy->window->show();
        settle();
        opened.keep([copy] { copy->window.reset(); });
    };
    auto idle = [&opened] { opened.closeNow(); };
    pairedRatio("weight window", open, "same widgets in plain Qt", floor, idle, rounds);
    std::vector<std::string> months;
    for (int32_t m = 1; m <= 12; ++m)
        months.push_back(Globals::gUserMonthlyWtLog[static_cast<size_t>(m)]->NativePath().toStdString());
    auto floorReading = [&] {
        for (const std::string& name : months) {
            std::ifstream f(name, std::ios::binary | std::ios::ate);
            std::string all(static_cast<size_t>(f.tellg()), '\0');
            f.seekg(0);
            f.read(all.data(), static_cast<std::streamsize>(all.size()));
            benchmark::DoNotOptimize(all.data());
        }
        floor();
    };
    pairedRatio("weight window", open, "same widgets in plain Qt and a plain read of the twelve months", floorReading,
                idle, rounds);
    return 0;
}
