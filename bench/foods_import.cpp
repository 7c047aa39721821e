// kavora-foods' reading of a FoodData Central table set of SR Legacy's size
// (7,793 foods, about 645,000 rows of food_nutrient.csv), generated once
// before anything is timed: the import (every table read, the foods made as
// the list takes them) beside its floor, the same bytes read by the plain CSV
// scan with no number read. The import may take at most 1.5 times its floor,
// and grows with the rows as the floor does. The same tables read by Python's
// csv module are timed too (by Python itself, outside any timed loop here),
// as a ratio.
//
// --memory=FOLDER: a set whose food_nutrient.csv is 1 GB, with a hundred foods
// that --match keeps, generated in FOLDER (and left there, to run kavora-foods
// on by hand); the import with that --match, and the largest resident size of
// this process after it.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <QCoreApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "bench_support.h"
#include "foods/csvtable.h"
#include "foods/fdctables.h"
#include "foods/listimport.h"

namespace {

constexpr int kSrFoods = 7793;
constexpr int kNutrientsPerFood = 83;   // 646,819 rows for SR Legacy's foods
const char* const kTables[] = {"food.csv", "nutrient.csv", "food_category.csv", "food_nutrient.csv",
                               "measure_unit.csv", "food_portion.csv"};

class Writer {
public:
    explicit Writer(const std::string& path) : file_(std::fopen(path.c_str(), "w")) { std::setvbuf(file_, nullptr, _IOFBF, 1 << 20); }
    ~Writer() { std::fclose(file_); }
    // One row, every field quoted as the USDA quotes them.
    void row(std::initializer_list<std::string_view> fields)
    {
        bool first = true;
        for (const std::string_view f : fields) {
            line_ += first ? "\"" : ",\"";
            line_ += f;
            line_ += '"';
            first = false;
        }
        line_ += '\n';
        std::fwrite(line_.data(), 1, line_.size(), file_);
        bytes_ += line_.size();
        line_.clear();
    }
    uint64_t bytes() const { return bytes_; }

private:
    std::FILE* file_;
    std::string line_;
    uint64_t bytes_ = 0;
};

// The SR Legacy layout. `foods` foods; every `markEvery`-th has "zebra" in
// its description (0: none); food_nutrient.csv written until it has
// `nutrientBytes` bytes where that is more than the foods' own rows.
void writeSet(const std::string& folder, int foods, int markEvery = 0, uint64_t nutrientBytes = 0)
{
    const char* const groups[] = {"Dairy and Egg Products", "Spices and Herbs", "Baby Foods", "Fats and Oils",
                                  "Poultry Products", "Soups, Sauces, and Gravies", "Sausages and Luncheon Meats",
                                  "Breakfast Cereals", "Fruits and Fruit Juices", "Pork Products",
                                  "Vegetables and Vegetable Products", "Nut and Seed Products", "Beef Products",
                                  "Beverages", "Finfish and Shellfish Products", "Legumes and Legume Products",
                                  "Lamb, Veal, and Game Products", "Baked Products", "Sweets",
                                  "Cereal Grains and Pasta", "Fast Foods", "Meals, Entrees, and Side Dishes",
                                  "Snacks", "American Indian/Alaska Native Foods", "Restaurant Foods"};
    {
        Writer w(folder + "/food_category.csv");
        w.row({"id", "code", "description"});
        for (int g = 0; g < 25; ++g)
            w.row({std::to_string(g + 1), std::to_string((g + 1) * 100), groups[g]});
    }
    std::vector<int> ids = {1008, 1062, 1003, 1004, 1005, 1079, 2000};
    for (int k = 0; static_cast<int>(ids.size()) < kNutrientsPerFood; ++k)
        ids.push_back(1087 + k);
    {
        Writer w(folder + "/nutrient.csv");
        w.row({"id", "name", "unit_name", "nutrient_nbr", "rank"});
        const std::map<int, std::pair<const char*, const char*>> named = {
            {1008, {"Energy", "KCAL"}}, {1062, {"Energy", "kJ"}}, {1003, {"Protein", "G"}},
            {1004, {"Total lipid (fat)", "G"}}, {1005, {"Carbohydrate, by difference", "G"}},
            {1079, {"Fiber, total dietary", "G"}}, {2000, {"Sugars, total including NLEA", "G"}}};
        for (const int id : ids) {
            const auto n = named.find(id);
            w.row({std::to_string(id), n != named.end() ? n->second.first : "Some mineral", n != named.end() ? n->second.second : "MG",
                   std::to_string(id - 800), std::to_string(id * 3)});
        }
    }
    {
        Writer w(folder + "/measure_unit.csv");
        w.row({"id", "name"});
        w.row({"1000", "cup"});
        w.row({"9999", "undetermined"});
    }
    {
        Writer w(folder + "/food.csv");
        w.row({"fdc_id", "data_type", "description", "food_category_id", "publication_date"});
        for (int f = 0; f < foods; ++f) {
            const bool marked = markEvery > 0 && f % markEvery == 0;
            w.row({std::to_string(167512 + f), "sr_legacy_food",
                   "Food number " + std::to_string(f) + (marked ? ", zebra" : "") + ", cooked, boiled, drained, with salt",
                   std::to_string(f % 25 + 1), "2019-04-01"});
        }
    }
    {
        Writer w(folder + "/food_portion.csv");
        w.row({"id", "fdc_id", "seq_num", "amount", "measure_unit_id", "portion_description", "modifier",
               "gram_weight", "data_points", "footnote", "min_year_acquired"});
        for (int f = 0; f < foods; ++f) {
            const std::string fdc = std::to_string(167512 + f);
            w.row({std::to_string(80000 + 2 * f), fdc, "1", "1", "9999", "", "cup, chopped", "148", "3", "", ""});
            w.row({std::to_string(80001 + 2 * f), fdc, "2", "1", "9999", "", "oz", "28.35", "", "", ""});
        }
    }
    Writer w(folder + "/food_nutrient.csv");
    w.row({"id", "fdc_id", "nutrient_id", "amount", "data_points", "derivation_id", "min", "max", "median",
           "footnote", "min_year_acquired"});
    uint64_t id = 1283674;
    for (int f = 0; f < foods; ++f) {
        const std::string fdc = std::to_string(167512 + f);
        for (const int n : ids)
            w.row({std::to_string(id++), fdc, std::to_string(n), std::to_string((f * 7 + n) % 900) + ".25", "3",
                   "1", "", "", "", "", "2002"});
    }
    // Rows of foods food.csv does not hold, to the size asked for.
    for (int f = foods; w.bytes() < nutrientBytes; ++f)
        for (const int n : ids)
            w.row({std::to_string(id++), std::to_string(167512 + f), std::to_string(n), "12.5", "3", "1", "", "",
                   "", "", "2002"});
}

QTemporaryDir& sets()
{
    static QTemporaryDir dir;
    return dir;
}

// The set of `foods` foods, made once.
std::string setOf(int foods)
{
    static std::map<int, std::string> made;
    if (const auto found = made.find(foods); found != made.end())
        return found->second;
    const std::string folder = (sets().path() + "/set" + QString::number(foods)).toStdString();
    QDir().mkpath(QString::fromStdString(folder));
    writeSet(folder, foods);
    return made[foods] = folder;
}

size_t importOnce(const std::string& folder, const Foods::Choice& choice = {})
{
    std::string problem;
    const auto source = Foods::TableSource::open(folder, problem);
    const auto tables = Foods::readTables(*source, choice, {}, problem);
    if (!tables) {
        std::fprintf(stderr, "%s\n", problem.c_str());
        std::exit(1);
    }
    const std::vector<foodItemPtr> list(1);
    const Foods::Plan plan = Foods::planImport(*tables, list, 0, Categories::Snapshot::BuiltIn(), std::nullopt);
    return plan.added.size();
}

// The floor: the same tables, every row split into its fields and checked
// as the import checks them, no number read.
uint64_t scanOnce(const std::string& folder)
{
    std::string problem;
    const auto source = Foods::TableSource::open(folder, problem);
    uint64_t rows = 0;
    for (const char* name : kTables) {
        Foods::CsvTable table(source->open(name, UINT64_MAX, problem), name);
        std::vector<size_t> at;
        table.header({}, at);
        while (table.next())
            ++rows;
    }
    return rows;
}

void BM_Import(benchmark::State& state)
{
    const std::string folder = setOf(static_cast<int>(state.range(0)));
    size_t added = 0;
    for (auto _ : state)
        added = importOnce(folder);
    state.counters["foods"] = static_cast<double>(added);
    state.counters["nutrient_rows"] = static_cast<double>(state.range(0) * kNutrientsPerFood);
}
BENCHMARK(BM_Import)->Arg(kSrFoods / 4)->Arg(kSrFoods / 2)->Arg(kSrFoods)->Unit(benchmark::kMillisecond);

void BM_PlainCsvScan(benchmark::State& state)
{
    const std::string folder = setOf(static_cast<int>(state.range(0)));
    uint64_t rows = 0;
    for (auto _ : state)
        rows = scanOnce(folder);
    state.counters["rows"] = static_cast<double>(rows);
}
BENCHMARK(BM_PlainCsvScan)->Arg(kSrFoods / 4)->Arg(kSrFoods / 2)->Arg(kSrFoods)->Unit(benchmark::kMillisecond);

// The seconds Python's csv module takes over the same tables, as Python
// itself times it; 0 where python3 cannot be run.
double pythonSeconds(const std::string& folder)
{
    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    if (python.isEmpty())
        return 0;
    QStringList args{QStringLiteral("-c"),
                     QStringLiteral("import csv, sys, time\n"
                                    "start = time.perf_counter()\n"
                                    "for path in sys.argv[1:]:\n"
                                    "    with open(path, newline='', encoding='utf-8') as f:\n"
                                    "        for row in csv.reader(f, strict=True):\n"
                                    "            pass\n"
                                    "print(time.perf_counter() - start)\n")};
    for (const char* name : kTables)
        args << QString::fromStdString(folder + "/" + name);
    QProcess p;
    p.start(python, args);
    p.waitForFinished(600000);
    return p.exitCode() == 0 ? p.readAllStandardOutput().trimmed().toDouble() : 0;
}

long maxResidentKiB()
{
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

int memoryRun(const std::string& folder)
{
    QDir().mkpath(QString::fromStdString(folder));
    constexpr int kFoods = 10000, kMarkEvery = 100;   // a hundred foods kept
    writeSet(folder, kFoods, kMarkEvery, 1ULL << 30);
    const long before = maxResidentKiB();
    Foods::Choice choice;
    choice.match = {"zebra"};
    const size_t added = importOnce(folder, choice);
    std::printf("1 GiB food_nutrient.csv, --match zebra: %zu foods kept; largest resident size %ld KiB before the "
                "import, %ld KiB after it (aim: under 100 MB)\n",
                added, before, maxResidentKiB());
    return 0;
}

}

int main(int argc, char** argv)
{
    const int rounds = BenchSupport::roundsArg(argc, argv);
    QCoreApplication app(argc, argv);
    for (int i = 1; i < argc; ++i)
        if (std::string(argv[i]).rfind("--memory=", 0) == 0)
            return memoryRun(argv[i] + 9);
    setOf(kSrFoods);   // made before anything is timed
    const double ratio = BenchSupport::runForRatio(argc, argv, "BM_Import/7793", "BM_PlainCsvScan/7793");
    if (ratio > 0)
        std::printf("import of SR Legacy's size / plain CSV scan: %.2fx (aim: at most 1.5x)\n", ratio);
    const std::string sr = setOf(kSrFoods), half = setOf(kSrFoods / 2);
    BenchSupport::pairedRatio("import of 7,793 foods", [&] { importOnce(sr); }, "plain CSV scan of the same tables",
                              [&] { scanOnce(sr); }, {}, rounds);
    std::printf("  (aim: at most 1.5x)\n");
    BenchSupport::pairedRatio("import of 7,793 foods", [&] { importOnce(sr); }, "import of 3,896 foods",
                              [&] { importOnce(half); }, {}, rounds);
    std::printf("  (aim: about 2x, growing as the rows)\n");
    const double python = pythonSeconds(sr);
    const auto start = std::chrono::steady_clock::now();
    importOnce(sr);
    const double import = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (python > 0)
        std::printf("Python's csv module, the same tables read: %.3f s; the import: %.3f s (%.1fx faster)\n", python,
                    import, python / import);
    else
        std::printf("python3 could not be run: scripts/deps.sh installs it\n");
    return 0;
}
