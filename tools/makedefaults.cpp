// Build-time tool: turns a readable default food table (resources/foods/*.tsv)
// into the binary food list file that a new user's list is filled from.
//   makedefaults <table.tsv> <output food list file>
#include <cstdio>
#include <QFile>
#include <QFileInfo>
#include "store/foodtable.h"
#include "store/userdata.h"

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: makedefaults <table.tsv> <food list file>\n");
        return 2;
    }
    QFile table(QString::fromLocal8Bit(argv[1]));
    if (!table.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "%s: cannot be read\n", argv[1]);
        return 1;
    }
    std::vector<foodItemPtr> list;
    std::string error;
    if (!parseFoodTable(table.readAll().toStdString(), list, error)) {
        std::fprintf(stderr, "%s: %s\n", argv[1], error.c_str());
        return 1;
    }
    // The store's own writer; its failure message goes to stderr.
    FolderItem out(QFileInfo(QString::fromLocal8Bit(argv[2])).absoluteFilePath());
    return saveFoodListFile(out, list, UBound(list)) ? 0 : 1;
}
