// A test fixture for code that reads and writes files: each test gets a folder
// of its own under the temporary directory, removed afterwards, and fails when
// it leaves image blocks alive.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>

#include "base/dib_alloc.h"

class TempFolderTest : public ::testing::Test {
   protected:
    // The folder's name starts with `prefix`, then the test's name and a
    // random number, so that runs side by side do not meet.
    explicit TempFolderTest(const char* prefix) : prefix_(prefix) {}

    void SetUp() override {
        liveAtStart_ = LiveDibBlocks();
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir_ = std::filesystem::temp_directory_path() /
               (prefix_ + std::string(info->name()) + "_" + std::to_string(std::random_device{}()));
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override {
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
        EXPECT_EQ(LiveDibBlocks(), liveAtStart_) << "image blocks leaked";
    }

    std::string PathOf(const std::string& name) const { return (dir_ / name).string(); }

    long liveAtStart_ = 0;
    std::filesystem::path dir_;

   private:
    std::string prefix_;
};
