#pragma once

// Test support: a golden directory of the test's own, in a fresh temporary
// directory, named "g" in messages and blessed under `bless_setting`.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>

#include "golden_runner/golden/files.h"
#include "golden_runner/platform/file.h"
#include "golden_runner/platform/temp_dir.h"

namespace golden::test_support {

class GoldenFilesFixture : public ::testing::Test {
 protected:
  explicit GoldenFilesFixture(std::string bless_setting)
      : bless_setting_(std::move(bless_setting)) {}

  void SetUp() override {
    auto created = platform::TempDir::create();
    ASSERT_TRUE(created.ok()) << created.error().debug();
    dir_.emplace(std::move(created).value());
    files_ = {dir_->path(), "g", bless_setting_};
  }

  void write(const std::string& name, const std::string& content) {
    ASSERT_TRUE(platform::write_file(files_.path(name), content).ok());
  }
  std::optional<std::string> read(const std::string& name) const {
    auto bytes = platform::read_file(files_.path(name));
    if (!bytes) return std::nullopt;
    return std::move(bytes).value();
  }

  std::string bless_setting_;
  std::optional<platform::TempDir> dir_;
  GoldenFiles files_;
};

}  // namespace golden::test_support
