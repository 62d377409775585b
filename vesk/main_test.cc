// The built executable, started as a child process the way the golden
// suite starts it: its command table, exit statuses and streams.

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <fmt/format.h>
#include <fmt/ranges.h>
#include <gtest/gtest.h>

#include "golden_runner/platform/path_text.h"
#include "golden_runner/platform/process.h"
#include "golden_runner/platform/temp_dir.h"
#include "test_support/under_wine.h"

namespace {

// Runs the tool against a private home directory. run and run_with_input each build a command,
// pass it through with_env and hand it to finish, which waits for the result.
class VeskTool : public ::testing::Test {
 protected:
  // Starts the executable without a shell, so each argument arrives exactly as given, blanks and
  // special characters included.
  platform::RunOutput run(std::vector<std::string> args) const {
    platform::Command command(VESK_EXECUTABLE);
    for (auto& arg : args) command.arg(std::move(arg));
    return finish(with_env(std::move(command)));
  }

  // Runs `vesk ARGS` with `input` on its standard input, through bash.
  platform::RunOutput run_with_input(const std::string& input, const std::string& args) const {
    // The input travels in an environment variable instead of the script text, so quotes or dollar
    // signs in it are not interpreted, and printf '%s' adds no line feed of its own. args is
    // pasted in unquoted on purpose: the shell splits "deliver recvr senderid" into three words.
    platform::Command command("bash");
    command.arg("-c").arg(
        fmt::format("printf '%s' \"$VESK_INPUT\" | '{}' {}", VESK_EXECUTABLE, args));
    command.set_env("VESK_INPUT", input);
    return finish(with_env(std::move(command)));
  }

  // Overrides the variables the tool reads, so that the state directory or session of whoever runs
  // the tests cannot reach it.
  platform::Command with_env(platform::Command command) const {
    command.set_env("HOME", platform::path_text(home_.path()))
        .set_env("QEV_HOME", platform::path_text(home_.path() / ".qev"))
        .set_env("VESK_SESSION", "");
    return command;
  }

  // Uses EXPECT because gtest's ASSERT macros need a function returning void. A run that cannot be
  // made therefore marks the test as failed and goes on with a default RunOutput. The error is
  // read only when there is one.
  static platform::RunOutput finish(const platform::Command& command) {
    auto result = platform::run(command);
    EXPECT_TRUE(result.ok()) << (result.ok() ? "" : result.error().debug());
    return result.ok() ? std::move(result).value() : platform::RunOutput{};
  }

  // gtest builds a new fixture object for each test, so no test sees vesks left by another.
  platform::TempDir home_ = platform::TempDir::create().value();
};

// Runs with input go through bash (run_with_input), which Wine lacks.
constexpr const char* kNoBashForInput =
    "runs with input go through bash, and Wine has none (the project's stand-in runs only the "
    "delivery cases' script form)";

// An empty part is found in any text, so a case with an empty err_part puts no condition on
// standard error.
bool contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// The runs of an empty home: status, exact standard output, and a text that
// standard error must contain.
TEST_F(VeskTool, CommandLinesInAnEmptyHome) {
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string out;  // "*" for anything
    std::string err_part;
  };
  // The rows share one home and run in order, so a row that created state would affect those after
  // it. Stopping an unknown ID succeeds, while reading one fails with status 1.
  const Case cases[] = {
      {{"list"}, 0, "", "No vesks."},
      {{"foobar"}, 2, "", "vesk: unknown command 'foobar'"},
      {{"foobar"}, 2, "", "Usage:"},
      {{}, 2, "", "Usage:"},
      {{"stop", "nosuchid"}, 0, "", "STOPPED:nosuchid"},
      {{"stop", "--all"}, 0, "", ""},
      {{"session-resume"}, 0, "", ""},
      {{"cleanup-session"}, 0, "", ""},
      {{"read", "nosuchid"}, 1, "", "NO_PERCH:nosuchid"},
      {{"setup"}, 2, "", "Usage: vesk setup ID"},
      {{"deliver", "recvr"}, 2, "", "Usage: vesk deliver ID SENDER"},
      {{"stop", "a", "b"}, 2, "", "Usage: vesk stop ID|--all"},
      {{"list", "extra"}, 2, "", "Usage: vesk list"},
      {{"setup", "../escape"}, 2, "", "vesk: invalid ID '../escape'"},
      {{"help"}, 0, "*", ""},
      {{"--help"}, 0, "*", ""},
  };
  for (const auto& c : cases) {
    // The command line as typed, to tell the rows apart in failure messages.
    std::string shown = fmt::format("vesk {}", fmt::join(c.args, " "));
    platform::RunOutput output = run(c.args);
    EXPECT_EQ(output.exit_code, c.status) << shown;
    if (c.out != "*") {
      EXPECT_EQ(output.stdout_bytes, c.out) << shown;
    }
    EXPECT_TRUE(contains(output.stderr_bytes, c.err_part)) << shown << ": " << output.stderr_bytes;
  }
  // Checked once after the loop, so it covers the refused setup of "../escape" as well as the
  // commands that found nothing.
  EXPECT_FALSE(std::filesystem::exists(home_.path() / ".qev/veskery"))
      << "none of these creates a vesk";
}

TEST_F(VeskTool, HelpDescribesEveryCommandOnStandardOutput) {
  platform::RunOutput help = run({"--help"});
  EXPECT_EQ(help.stderr_bytes, "");
  for (const char* part : {"Usage:", "setup ID", "deliver ID SENDER", "list", "read ID",
                           "stop ID|--all", "session-resume", "cleanup-session", "QEV_HOME",
                           "VESK_SESSION", "From: SENDER", "Exit status"}) {
    EXPECT_TRUE(contains(help.stdout_bytes, part)) << part;
  }
}

TEST_F(VeskTool, SetupAndDeliverAsTheGoldenCasesDo) {
  if (test_support::running_under_wine()) GTEST_SKIP() << kNoBashForInput;
  platform::RunOutput setup = run({"setup", "recvr"});
  EXPECT_EQ(setup.exit_code, 0);
  EXPECT_TRUE(contains(setup.stderr_bytes, "READY:recvr"));
  // Looks at the disk directly, which ties the test to the state layout that the help text
  // describes.
  EXPECT_TRUE(std::filesystem::exists(home_.path() / ".qev/veskery/recvr/ready"));

  platform::RunOutput sent = run_with_input("hello world\n", "deliver recvr senderid");
  EXPECT_EQ(sent.exit_code, 0);
  EXPECT_TRUE(contains(sent.stderr_bytes, "SENT:recvr")) << sent.stderr_bytes;

  platform::RunOutput refused = run_with_input("msg\n", "deliver nosuchid fromid");
  EXPECT_EQ(refused.exit_code, 1);
  EXPECT_TRUE(contains(refused.stderr_bytes, "NO_PERCH:nosuchid")) << refused.stderr_bytes;

  // list must come before read, because read removes the messages and the count would then be 0.
  platform::RunOutput listed = run({"list"});
  EXPECT_EQ(listed.stdout_bytes, "recvr\t1 message\n");
  platform::RunOutput read = run({"read", "recvr"});
  EXPECT_EQ(read.exit_code, 0);
  // Length 12 is the 11 characters of "hello world" plus the line feed that was sent. The last two
  // line feeds are the one in the body and the one that read adds after it.
  EXPECT_EQ(read.stdout_bytes, "From: senderid\nLength: 12\n\nhello world\n\n");
}

TEST_F(VeskTool, NoStateDirectoryIsAFailure) {
  // Builds its own command instead of calling run, because with_env would point both variables at
  // home_.
  platform::Command command(VESK_EXECUTABLE);
  command.arg("list").set_env("HOME", "").set_env("QEV_HOME", "");
  platform::RunOutput output = finish(command);
  EXPECT_EQ(output.exit_code, 1);
  EXPECT_TRUE(contains(output.stderr_bytes, "neither QEV_HOME nor HOME is set"));
}

// Separate processes delivering at once lose nothing.
TEST_F(VeskTool, ConcurrentDeliveringProcessesLoseNothing) {
  if (test_support::running_under_wine()) GTEST_SKIP() << kNoBashForInput;
  constexpr int senders = 6;
  constexpr int messages_each = 8;
  // Stops here if setup fails, since deliveries to a vesk that does not exist are refused.
  ASSERT_EQ(run({"setup", "busy"}).exit_code, 0);
  std::vector<std::thread> threads;
  for (int sender = 0; sender < senders; ++sender) {
    // sender is captured by value because the loop goes on changing it while the threads run. Each
    // thread waits for one delivery before starting its next, so up to six processes compete, and
    // 48 messages are sent in all.
    threads.emplace_back([this, sender] {
      for (int number = 0; number < messages_each; ++number) {
        auto output = run_with_input(fmt::format("message {} of s{}\n", number, sender),
                                     fmt::format("deliver busy s{}", sender));
        EXPECT_EQ(output.exit_code, 0) << output.stderr_bytes;
      }
    });
  }
  // Joining first ensures that the deliveries are over before the read below. It is also required
  // before the vector is destroyed, as destroying a joinable thread terminates the program.
  for (auto& thread : threads) thread.join();

  std::string printed = run({"read", "busy"}).stdout_bytes;
  for (int sender = 0; sender < senders; ++sender) {
    for (int number = 0; number < messages_each; ++number) {
      std::string body = fmt::format("message {} of s{}\n", number, sender);
      // Searching for the whole record also catches a body that was cut short or mixed with
      // another. For "message 0 of s0" and its line feed the length is 16. The order of the
      // records is not checked, since the threads race.
      std::string record = fmt::format("From: s{}\nLength: {}\n\n{}\n", sender, body.size(), body);
      EXPECT_TRUE(contains(printed, record)) << record;
    }
  }
  // The read emptied the vesk without removing it, so it is still listed, with the plural form for
  // zero.
  EXPECT_EQ(run({"list"}).stdout_bytes, "busy\t0 messages\n");
}

}  // namespace
