// Opening the user manager with 200 and with 2,000 users on the user list,
// beside its floor: the same widget tree in plain Qt, the list's rows (the key,
// the number with a check box, the name) added in one step, the first row
// checked and selected and its name shown. The growth from 200 to 2,000 users,
// of the window and of the floor, shows whether the window stays linear.
#include <QLabel>
#include <QTreeWidget>
#include <map>

#include "common/globals.h"
#include "platform/core/text.h"
#include "window_bench.h"
#include "windows/users/chooseuser.h"

namespace {

using namespace BenchSupport;

// A user list of that many names, entry 0 unused.
std::vector<std::string> userList(int n)
{
    std::vector<std::string> names(1);
    for (int i = 1; i <= n; ++i)
        names.push_back("User number " + Str(static_cast<int32_t>(i)));
    return names;
}

}

int main(int argc, char** argv)
{
    const int rounds = roundsArg(argc, argv);
    offscreenUnlessSet();
    QApplication qapp(argc, argv);
    Globals::gWhichUser = "User number 1";
    const std::map<int, std::vector<std::string>> names{{200, userList(200)}, {2000, userList(2000)}};
    std::map<int, std::vector<std::string>> users = names;
    // Puts that list on the program's user list, and the program's back.
    auto swapUsers = [&users](int n) {
        Globals::gUserName.swap(users.at(n));
        Globals::gUserCount = static_cast<int32_t>(Globals::gUserName.size()) - 1;
    };

    Opened opened;
    auto open = [&](int n) {
        swapUsers(n);
        chooseUser* w = Window::Make<chooseUser>();
        w->init(nullptr);
        settle();
        opened.keep([w, n, &swapUsers] {
            w->Close();
            delete w;
            swapUsers(n);
        });
    };

    swapUsers(200);
    std::unique_ptr<chooseUser> model(Window::Make<chooseUser>());
    const PlainWindow plain(*model);
    model->Close();
    model.reset();
    swapUsers(200);

    auto floor = [&](int n) {
        const std::vector<std::string>& shown = names.at(n);
        auto copy = std::make_shared<PlainWindow::Copy>(plain.build());
        auto* list = copy->control<QTreeWidget>("userListbox");
        QList<QTreeWidgetItem*> rows;
        rows.reserve(n);
        for (int i = 1; i <= n; ++i) {
            const QString number = QString::number(i);
            auto* row = new QTreeWidgetItem(
                QStringList{number, number, QString::fromStdString(shown[static_cast<size_t>(i)])});
            row->setCheckState(1, i == 1 ? Qt::Checked : Qt::Unchecked);
            rows.append(row);
        }
        list->addTopLevelItems(rows);
        list->setCurrentItem(rows.front());
        copy->control<QLabel>("ST_Selection")->setText(rows.front()->text(2));
        copy->window->show();
        settle();
        opened.keep([copy] { copy->window.reset(); });
    };
    compareOpenings("user manager", "same widgets in plain Qt", 200, 2000, open, floor, opened, rounds);
    return 0;
}
