#pragma once
// A fresh store on a temporary user folder (fresh_store.h), with helpers to
// read, write and block its files and to compare foods.
#include <gtest/gtest.h>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QTemporaryDir>
#include <cstring>
#include <string>
#include "common/globals.h"
#include "platform/core/dialogs.h"
#include "platform/core/text.h"
#include "store/userdata.h"
#include "food_builder.h"
#include "fresh_store.h"
#include "user_folder.h"

class StoreTest : public TestSupport::FreshStoreTest {
protected:
    static QString path(const FolderItemPtr& f) { return f->NativePath(); }

    static std::string readBytes(const FolderItemPtr& f)
    {
        QFile file(path(f));
        if (!file.open(QIODevice::ReadOnly))
            return "<missing>";
        return file.readAll().toStdString();
    }

    static void writeBytes(const FolderItemPtr& f, const std::string& bytes)
    {
        QFile file(path(f));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes.data(), static_cast<qint64>(bytes.size()));
    }

    // Makes saves into f impossible, even for root: f becomes a folder.
    static void blockSaves(const FolderItemPtr& f)
    {
        QFile::remove(path(f));
        ASSERT_TRUE(QDir().mkpath(path(f)));
    }

    static foodItemPtr food(const std::string& name, double kcal = 100, double servings = 1.0)
    {
        return TestSupport::Food(name).kcal(kcal).fat(kcal / 20).fiber(1.5).protein(3.25).sugar(0.1 + 0.2)
            .carbs(kcal / 7).measure("cup").size(2, 0.33, "1/3").category(24).servings(servings);
    }

    static uint64_t bits(double v)
    {
        uint64_t b;
        std::memcpy(&b, &v, sizeof b);
        return b;
    }

    // Every stored field equal, doubles bit for bit, texts byte for byte.
    static void expectSameFood(const foodItem& a, const foodItem& b, bool withServings)
    {
        EXPECT_EQ(bits(a.kiloCalories), bits(b.kiloCalories));
        EXPECT_EQ(bits(a.fatGrams), bits(b.fatGrams));
        EXPECT_EQ(bits(a.fiberGrams), bits(b.fiberGrams));
        EXPECT_EQ(bits(a.protienGrams), bits(b.protienGrams));
        EXPECT_EQ(bits(a.sugarGrams), bits(b.sugarGrams));
        EXPECT_EQ(bits(a.carbGrams), bits(b.carbGrams));
        EXPECT_EQ(bits(a.servSizPart), bits(b.servSizPart));
        EXPECT_EQ(a.measureTyp, b.measureTyp);
        EXPECT_EQ(a.name, b.name);
        EXPECT_EQ(a.servSizPartTxt, b.servSizPartTxt);
        EXPECT_EQ(a.servSizWhole, b.servSizWhole);
        EXPECT_EQ(a.foodTypIndex, b.foodTypIndex);
        if (withServings) {
            EXPECT_EQ(bits(a.servings), bits(b.servings));
        }
    }

    // The last message names the file and nothing else was shown.
    void expectOneMessageNaming(const FolderItemPtr& f)
    {
        ASSERT_EQ(rec->messages.size(), 1u);
        EXPECT_NE(rec->messages[0].find(f->NativePath().toStdString()), std::string::npos) << rec->messages[0];
        rec->messages.clear();
    }
};

inline std::string bytes(std::initializer_list<int> values)
{
    std::string s;
    for (int v : values)
        s += static_cast<char>(v);
    return s;
}
