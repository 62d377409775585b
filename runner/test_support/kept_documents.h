#pragma once

// Test support: the whole JUnit documents that the result-file reporter
// writes, every one kept, and the sample run played through it.

#include <string>
#include <string_view>
#include <vector>

#include "reporters/junit_document.h"
#include "test_support/report_fixture.h"

namespace runner::test_support {

struct KeptDocuments final : DocumentWriter {
  void replace(std::string_view document) override { documents.emplace_back(document); }
  std::vector<std::string> documents;
};

// The documents of the sample run (output shown; the program is named
// golden_vesk), and whether it passed.
inline KeptDocuments sample_run_documents(bool* succeeded = nullptr) {
  KeptDocuments file;
  RunOptions options;
  options.show_output = true;
  const bool result =
      play_run(*make_junit_file_reporter(options, file, "golden_vesk"), sample_results(),
               sample_tally());
  if (succeeded) *succeeded = result;
  return file;
}

}  // namespace runner::test_support
