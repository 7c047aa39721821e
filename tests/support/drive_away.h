#pragma once
// The data folder as a drive that goes away while a copy runs and comes back,
// for the tests of the store and of the windows: moved away (an empty folder
// left at its path), or shown by the tests' FUSE drive whose server goes out
// of reach, or whose process is killed and the drive unmounted.
#include <QDir>
#include <QString>
#include <csignal>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <utility>
#include <vector>
#include "folder_gone_messages.h"
#include "fuse_mount.h"
#include "platform/core/dialogs.h"

namespace TestSupport {

class DriveAway {
public:
    enum class Way { Moved, OutOfReach, Killed };

    // `data`, the data folder, lies in `root`: moved away, it is "away" there;
    // behind the drive, its files are in "server" there.
    DriveAway(QString root, QString data) : root_(std::move(root)), data_(std::move(data)) {}

    // Puts the data folder behind the tests' FUSE drive where `way` needs
    // one; false where it cannot be mounted here (whyNot() says why).
    bool start(Way way)
    {
        way_ = way;
        if (way == Way::Moved)
            return true;
        EXPECT_TRUE(QDir().rename(data_, server()));
        EXPECT_TRUE(QDir().mkdir(data_));
        drive_ = std::make_unique<FuseMount>(server(), data_, FuseMount::Locks::Passed);
        return drive_->whyNot().empty();
    }
    std::string whyNot() const { return drive_ ? drive_->whyNot() : std::string(); }

    void goAway()
    {
        switch (way_) {
        case Way::Moved:
            ASSERT_TRUE(QDir().rename(data_, away()));
            ASSERT_TRUE(QDir().mkdir(data_));
            break;
        case Way::OutOfReach:
            ASSERT_TRUE(drive_->setReachable(false));
            break;
        case Way::Killed:
            ASSERT_EQ(::kill(drive_->pid(), SIGKILL), 0);
            drive_.reset();
            break;
        }
    }
    void comeBack()
    {
        switch (way_) {
        case Way::Moved:
            ASSERT_TRUE(QDir().rmdir(data_));
            ASSERT_TRUE(QDir().rename(away(), data_));
            break;
        case Way::OutOfReach:
            ASSERT_TRUE(drive_->setReachable(true));
            break;
        case Way::Killed:
            drive_ = std::make_unique<FuseMount>(server(), data_, FuseMount::Locks::Passed);
            ASSERT_EQ(drive_->whyNot(), "");
            break;
        }
    }
    // The drive unmounted, and its files the data folder again.
    void end()
    {
        if (way_ == Way::Moved)
            return;
        drive_.reset();
        ASSERT_TRUE(QDir().rmdir(data_));
        ASSERT_TRUE(QDir().rename(server(), data_));
    }

    // What every read and save says while it is away: a folder moved away is
    // said as moved, a drive gone as gone.
    std::string gone() const
    {
        return way_ == Way::Moved ? folderMovedMessage(data_, away(), true) : driveGoneMessage(data_);
    }
    // The same, where the year `year` was chosen then.
    std::string yearRefused(int year) const
    {
        return gone() + "\rNothing can be saved for the year " + std::to_string(year) + ".";
    }

private:
    QString away() const { return root_ + "/away"; }
    QString server() const { return root_ + "/server"; }

    QString root_, data_;
    Way way_ = Way::Moved;
    std::unique_ptr<FuseMount> drive_;
};

// The messages of the person's last action, let go; the next action begins.
inline std::vector<std::string> saidInAction(std::vector<std::string>& messages)
{
    std::vector<std::string> last;
    last.swap(messages);
    PersonsAction::Begin();
    return last;
}

}
