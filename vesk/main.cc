// vesk: per-id mailboxes ("vesks") in a state directory; see `vesk help`.

#include <exception>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli.h"
#include "command.h"
#include "golden_runner/platform/environment.h"

namespace {

// A row holds the command word, its arguments as shown to the user, their exact number, a summary
// and the handler. The number is compared with the command line before the handler runs, so it
// must agree with the text beside it: "ID SENDER" goes with 2.
constexpr vesk::CommandSpec commands[] = {
    {"setup", "ID", 1, "create the vesk ID (no change if it exists); READY:ID",
     vesk::setup_command},
    {"deliver", "ID SENDER", 2, "store standard input as a message; SENT:ID or NO_PERCH:ID",
     vesk::deliver_command},
    {"list", "", 0, "print \"ID<TAB>N messages\" per vesk, or say \"No vesks.\"",
     vesk::list_command},
    {"read", "ID", 1, "print the messages of ID, oldest first, and remove them",
     vesk::read_command},
    {"stop", "ID|--all", 1, "remove a vesk (or all) with its messages; STOPPED:ID",
     vesk::stop_command},
    {"session-resume", "", 0, "make the vesks of session VESK_SESSION ready again",
     vesk::session_resume_command},
    {"cleanup-session", "", 0, "stop the vesks of session VESK_SESSION",
     vesk::cleanup_session_command},
};

}  // namespace

int main(int argc, char** argv) {
  // UTF-8 on every system (read as UTF-16 on Windows).
  const std::vector<std::string> arguments = platform::process_arguments(argc, argv);
  // Drops the program name, unless the list is empty and there is nothing to skip. The views point
  // into the strings of `arguments`, which must stay alive and unchanged while args is used.
  std::vector<std::string_view> args(arguments.begin() + (arguments.empty() ? 0 : 1),
                                     arguments.end());
  vesk::Environment env{platform::environment_variable("QEV_HOME"),
                        platform::environment_variable("HOME"),
                        platform::environment_variable("VESK_SESSION")};
  // A standard exception from a handler ends as a message and the failed status instead of
  // terminating the process.
  try {
    vesk::Status status =
        vesk::run_command_line(commands, args, env, std::cin, std::cout, std::cerr);
    std::cout.flush();
    return static_cast<int>(status);
  } catch (const std::exception& error) {
    std::cerr << "vesk: internal error: " << error.what() << '\n';
    return static_cast<int>(vesk::Status::failed);
  }
}
