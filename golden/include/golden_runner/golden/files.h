#pragma once

// A project's golden files: the directory that holds them, how messages
// name them, and the setting that turns bless mode on. Every check and
// read of this library takes one.
//
//   const golden::GoldenFiles files{"/src/proj/tests/golden", "tests/golden",
//                                   "MY_PROJECT_BLESS"};
//
// A case's files share its name: <case>.exitcode (a signed 32-bit decimal
// number, white space around it allowed), <case>.stdout and <case>.stderr
// (raw bytes).

#include <cstdint>
#include <filesystem>
#include <optional>
#include <source_location>
#include <string>
#include <string_view>

namespace golden {

// How a failed comparison reads. `readable`: the golden file named first,
// then the line difference labelled golden/produced, and byte values only
// where a side is not text, bounded. `byte_lists`: the equality-failure
// text with both sides' whole byte lists (left: produced, right: golden),
// then the line difference: for a project whose failure texts are fixed in
// that form.
enum class FailureForm { readable, byte_lists };

struct GoldenFiles {
  // Where the files are.
  std::filesystem::path dir;
  // How the bless report and the line difference name the directory, such
  // as its path relative to the project root ("tests/golden/vesk").
  std::string display_dir;
  // The environment setting whose value "1" turns bless mode on.
  std::string bless_setting;
  FailureForm failure_form = FailureForm::readable;

  // dir/file_name.
  std::filesystem::path path(std::string_view file_name) const;
  // display_dir/file_name, with a forward slash.
  std::string display(std::string_view file_name) const;
};

// The expected exit code of `case_name`, from <case_name>.exitcode. Fails
// the calling test at `where` with "Failed to read <path>: <error>" when the
// file cannot be read as UTF-8 text (in the readable form followed, for a
// missing file, by the bless setting that would write it), and with the error-result failure
// naming the reason (and showing the file's first bytes) when it holds no
// number.
std::int32_t read_exit_code(const GoldenFiles& files, std::string_view case_name,
                            std::source_location where = std::source_location::current());

// The raw bytes of the golden file `file_name` ("list.stdout"). Fails the
// calling test at `where` with "Failed to read <path>: <error>" (and, in the
// readable form, the bless hint for a missing file).
std::string read_golden_bytes(const GoldenFiles& files, std::string_view file_name,
                              std::source_location where = std::source_location::current());

// The bytes of the golden file, or nothing when it cannot be read.
std::optional<std::string> golden_bytes_if_readable(const GoldenFiles& files,
                                                    std::string_view file_name);

}  // namespace golden
