#pragma once
// A fresh store on a user folder in a temporary directory, for the store and
// window tests.
#include <gtest/gtest.h>
#include <memory>
#include "common/globals.h"
#include "seam_recorder.h"
#include "store/userdata.h"
#include "user_folder.h"

namespace TestSupport {

// The Globals at their first values and pointed at a user folder in a
// temporary directory, a fresh store as the current data, and the message
// recorder installed; the seams and the Globals put back after the case.
class FreshStoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        Globals::resetToFirstValues();
        ASSERT_TRUE(tmp.pointGlobals());
        rec = &Seam::Record();
        store = std::make_shared<userData>();
        store->init();
        Globals::gCurrentData = store;
    }

    void TearDown() override
    {
        Seam::Reset();
        Globals::resetToFirstValues();
    }

    UserFolder tmp;
    Seam::Recorder* rec = nullptr;
    std::shared_ptr<userData> store;
};

}
