// Typing in a list of 20,000 foods: the typed prefix "banan" finds "Bananas,
// raw", the last row, beside a plain scan of the same names for it
// (QString::startsWith, letter case as written). First the search alone over
// the names as the list shows them; then in the list box itself, a key for
// each letter as a person types them (each key chooses a row, selects it and
// scrolls to it), beside a plain scan of the list's name column. Painting
// runs untimed after each side.
#include <QApplication>
#include <QKeyEvent>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench_support.h"
#include "platform/gui/listbox.h"
#include "platform/gui/typedprefix.h"
#include "platform/gui/window.h"

namespace {

constexpr int kFoods = 20000;
constexpr int kNameColumn = 2;

// Food names as a food list holds them: many begin with "B", none with
// "Banan" but the last.
std::vector<std::string> foodNames()
{
    const char* foods[] = {"Apples", "Apricots", "Bagels", "Bamboo shoots", "Barley", "Basil", "Beans, snap",
                           "Beans, kidney", "Beef, ground", "Beets", "Blackberries", "Blueberries", "Bread, wheat",
                           "Broccoli", "Butter", "Cabbage", "Carrots", "Cereals, ready-to-eat", "Cheese, cheddar",
                           "Chicken, breast", "Cookies", "Corn, sweet", "Crackers", "Eggs", "Fish, cod", "Grapes",
                           "Ham", "Lamb", "Lentils", "Milk, whole", "Oats", "Onions", "Oranges", "Pasta", "Peas",
                           "Pork, loin", "Potatoes", "Rice, white", "Salmon", "Soup, tomato", "Spinach",
                           "Tomatoes", "Turkey", "Yogurt", "Beverages, cola", "Babyfood, cereal", "Bacon",
                           "Baking chocolate", "Balsam-pear", "Bannock"};
    const char* ways[] = {"raw", "cooked", "boiled", "canned", "frozen", "dried", "fried", "roasted", "baked",
                          "steamed", "with salt", "without salt"};
    std::vector<std::string> names;
    const int nFoods = static_cast<int>(std::size(foods)), nWays = static_cast<int>(std::size(ways));
    for (int i = 0; static_cast<int>(names.size()) < kFoods - 1; ++i)
        names.push_back(std::string(foods[i % nFoods]) + ", " + ways[(i / nFoods) % nWays] + ", style " +
                        std::to_string(i / (nFoods * nWays) + 1));
    names.push_back("Bananas, raw");
    return names;
}

TypedPrefix::Millis benchNow{0};

void settle()
{
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
}

int plainScan(int count, const QString& prefix, const auto& shownText)
{
    for (int row = 0; row < count; ++row)
        if (shownText(row).startsWith(prefix))
            return row;
    return -1;
}

class Host : public Window {
public:
    Host()
    {
        Content()->resize(400, 300);
        list = new Listbox(Content());
        list->setGeometry(10, 10, 380, 250);
    }
    Listbox* list;
};

void typeKey(Listbox& list, QChar c)
{
    benchNow += TypedPrefix::Millis(60);
    const auto key = static_cast<Qt::Key>(c.toUpper().unicode());
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(c));
    QApplication::sendEvent(&list, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(c));
    QApplication::sendEvent(&list, &release);
}

}

int main(int argc, char** argv)
{
    const int rounds = BenchSupport::roundsArg(argc, argv);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qapp(argc, argv);
    TypedPrefix::SetClock([] { return benchNow; });
    const std::vector<std::string> names = foodNames();
    const int target = kFoods - 1;
    const QString plainPrefix = QStringLiteral("Banan"), typed = QStringLiteral("banan");

    // The search alone, over the names as the list shows them.
    std::vector<QString> shown;
    for (const std::string& n : names)
        shown.push_back(QString::fromStdString(n));
    auto shownAt = [&shown](int row) -> const QString& { return shown[static_cast<size_t>(row)]; };
    int found = 0;
    auto search = [&] {
        found = FindTypedRow(kFoods, -1, {FoldForFinding(typed), false}, shownAt);
    };
    auto scanNames = [&] { found = plainScan(kFoods, plainPrefix, shownAt); };
    search();
    const bool searchFinds = found == target;
    scanNames();
    if (!searchFinds || found != target) {
        std::fprintf(stderr, "the search or the scan missed the row\n");
        return 1;
    }
    BenchSupport::pairedRatio("typed prefix, search of 20,000 names", search, "plain scan of the names", scanNames,
                              {}, rounds, 20);

    // The list box: three columns as the food lists have them.
    std::unique_ptr<Host> host(Window::Make<Host>());
    Listbox& list = *host->list;
    list.SetColumnCount(3);
    list.SetColumnWidths("0%,10%,90%");
    list.SetColumnType(1, Listbox::TypeCheckbox);
    Listbox::Rows rows = list.NewRows(kFoods);
    for (int i = 0; i < kFoods; ++i)
        rows.Add({std::to_string(i + 1), {}, names[static_cast<size_t>(i)]});
    list.AddRows(rows);
    list.setFocus();
    settle();

    auto fresh = [&] {
        list.SetListIndex(-1);
        list.SetScrollPosition(0);
        benchNow += TypedPrefix::Millis(10000);   // a pause: a new prefix
        settle();
    };
    auto typeWord = [&] {
        for (const QChar c : typed)
            typeKey(list, c);
    };
    auto scanList = [&] {
        found = plainScan(kFoods, plainPrefix, [&list](int row) { return list.topLevelItem(row)->text(kNameColumn); });
    };
    fresh();
    typeWord();
    const bool typingFinds = list.Selected(target);
    scanList();
    if (!typingFinds || found != target) {
        std::fprintf(stderr, "typing or the scan missed the row\n");
        return 1;
    }
    BenchSupport::pairedRatio("typed \"banan\", a key per letter, in a list of 20,000 foods", typeWord,
                              "plain scan of the list's names", scanList, settle, rounds, 1, fresh);
    TypedPrefix::SetClock(nullptr);
    return 0;
}
