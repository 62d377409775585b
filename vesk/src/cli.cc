/*
 * Turns a command line into one handler call and a status. run_command_line deals with a missing
 * command and the help words first, then looks the word up in the table and checks the argument
 * count before calling the handler. The help text and usage lines are built from that same table,
 * so a new row appears in them without further work.
 */
#include "cli.h"

#include <algorithm>
#include <ostream>

#include <fmt/format.h>

#include "name.h"

namespace vesk {
namespace {

// The raw string begins with a line feed, which leaves the blank line between the command list and
// these notes. The limit of 64 is written out here, while require_name prints max_name_length, so
// the two must be changed together.
constexpr std::string_view help_notes = R"(
ID, SENDER and session names are 1 to 64 letters, digits, '.', '_' or '-',
beginning with a letter or a digit.

Markers (READY:ID, SENT:ID, NO_PERCH:ID, STOPPED:ID) and every message go to
standard error; list and read write their results to standard output.

State lives in $QEV_HOME, or $HOME/.qev when QEV_HOME is not set:
  veskery/ID/ready          present while the vesk accepts messages
  veskery/ID/inbox/         one file per delivered message, oldest first
  sessions/SESSION/ID       the vesks set up while VESK_SESSION was SESSION

A stored message is the line "From: SENDER" followed by the body exactly as
it was read. read prints each message as "From: SENDER", "Length: N", an
empty line, the N bytes of the body and a line feed.

Environment:
  QEV_HOME       the state directory
  HOME           its fallback: $HOME/.qev
  VESK_SESSION   the session that setup records vesks for, and that
                 session-resume and cleanup-session act on (unset: they do
                 nothing)

Exit status: 0 success, 1 the operation failed (NO_PERCH included), 2 usage
error.
)";

constexpr std::string_view help_words[] = {"help", "--help", "-h"};

std::string usage_line(const CommandSpec& row) {
  if (row.arguments.empty()) return fmt::format("Usage: vesk {}\n", row.word);
  return fmt::format("Usage: vesk {} {}\n", row.word, row.arguments);
}

std::string command_list(std::span<const CommandSpec> table) {
  std::size_t width = 0;
  for (const auto& row : table) {
    // The 1 is the space between word and arguments: "deliver ID SENDER" gives 7 + 1 + 9 = 17.
    width = std::max(width, row.word.size() + 1 + row.arguments.size());
  }
  std::string list = "Commands:\n";
  for (const auto& row : table) {
    std::string synopsis = row.arguments.empty() ? std::string(row.word)
                                                 : fmt::format("{} {}", row.word, row.arguments);
    // The nested braces take the column width from the argument after synopsis, so the summaries
    // line up.
    list += fmt::format("  {:<{}}  {}\n", synopsis, width, row.summary);
  }
  list += fmt::format("  {:<{}}  {}\n", "help", width, "show this text (also --help, -h)");
  return list;
}

}  // namespace

std::string help_text(std::span<const CommandSpec> table) {
  return fmt::format("Usage: vesk COMMAND [ARGUMENTS]\n\n{}{}", command_list(table), help_notes);
}

Status run_command_line(std::span<const CommandSpec> table, std::span<const std::string_view> args,
                        const Environment& env, std::istream& in, std::ostream& out,
                        std::ostream& err) {
  if (args.empty()) {
    // Here the help goes to the error stream with a usage status; when asked for by a help word,
    // it goes to standard output with success.
    err << "vesk: no command given\n" << help_text(table);
    return Status::usage;
  }
  std::string_view word = args.front();
  auto rest = args.subspan(1);
  // Tested before the table, so a row named like a help word would never be reached. Arguments
  // after the help word are ignored.
  if (std::find(std::begin(help_words), std::end(help_words), word) != std::end(help_words)) {
    out << help_text(table) << std::flush;
    return Status::ok;
  }
  auto row = std::find_if(table.begin(), table.end(),
                          [&](const CommandSpec& candidate) { return candidate.word == word; });
  if (row == table.end()) {
    err << "vesk: unknown command " << quote_text(word) << "\n\n" << help_text(table);
    return Status::usage;
  }
  // The count must match exactly, so handlers can index their arguments up to it. "stop a b" has 2
  // where 1 is expected, and ends here.
  if (rest.size() != row->argument_count) {
    err << "vesk " << row->word << ": expected " << row->argument_count
        << (row->argument_count == 1 ? " argument" : " arguments") << ", got " << rest.size()
        << '\n'
        << usage_line(*row);
    return Status::usage;
  }
  Status status = row->handler(Invocation{rest, env, in, out, err});
  // A handler may itself refuse an argument with Status::usage; the usage line is added here, so
  // it need not print one.
  if (status == Status::usage) err << usage_line(*row);
  return status;
}

}  // namespace vesk
