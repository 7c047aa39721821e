#pragma once
// The default base list the program ships, read from its readable table
// (resources/foods/base.tsv) as the build tool reads it.
#include <gtest/gtest.h>
#include <QFile>
#include <QFileInfo>
#include <string>
#include <vector>
#include "common/records.h"
#include "platform/core/text.h"
#include "store/foodtable.h"

namespace TestSupport {

// The foods in entries 1..n; empty, with a test failure, when the table cannot be read.
inline std::vector<foodItemPtr> shippedBaseFoods()
{
    QFile file(QFileInfo(QStringLiteral(__FILE__)).absolutePath() + "/../../resources/foods/base.tsv");
    std::vector<foodItemPtr> list;
    std::string error;
    if (!file.open(QIODevice::ReadOnly) || !parseFoodTable(file.readAll().toStdString(), list, error))
        ADD_FAILURE() << "the shipped base list: " << (error.empty() ? "cannot be read" : error);
    return list;
}

// The shipped food name of the most letters, the first of those as long.
inline std::string longestShippedFoodName()
{
    std::string longest;
    const std::vector<foodItemPtr> foods = shippedBaseFoods();
    for (size_t i = 1; i < foods.size(); ++i)
        if (LetterCuts(ToDisplay(foods[i]->name)).size() > LetterCuts(ToDisplay(longest)).size())
            longest = foods[i]->name;
    return longest;
}

}
