/*
 * Runs kavora-foods as a separate process on USDA-style table sets and checks what it leaves in a
 * diary. The suite copies the built program once into a temporary application folder shared by all
 * its tests. Each test then gets fresh preferences and work folders, reset globals, and an empty
 * "kavora Data" folder beside the program, which TearDown removes again. csv and the table
 * builders make the tables' bytes, and TableSet writes them into a folder or packs them into a
 * zip. makeUser and listOf write and read a user's food list with the store's own functions, and
 * run launches the copied program with the test's preferences path.
 */
#pragma once
// kavora-foods run as a person runs it: the built program copied into an
// application folder of the suite's own, beside a "kavora Data" made by the
// store's own code, and given small table sets laid out as FoodData Central
// gives them (every field in double quotes; SR Legacy's 2018-04 release with
// its units in the portion's modifier, a Foundation release with its
// sample rows, Atwater energies and units by measure_unit_id, Branded foods
// with their own serving) as a folder or as a zip made here with libzip.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <zip.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <map>
#include <string>
#include <vector>

#include "command_run.h"
#include "common/globals.h"
#include "common/records.h"
#include "food_builder.h"
#include "leftovers.h"
#include "platform/core/folderitem.h"
#include "platform/core/text.h"
#include "seam_recorder.h"
#include "store/installation.h"
#include "store/userdata.h"

namespace FoodsTesting {

using Rows = std::vector<std::vector<std::string>>;

// A table as the USDA writes it: every field quoted, a quote doubled, LF.
inline std::string csv(const Rows& rows)
{
    std::string text;
    for (const auto& row : rows) {
        for (size_t i = 0; i < row.size(); ++i) {
            // Every field opens with a quote, and each field after the first is preceded by a
            // comma. For example, the row {a, b"c} becomes "a","b""c" and then a line feed.
            text += i ? ",\"" : "\"";
            for (char c : row[i])
                text += c == '"' ? std::string("\"\"") : std::string(1, c);
            text += '"';
        }
        // Records end with a bare LF, never CR LF.
        text += '\n';
    }
    return text;
}

// A table set: each table's name and bytes.
struct TableSet {
    // Keyed by file name, so a std::map writes and zips the tables in name order, and a name can
    // hold only one table.
    std::map<std::string, std::string> files;

    // Into `folder` (made), or one folder down where `place` is given.
    void writeTo(const QString& folder, const QString& place = {}) const
    {
        // With an empty place the tables go straight into folder.
        const QString where = place.isEmpty() ? folder : folder + "/" + place;
        // mkpath also makes any missing parent folders; a failed ASSERT returns from this void
        // method before any file is written.
        ASSERT_TRUE(QDir().mkpath(where));
        for (const auto& [name, bytes] : files) {
            QFile file(where + "/" + QString::fromStdString(name));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            // The whole byte count must be written; each file is closed when its QFile goes out of
            // scope at the end of the iteration.
            ASSERT_EQ(file.write(bytes.data(), static_cast<qint64>(bytes.size())), static_cast<qint64>(bytes.size()));
        }
    }

    // A zip of the tables, under `place/` as the USDA's zips have them.
    void zipTo(const QString& path, const std::string& place) const
    {
        int error = 0;
        // ZIP_TRUNCATE empties an archive already at path, so each call yields exactly this set's
        // entries.
        zip_t* zip = zip_open(path.toLocal8Bit().constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
        ASSERT_NE(zip, nullptr) << error;
        // Only a non-empty place gets a directory entry; otherwise the tables sit at the zip's
        // root.
        if (!place.empty())
            zip_dir_add(zip, place.c_str(), ZIP_FL_ENC_UTF_8);
        for (const auto& [name, bytes] : files) {
            // With freep 0, libzip neither copies nor frees the buffer and reads it only at
            // zip_close, so the set's strings must outlive this call, which they do while the
            // method runs.
            zip_source_t* source = zip_source_buffer(zip, bytes.data(), bytes.size(), 0);
            ASSERT_NE(source, nullptr);
            const std::string entry = place.empty() ? name : place + "/" + name;
            ASSERT_GE(zip_file_add(zip, entry.c_str(), source, ZIP_FL_ENC_UTF_8), 0) << zip_strerror(zip);
        }
        // The archive is written here, so write errors surface at this call, not at zip_file_add.
        ASSERT_EQ(zip_close(zip), 0);
    }
};

// A folder name in the form of an SR Legacy release, for use as the place argument of writeTo or
// zipTo.
inline const char* kSrPlace = "FoodData_Central_sr_legacy_food_csv_2018-04";

// Shared by both sets. It includes energy in both kcal and kJ, two sugar rows, two Atwater
// energies and calcium, so that rows which are not the plain energy or sugar can be present beside
// them.
inline std::string nutrientTable()
{
    return csv({
        {"id", "name", "unit_name", "nutrient_nbr", "rank"},
        {"1003", "Protein", "G", "203", "600"},
        {"1004", "Total lipid (fat)", "G", "204", "800"},
        {"1005", "Carbohydrate, by difference", "G", "205", "1110"},
        {"1008", "Energy", "KCAL", "208", "300"},
        {"1062", "Energy", "kJ", "268", "400"},
        {"1063", "Sugars, Total NLEA", "G", "269.3", "1500"},
        {"1079", "Fiber, total dietary", "G", "291", "1200"},
        {"1087", "Calcium, Ca", "MG", "301", "5300"},
        {"2000", "Sugars, total including NLEA", "G", "269", "1510"},
        {"2047", "Energy (Atwater General Factors)", "KCAL", "957", "280"},
        {"2048", "Energy (Atwater Specific Factors)", "KCAL", "958", "290"},
    });
}

inline std::string measureUnits()
{
    // Id 9999, "undetermined", is the unit of every SR Legacy portion below, which keeps its real
    // unit in the modifier.
    return csv({{"id", "name"}, {"1000", "cup"}, {"1001", "tbsp"}, {"1002", "tsp"}, {"1038", "oz"},
                {"1043", "piece"}, {"1050", "fl oz"}, {"9999", "undetermined"}});
}

// A food's nutrient rows, SR Legacy's columns.
inline void srNutrients(Rows& rows, const std::string& fdc, const std::vector<std::pair<std::string, std::string>>& values)
{
    // Ids are numbered from rows.size() + 1000 as the table grows, so they stay unique across
    // foods. With only the header present, the first id is "1001".
    for (const auto& [id, amount] : values)
        rows.push_back({std::to_string(rows.size() + 1000), fdc, id, amount, "", "", "", "", "", "", ""});
}

// 2018-04: seven foods of the groups below, one of them without energy.
inline TableSet srLegacy()
{
    TableSet set;
    // 250 bytes of 'x' plus three two-byte é make 256 bytes.
    const std::string longName = std::string(250, 'x') + "\xC3\xA9\xC3\xA9\xC3\xA9";   // 256 bytes
    // The water has no energy row at all, and the pâté has no fiber or sugar rows.
    set.files["food.csv"] = csv({
        {"fdc_id", "data_type", "description", "food_category_id", "publication_date"},
        {"171705", "sr_legacy_food", "Milk, whole, 3.25% milkfat, with added vitamin D", "1", "2019-04-01"},
        {"173944", "sr_legacy_food", "Bananas, raw", "9", "2019-04-01"},
        {"173904", "sr_legacy_food", "Cereals, oats, regular and quick, not fortified, dry", "8", "2019-04-01"},
        {"172463", "sr_legacy_food", "P\xC3\xA2t\xC3\xA9 de foie gras, canned (goose liver p\xC3\xA2t\xC3\xA9), smoked", "7", "2019-04-01"},
        {"171881", "sr_legacy_food", "Water, tap, drinking", "14", "2019-04-01"},
        {"170931", "sr_legacy_food", "Spices, pepper, black", "2", "2019-04-01"},
        {"172800", "sr_legacy_food", longName, "18", "2019-04-01"},
    });
    set.files["food_category.csv"] = csv({
        {"id", "code", "description"},
        {"1", "0100", "Dairy and Egg Products"}, {"2", "0200", "Spices and Herbs"},
        {"7", "0700", "Sausages and Luncheon Meats"}, {"8", "0800", "Breakfast Cereals"},
        {"9", "0900", "Fruits and Fruit Juices"}, {"14", "1400", "Beverages"}, {"18", "1800", "Baked Products"},
    });
    set.files["nutrient.csv"] = nutrientTable();
    set.files["measure_unit.csv"] = measureUnits();
    // SR Legacy's 11 nutrient columns; each added row fills the columns after amount with empty
    // fields.
    Rows values{{"id", "fdc_id", "nutrient_id", "amount", "data_points", "derivation_id", "min", "max", "median",
                 "footnote", "min_year_acquired"}};
    srNutrients(values, "171705", {{"1008", "61"}, {"1062", "255"}, {"1004", "3.25"}, {"1003", "3.15"},
                                   {"1005", "4.8"}, {"1079", "0.0"}, {"2000", "5.05"}, {"1087", "113"}});
    srNutrients(values, "173944", {{"1008", "89"}, {"1004", "0.33"}, {"1003", "1.09"}, {"1005", "22.84"},
                                   {"1079", "2.6"}, {"2000", "12.23"}});
    srNutrients(values, "173904", {{"1008", "379"}, {"1004", "6.52"}, {"1003", "13.15"}, {"1005", "67.7"},
                                   {"1079", "10.1"}, {"2000", "0.99"}});
    srNutrients(values, "172463", {{"1008", "462"}, {"1004", "43.84"}, {"1003", "11.4"}, {"1005", "4.67"}});
    srNutrients(values, "171881", {{"1004", "0"}, {"1003", "0"}, {"1087", "3"}});
    srNutrients(values, "170931", {{"1008", "251"}, {"1004", "3.26"}, {"1003", "10.39"}, {"1005", "63.95"},
                                   {"1079", "25.3"}, {"2000", "0.64"}});
    srNutrients(values, "172800", {{"1008", "300"}, {"1004", "10"}, {"1003", "8"}, {"1005", "45"},
                                   {"1079", "2"}, {"2000", "5"}});
    set.files["food_nutrient.csv"] = csv(values);
    // The rows are not in seq_num order: for the milk, seq 2 comes before seq 1.
    set.files["food_portion.csv"] = csv({
        {"id", "fdc_id", "seq_num", "amount", "measure_unit_id", "portion_description", "modifier", "gram_weight",
         "data_points", "footnote", "min_year_acquired"},
        {"81", "171705", "2", "1", "9999", "", "fl oz", "30.5", "", "", ""},
        {"82", "171705", "1", "1", "9999", "", "cup", "244", "", "", ""},
        // The banana's first portion has no measure of the program, its second is counted.
        {"83", "173944", "2", "1", "9999", "", "medium (7\" to 7-7/8\" long)", "118", "", "", ""},
        {"84", "173944", "1", "1", "9999", "", "fl oz", "30", "", "", ""},
        {"85", "173944", "3", "1", "9999", "", "cup, mashed", "225", "", "", ""},
        {"86", "173904", "1", "0.5", "9999", "", "cup", "40.5", "", "", ""},
        {"87", "172463", "1", "1", "9999", "", "tbsp", "13", "", "", ""},
        // An amount no serving shows.
        {"88", "172800", "1", "0.4", "9999", "", "piece", "20", "", "", ""},
    });
    return set;
}

// A current Foundation release, with Branded foods in the same food.csv as
// the full download has them.
inline TableSet foundation()
{
    TableSet set;
    // Mixes foundation foods with their sub-sample, acquisition and sample rows, plus branded
    // foods whose category id is empty.
    set.files["food.csv"] = csv({
        {"fdc_id", "data_type", "description", "food_category_id", "publication_date"},
        {"321358", "foundation_food", "Hummus, commercial", "16", "2019-04-01"},
        {"321359", "sub_sample_food", "Hummus, commercial", "16", "2019-04-01"},
        {"321360", "market_acquisition", "Hummus, commercial", "16", "2019-04-01"},
        {"321361", "sample_food", "Hummus, commercial", "16", "2019-04-01"},
        {"321362", "agricultural_acquisition", "Eggs, Grade A, Large, egg whole", "1", "2019-04-01"},
        {"748967", "foundation_food", "Eggs, Grade A, Large, egg whole", "1", "2019-12-16"},
        {"2000001", "branded_food", "GRANOLA BAR", "", "2021-10-28"},
        {"2000002", "branded_food", "ORANGE JUICE", "", "2021-10-28"},
    });
    set.files["food_category.csv"] = csv({{"id", "code", "description"}, {"1", "0100", "Dairy and Egg Products"},
                                          {"16", "1600", "Legumes and Legume Products"}});
    set.files["nutrient.csv"] = nutrientTable();
    set.files["measure_unit.csv"] = measureUnits();
    // Foundation's nutrient table has 13 columns, adding loq and percent_daily_value to SR
    // Legacy's.
    Rows values{{"id", "fdc_id", "nutrient_id", "amount", "data_points", "derivation_id", "min", "max", "median",
                 "loq", "footnote", "min_year_acquired", "percent_daily_value"}};
    // Numbers ids the same way as srNutrients, but from 5000, so the first row gets "5001".
    const auto add = [&](const std::string& fdc, const std::vector<std::pair<std::string, std::string>>& v) {
        for (const auto& [id, amount] : v)
            values.push_back({std::to_string(values.size() + 5000), fdc, id, amount, "", "", "", "", "", "", "", "", ""});
    };
    // The hummus has no 1008 energy row, only the two Atwater energies, and its sugar comes from
    // the NLEA row 1063.
    add("321358", {{"2048", "229"}, {"2047", "237"}, {"1004", "17.1"}, {"1003", "7.35"}, {"1005", "14.9"},
                   {"1079", "5.4"}, {"1063", "0.34"}});
    // The sample rows carry 999 and 99, figures far from the foundation hummus's own, so that
    // reading them would be plainly visible.
    add("321359", {{"1008", "999"}, {"1004", "99"}});
    add("321360", {{"1008", "999"}, {"1004", "99"}});
    // The egg's only energy is the Atwater General Factors row.
    add("748967", {{"2047", "148"}, {"1004", "9.96"}, {"1003", "12.4"}, {"1005", "0.96"}, {"2000", "0.2"}});
    add("2000001", {{"1008", "400"}, {"1004", "15"}, {"1003", "10"}, {"1005", "60"}, {"1079", "5"}, {"2000", "25"}});
    add("2000002", {{"1008", "45"}, {"1003", "0.7"}, {"1005", "10.4"}, {"2000", "8.4"}});
    set.files["food_nutrient.csv"] = csv(values);
    // Units here come by measure_unit_id with empty modifiers; the egg's fl oz portion has an
    // empty seq_num.
    set.files["food_portion.csv"] = csv({
        {"id", "fdc_id", "seq_num", "amount", "measure_unit_id", "portion_description", "modifier", "gram_weight",
         "data_points", "footnote", "min_year_acquired"},
        {"120001", "321358", "1", "2", "1001", "", "", "30", "", "", ""},
        {"120002", "748967", "", "1", "1050", "", "", "30.4", "", "", ""},
        {"120003", "748967", "1", "1", "1043", "", "", "50", "", "", ""},
    });
    // Branded servings give their own size and unit, one in g and one in ml; the quotes in the
    // ingredients get doubled by csv.
    set.files["branded_food.csv"] = csv({
        {"fdc_id", "brand_owner", "gtin_upc", "ingredients", "serving_size", "serving_size_unit",
         "household_serving_fulltext", "branded_food_category"},
        {"2000001", "Example Foods", "000000000001", "OATS, HONEY, \"NATURAL\" FLAVOR", "40", "g", "1 bar",
         "Cereal Bars"},
        {"2000002", "Example Foods", "000000000002", "ORANGE JUICE", "240", "ml", "1 cup", "Juice"},
    });
    return set;
}

using TestSupport::Ending;

class FoodsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // Held as a static pointer so that one copy of the program serves the whole suite;
        // deleting it removes the folder.
        appDir = new QTemporaryDir;
        ASSERT_TRUE(appDir->isValid());
        // QFile::copy refuses to overwrite an existing file; the destination is new because the
        // temporary folder is freshly made.
        ASSERT_TRUE(QFile::copy(QStringLiteral(KAVORA_FOODS_EXECUTABLE), program()));
    }
    static void TearDownTestSuite()
    {
        delete appDir;
        appDir = nullptr;
    }

    void SetUp() override
    {
        ASSERT_TRUE(prefsDir.isValid());
        ASSERT_TRUE(work.isValid());
        // Globals are reset both here and in TearDown, so no test's values reach the next one.
        Globals::resetToFirstValues();
        SpecialFolder::SetPreferences(prefsDir.path());
        Seam::Record();
        // The data folder lives inside the suite-wide appDir, so it is made per test here and
        // removed per test in TearDown.
        ASSERT_TRUE(QDir().mkpath(dataPath()));
    }

    void TearDown() override
    {
        // prefsDir and work are per-test members and vanish with the fixture, but this folder
        // would otherwise outlast the test.
        QDir(dataPath()).removeRecursively();
        SpecialFolder::SetPreferences(QString());
        Seam::Reset();
        Globals::resetToFirstValues();
    }

    static QString program() { return appDir->path() + "/kavora-foods"; }
    static QString dataPath() { return appDir->path() + "/kavora Data"; }
    static QString userPath(const std::string& user) { return dataPath() + "/" + QString::fromStdString(user) + "'s Data"; }
    static FolderItemPtr listFile(const std::string& user, const char* name = "baseList")
    {
        return FolderItem::FromPath(userPath(user))->Child(name);
    }

    // `user`'s diary with these foods in the base list, the only user listed.
    static void makeUser(const std::string& user, const std::vector<foodItemPtr>& foods)
    {
        ASSERT_TRUE(QDir().mkpath(userPath(user)));
        // Entry 0 is a default foodItem, and the count passed is foods.size(), so the given foods
        // occupy entries 1 to count.
        std::vector<foodItemPtr> list{std::make_shared<foodItem>()};
        list.insert(list.end(), foods.begin(), foods.end());
        ASSERT_TRUE(saveFoodListFile(*listFile(user), list, static_cast<int32_t>(foods.size())));
        // Slot 0 of the user list is left empty and the user is at 1, with a count of 1.
        ASSERT_TRUE(Installation::saveUserList(*FolderItem(dataPath()).Child("userList"), {"", user}, 1));
    }

    // The list as the store reads it: entries 1..count.
    static std::vector<foodItemPtr> listOf(const std::string& user, const char* name = "baseList")
    {
        std::vector<foodItemPtr> list;
        int32_t count = 0;
        // Failure is only an EXPECT, so the test goes on with whatever the list holds, possibly
        // nothing; count is read but not used.
        EXPECT_TRUE(loadFoodListFile(*listFile(user, name), list, count));
        if (!list.empty())
            list.erase(list.begin());
        return list;
    }

    static std::string bytesOf(const QString& path)
    {
        QFile file(path);
        // A file that cannot be opened gives an empty string, the same as an empty file.
        return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string();
    }

    // Runs the copied program with these arguments and the test's preferences.
    Ending run(const QStringList& args) { return TestSupport::runCommand(program(), args, prefsDir.path()); }

    static QTemporaryDir* appDir;
    QTemporaryDir prefsDir, work;
};

// The inline definition lets this header be included by several test files without duplicate
// symbols.
inline QTemporaryDir* FoodsTest::appDir = nullptr;

}
