#pragma once
// A folder shown through the tests' own FUSE drive, as a network drive shows
// its server's files: `data` is the server's side, `point` the mount's. A
// test mounts it as it needs (MOUNTED_OR_SKIP), and skips where it cannot be.
#include <gtest/gtest.h>

#include <QDir>
#include <QString>
#include <QTemporaryDir>
#include <memory>
#include <string>

#include "fuse_mount.h"

namespace TestSupport {

class DriveFolder : public ::testing::Test {
protected:
    QTemporaryDir tmp;
    const QString data = tmp.path() + "/data", point = tmp.path() + "/mount";
    std::unique_ptr<FuseMount> drive;

    // Empty where it is mounted; why not otherwise.
    std::string mount(FuseMount::Locks locks = FuseMount::Locks::KeptOnTheMount,
                      FuseMount::OpenFiles open = FuseMount::OpenFiles::Free)
    {
        drive.reset();
        QDir().mkpath(data);
        QDir().mkpath(point);
        drive = std::make_unique<FuseMount>(data, point, locks, open);
        return drive->whyNot();
    }
};

}

#define MOUNTED_OR_SKIP(...)                                                 \
    if (const std::string why = mount(__VA_ARGS__); !why.empty()) {          \
        TestSupport::FuseMount::excuseSkipWhereItCannotBe();                 \
        GTEST_SKIP() << why;                                                 \
    }
