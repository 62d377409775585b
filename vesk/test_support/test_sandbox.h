#pragma once

// A private state directory for in-process tests of the commands.

#include <cstdint>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "command.h"
#include "unique_name.h"

namespace vesk::test_support {

struct Outcome {
  Status status;
  std::string out;
  std::string err;
};

class Sandbox {
 public:
  Sandbox() : dir_(std::filesystem::temp_directory_path() / ("vesk-test-" + unique_suffix())) {
    std::filesystem::create_directory(dir_);
    env.qev_home = (dir_ / ".qev").string();
  }
  Sandbox(const Sandbox&) = delete;
  Sandbox& operator=(const Sandbox&) = delete;
  ~Sandbox() {
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }

  const std::filesystem::path& dir() const { return dir_; }
  std::filesystem::path state() const { return dir_ / ".qev"; }

  Outcome run(Handler handler, std::vector<std::string_view> args,
              const std::string& input = "") const {
    std::istringstream in(input);
    std::ostringstream out, err;
    Status status = handler(Invocation{args, env, in, out, err});
    return {status, out.str(), err.str()};
  }

  // Every path under the sandbox with the size of each file, to show that
  // a refused command changed nothing.
  std::map<std::string, std::uintmax_t> snapshot() const {
    std::map<std::string, std::uintmax_t> entries;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir_)) {
      entries[entry.path().string()] = entry.is_regular_file() ? entry.file_size() : 0;
    }
    return entries;
  }

  Environment env;

 private:
  std::filesystem::path dir_;
};

}  // namespace vesk::test_support
