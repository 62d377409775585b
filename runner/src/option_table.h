#pragma once

// The definitions of the runner's command-line options. Parsing, the help
// text and the experimental checks all read this one table.

#include <cstddef>
#include <span>
#include <string_view>

#include "golden_runner/runner/options.h"

namespace runner {

// In table order, which is also the order of the help.
enum class OptionId {
  include_ignored,
  ignored,
  force_run_in_process,
  exclude_expects_failure,
  test,
  bench,
  list,
  fail_fast,
  help,
  logfile,
  no_capture,
  test_threads,
  skip,
  quiet,
  exact,
  color,
  format,
  show_output,
  unstable,
  report_time,
  ensure_time,
  shuffle,
  shuffle_seed,
  nocapture,
};

struct OptionSpec {
  OptionId id;
  std::string_view short_name{};   // one letter, or empty
  std::string_view long_name{};    // empty for an option known only by its letter
  std::string_view value_hint{};   // empty for a flag
  bool experimental = false;       // refused without -Z unstable-options
  bool hidden = false;             // accepted, left out of the help
  bool repeatable = false;         // may be given more than once
  std::string_view description{};  // lines separated by '\n'
  // The field a plain flag switches on; null when a parsing step reads the
  // option itself (values, environment fallbacks, combinations).
  bool RunOptions::*flag = nullptr;

  bool takes_value() const { return !value_hint.empty(); }
  // How messages name the option: by its long name, else by its letter.
  std::string_view display_name() const { return long_name.empty() ? short_name : long_name; }
};

std::span<const OptionSpec> option_table();

// Lookups for the argument reader; null when nothing has that name.
const OptionSpec* find_long_option(std::string_view name);
const OptionSpec* find_short_option(std::string_view letter);

}  // namespace runner
