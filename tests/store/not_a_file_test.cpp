// Something that is no file in a data file's place (a folder, a FIFO) is
// never opened as one: its read is refused, and the refusal says what to move
// away. Moved away, the file is one not made yet, and the next read goes on.
#include <sys/stat.h>
#include <functional>
#include "store_fixture.h"

namespace {

class NotAFile : public StoreTest {};

}

TEST_F(NotAFile, TheRefusalNamesWhatToMoveAwayAndMovingItLetsTheReadGoOn)
{
    const struct {
        const char* kind;
        std::function<FolderItemPtr()> file;
        std::function<bool()> read;
        std::function<std::string()> unread;
    } files[] = {
        {"food list", [] { return Globals::gUserBaseF; }, [this] { return store->readDB("base"); },
         [this] { return store->listUnread("base"); }},
        {"categories", [] { return Globals::gUserCategoriesF; }, [this] { return store->readCategories(); },
         [this] { return store->categoriesUnread(); }},
        {"weight month", [] { return Globals::gUserMonthlyWtLog[5]; }, [this] { return store->readWtLogMonth(5); },
         [this] { return store->weightMonthUnread(5); }},
    };
    const struct {
        const char* what;
        std::function<void(const QByteArray&)> make;
    } inPlace[] = {
        {"the folder", [](const QByteArray& at) { ASSERT_EQ(::mkdir(at.constData(), 0700), 0); }},
        {"the named pipe (FIFO)", [](const QByteArray& at) { ASSERT_EQ(::mkfifo(at.constData(), 0600), 0); }},
    };
    for (const auto& f : files) {
        for (const auto& thing : inPlace) {
            SCOPED_TRACE(std::string(f.kind) + ", " + thing.what);
            const QString at = path(f.file());
            QFile::remove(at);
            thing.make(QFile::encodeName(at));
            rec->messages.clear();
            EXPECT_FALSE(f.read());
            const std::string said = "The file " + Quoted(at.toStdString()) +
                                     " could not be read: it is not a regular file.\rMove " + thing.what + " " +
                                     Quoted(at.toStdString()) +
                                     " away, or rename it: Kavora then takes the file as one not made yet.";
            EXPECT_EQ(rec->messages, std::vector<std::string>{said + "\rNothing was changed."});
            EXPECT_TRUE(QFileInfo::exists(at)) << "left where it is";

            // As the message says: moved away, the file is one not made yet
            // (a list without a file is the default list, missing here).
            ASSERT_TRUE(QFile::rename(at, at + ".away") || QDir().rename(at, at + ".away"));
            rec->messages.clear();
            f.read();
            EXPECT_EQ(f.unread(), "");
            for (const std::string& m : rec->messages)
                EXPECT_EQ(m.find(at.toStdString()), std::string::npos) << m;
            ASSERT_TRUE(QFile::remove(at + ".away") || QDir(at + ".away").removeRecursively());
        }
    }
}
