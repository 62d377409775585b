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
  void replace(const Content& content) override {
    std::string document;
    content([&document](std::string_view piece) { document += piece; });
    documents.push_back(std::move(document));
  }
  bool keeps_each_document() const override { return true; }
  void fail(platform::Error) override { failed = true; }

  std::vector<std::string> documents;
  bool failed = false;
};

// The documents of the sample run (output shown; the program is named
// golden_vesk).
inline KeptDocuments sample_run_documents() {
  KeptDocuments file;
  RunOptions options;
  options.show_output = true;
  play_run(*make_junit_file_reporter(options, file, "golden_vesk"), sample_results(),
           sample_tally());
  return file;
}

}  // namespace runner::test_support
