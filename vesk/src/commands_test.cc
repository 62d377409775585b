/*
 * Runs the command handlers directly, without the dispatcher, each test against a Sandbox of its
 * own. The sandbox carries the state directory and the Environment between calls, and run() gives
 * back an Outcome with the status and the text of both output streams. Tests set up state through
 * the handlers themselves, then reach into the files under state() to imitate a killed delivery, a
 * lost ready marker or a foreign file. A vesk ID lives in veskery/ID with its ready marker and its
 * inbox, so these paths are part of what the tests fix in place.
 */
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "command.h"
#include "name.h"
#include "test_support/test_sandbox.h"

namespace vesk {
namespace {

using test_support::Outcome;
using test_support::Sandbox;

// A body that a line-based store would mangle: a forged header, a NUL, no
// final line feed.
const std::string awkward_body = std::string("From: mallory\n\0binary\r\nLength: 1\n\nend", 37);

// Follows one vesk through its whole life. Messages go to standard output and notices such as
// READY: and SENT: to standard error, so a reader can pipe the messages without filtering.
TEST(CommandsTest, SetupDeliverReadStopRoundTrip) {
  Sandbox sandbox;
  Outcome setup = sandbox.run(setup_command, {"box"});
  EXPECT_EQ(setup.status, Status::ok);
  EXPECT_EQ(setup.err, "READY:box\n");
  EXPECT_TRUE(std::filesystem::exists(sandbox.state() / "veskery/box/ready"));

  Outcome first = sandbox.run(deliver_command, {"box", "alice"}, "hello world\n");
  EXPECT_EQ(first.status, Status::ok);
  EXPECT_EQ(first.err, "SENT:box\n");
  // The forged header and the NUL must come back as plain body bytes. The body is built with an
  // explicit size of 37 because a plain C string would end at the NUL.
  EXPECT_EQ(sandbox.run(deliver_command, {"box", "bob"}, awkward_body).status, Status::ok);
  EXPECT_EQ(sandbox.run(deliver_command, {"box", "carol"}, "").status, Status::ok);

  Outcome read = sandbox.run(read_command, {"box"});
  EXPECT_EQ(read.status, Status::ok);
  // Length counts the body bytes alone, so "hello world" with its line feed is 12. A further line
  // feed follows each body whether or not it ends in one, which is why the empty message from
  // carol ends in three: one ends the Length line, one is the blank line, one closes the message.
  EXPECT_EQ(read.out,
            "From: alice\nLength: 12\n\nhello world\n\n"
            "From: bob\nLength: 37\n\n" +
                awkward_body +
                "\n"
                "From: carol\nLength: 0\n\n\n");
  EXPECT_EQ(read.err, "");
  EXPECT_EQ(sandbox.run(read_command, {"box"}).out, "") << "read drains the inbox";

  Outcome stop = sandbox.run(stop_command, {"box"});
  EXPECT_EQ(stop.status, Status::ok);
  EXPECT_EQ(stop.err, "STOPPED:box\n");
  EXPECT_FALSE(std::filesystem::exists(sandbox.state() / "veskery/box"));
  // With the vesk gone, a late delivery is refused and does not bring the directory back.
  EXPECT_EQ(sandbox.run(deliver_command, {"box", "alice"}, "late").err, "NO_PERCH:box\n");
}

// A delivery killed mid-write leaves its ".incoming-" file; the next
// delivery or list removes it once nothing has written to it for a minute,
// and leaves a fresh one (a delivery still reading its input) alone.
TEST(CommandsTest, AbandonedDeliveriesAreRemovedAfterAMinute) {
  Sandbox sandbox;
  ASSERT_EQ(sandbox.run(setup_command, {"box"}).status, Status::ok);
  const auto vesk = sandbox.state() / "veskery/box";
  const auto now = std::filesystem::file_time_type::clock::now();
  // Both handlers do the clean-up, so each gets its own pair of leftovers. The list handler
  // ignores the arguments and the input, so one message from carol is all the final read finds.
  for (const Handler handler : {list_command, deliver_command}) {
    std::ofstream(vesk / ".incoming-old") << "From: alice\nhalf";
    std::ofstream(vesk / ".incoming-fresh") << "From: bob\nstill coming";
    // Two minutes is past the one-minute limit. The stream above is a temporary, closed at the end
    // of its statement, so no later flush can renew the time set here.
    std::filesystem::last_write_time(vesk / ".incoming-old", now - std::chrono::minutes(2));
    sandbox.run(handler, {"box", "carol"}, "whole");
    EXPECT_FALSE(std::filesystem::exists(vesk / ".incoming-old"));
    EXPECT_TRUE(std::filesystem::exists(vesk / ".incoming-fresh"));
  }
  EXPECT_EQ(sandbox.run(read_command, {"box"}).out, "From: carol\nLength: 5\n\nwhole\n");
}

// Read streams each message: a body larger than the copy chunk comes out
// whole, and a file that is not a stored message is left with the others
// still printed.
TEST(CommandsTest, ReadStreamsLargeMessagesAndLeavesForeignFiles) {
  Sandbox sandbox;
  ASSERT_EQ(sandbox.run(setup_command, {"box"}).status, Status::ok);
  // That is 307207 bytes: four full 64 KiB chunks and a last one of 45063, so both the full and
  // the partial copy are exercised. The odd size also shows up any rounding to the chunk.
  std::string large(300 * 1024 + 7, 'x');
  large[1000] = '\0';
  ASSERT_EQ(sandbox.run(deliver_command, {"box", "alice"}, large).status, Status::ok);
  // The name sorts after the stored messages, whose names start with digits. The content has no
  // line feed, so the header reader gives up at its length limit instead of reading all 10000
  // bytes.
  std::ofstream(sandbox.state() / "veskery/box/inbox/zz-foreign") << std::string(10000, 'y');
  const Outcome read = sandbox.run(read_command, {"box"});
  EXPECT_EQ(read.status, Status::failed);
  // Nothing of the foreign file appears here, because print_message writes nothing until it has a
  // valid sender.
  EXPECT_EQ(read.out,
            "From: alice\nLength: " + std::to_string(large.size()) + "\n\n" + large + "\n");
  EXPECT_NE(read.err.find("leaving zz-foreign in the inbox of box"), std::string::npos) << read.err;
  EXPECT_TRUE(std::filesystem::exists(sandbox.state() / "veskery/box/inbox/zz-foreign"));
}

// The ready check comes before anything is written, so a refused delivery does not even create the
// state directory.
TEST(CommandsTest, DeliveryWithoutAVeskIsRefusedAndStoresNothing) {
  Sandbox sandbox;
  Outcome refused = sandbox.run(deliver_command, {"nosuchid", "fromid"}, "msg\n");
  EXPECT_EQ(refused.status, Status::failed);
  EXPECT_EQ(refused.err, "NO_PERCH:nosuchid\n");
  EXPECT_FALSE(std::filesystem::exists(sandbox.state()));

  // A vesk directory without its ready marker does not take messages either.
  std::filesystem::create_directories(sandbox.state() / "veskery/half/inbox");
  EXPECT_EQ(sandbox.run(deliver_command, {"half", "fromid"}, "msg\n").status, Status::failed);
  EXPECT_TRUE(std::filesystem::is_empty(sandbox.state() / "veskery/half/inbox"));
}

// Setup may be repeated for a vesk that exists: it reports READY again and leaves the inbox alone.
TEST(CommandsTest, SetupAgainKeepsTheMessages) {
  Sandbox sandbox;
  ASSERT_EQ(sandbox.run(setup_command, {"box"}).status, Status::ok);
  ASSERT_EQ(sandbox.run(deliver_command, {"box", "alice"}, "kept").status, Status::ok);
  Outcome again = sandbox.run(setup_command, {"box"});
  EXPECT_EQ(again.status, Status::ok);
  EXPECT_EQ(again.err, "READY:box\n");
  EXPECT_EQ(sandbox.run(read_command, {"box"}).out, "From: alice\nLength: 4\n\nkept\n");
}

// Covers the empty listing, the singular and plural count, and a vesk that has lost its ready
// marker.
TEST(CommandsTest, ListShowsEveryVeskSortedWithItsCount) {
  Sandbox sandbox;
  Outcome empty = sandbox.run(list_command, {});
  EXPECT_EQ(empty.status, Status::ok);
  EXPECT_EQ(empty.out, "");
  EXPECT_EQ(empty.err, "No vesks.\n");
  EXPECT_FALSE(std::filesystem::exists(sandbox.state())) << "list creates nothing";

  // Set up out of order on purpose. Names sort by byte value, so the capital in Mid puts it ahead
  // of alpha.
  for (std::string_view id : {"zeta", "alpha", "Mid"}) {
    ASSERT_EQ(sandbox.run(setup_command, {id}).status, Status::ok);
  }
  ASSERT_EQ(sandbox.run(deliver_command, {"alpha", "a"}, "1").status, Status::ok);
  ASSERT_EQ(sandbox.run(deliver_command, {"zeta", "a"}, "1").status, Status::ok);
  ASSERT_EQ(sandbox.run(deliver_command, {"zeta", "a"}, "2").status, Status::ok);
  // A vesk without the marker is still listed, with a note, although it takes no deliveries.
  std::filesystem::remove(sandbox.state() / "veskery/Mid/ready");

  Outcome listed = sandbox.run(list_command, {});
  EXPECT_EQ(listed.status, Status::ok);
  EXPECT_EQ(listed.out, "Mid\t0 messages (not ready)\nalpha\t1 message\nzeta\t2 messages\n");
  EXPECT_EQ(listed.err, "");
}

// Stopping is idempotent: the caller wants the vesk gone, and an unknown id already meets that.
TEST(CommandsTest, StopSaysStoppedEvenForUnknownIdsAndStopAllClearsEverything) {
  Sandbox sandbox;
  Outcome unknown = sandbox.run(stop_command, {"nosuchid"});
  EXPECT_EQ(unknown.status, Status::ok);
  EXPECT_EQ(unknown.err, "STOPPED:nosuchid\n");
  EXPECT_FALSE(std::filesystem::exists(sandbox.state())) << "stop creates nothing";

  // With no vesks there is no id to name, so --all succeeds in silence.
  Outcome nothing = sandbox.run(stop_command, {"--all"});
  EXPECT_EQ(nothing.status, Status::ok);
  EXPECT_EQ(nothing.err, "");

  ASSERT_EQ(sandbox.run(setup_command, {"b"}).status, Status::ok);
  ASSERT_EQ(sandbox.run(setup_command, {"a"}).status, Status::ok);
  ASSERT_EQ(sandbox.run(deliver_command, {"a", "x"}, "gone").status, Status::ok);
  Outcome all = sandbox.run(stop_command, {"--all"});
  EXPECT_EQ(all.status, Status::ok);
  // The order is that of the names, not of the setup calls, which made b first.
  EXPECT_EQ(all.err, "STOPPED:a\nSTOPPED:b\n");
  EXPECT_EQ(sandbox.run(list_command, {}).err, "No vesks.\n");
  // The trash directory itself stays, since is_empty throws on a missing path, but no removed vesk
  // may be left in it.
  EXPECT_TRUE(std::filesystem::is_empty(sandbox.state() / "trash"));
}

// QEV_HOME is used when set; otherwise the state is .qev under HOME. With neither there is no
// place to look, and the command fails instead of choosing one.
TEST(CommandsTest, StateDirectoryFallsBackToHomeAndIsRequired) {
  Sandbox sandbox;
  sandbox.env.qev_home.reset();
  sandbox.env.home = sandbox.dir().string();
  ASSERT_EQ(sandbox.run(setup_command, {"box"}).status, Status::ok);
  EXPECT_TRUE(std::filesystem::exists(sandbox.dir() / ".qev/veskery/box/ready"));

  sandbox.env.qev_home = "";  // empty counts as unset
  EXPECT_EQ(sandbox.run(list_command, {}).out, "box\t0 messages\n");

  sandbox.env.home.reset();
  Outcome lost = sandbox.run(list_command, {});
  EXPECT_EQ(lost.status, Status::failed);
  EXPECT_NE(lost.err.find("neither QEV_HOME nor HOME is set"), std::string::npos) << lost.err;
}

// Both commands succeed without output when there is nothing to do, first with no session at all
// and then with one that has no records.
TEST(CommandsTest, SessionCommandsDoNothingQuietlyWithoutASession) {
  Sandbox sandbox;
  ASSERT_EQ(sandbox.run(setup_command, {"box"}).status, Status::ok);
  for (Handler handler : {session_resume_command, cleanup_session_command}) {
    Outcome outcome = sandbox.run(handler, {});
    EXPECT_EQ(outcome.status, Status::ok);
    EXPECT_EQ(outcome.out + outcome.err, "");
  }
  sandbox.env.session = "fresh";  // a session that set nothing up
  for (Handler handler : {session_resume_command, cleanup_session_command}) {
    Outcome outcome = sandbox.run(handler, {});
    EXPECT_EQ(outcome.status, Status::ok);
    EXPECT_EQ(outcome.out + outcome.err, "");
  }
  // A vesk set up outside a session belongs to none, so the cleanup above must not have touched
  // it.
  EXPECT_TRUE(std::filesystem::exists(sandbox.state() / "veskery/box/ready"));
}

// Setup ties a vesk to the session in the environment at that moment, so the session is switched
// before each group of setups.
TEST(CommandsTest, SessionResumeRestoresAndCleanupStopsOnlyTheSessionsVesks) {
  Sandbox sandbox;
  sandbox.env.session = "s1";
  ASSERT_EQ(sandbox.run(setup_command, {"mine"}).status, Status::ok);
  ASSERT_EQ(sandbox.run(setup_command, {"dropped"}).status, Status::ok);
  ASSERT_EQ(sandbox.run(stop_command, {"dropped"}).status, Status::ok);
  sandbox.env.session = "s2";
  ASSERT_EQ(sandbox.run(setup_command, {"theirs"}).status, Status::ok);
  sandbox.env.session = "s1";

  // Losing the marker gives the resume something to restore. The dropped vesk lost its session
  // record when it was stopped, so it must not return.
  std::filesystem::remove(sandbox.state() / "veskery/mine/ready");
  Outcome resumed = sandbox.run(session_resume_command, {});
  EXPECT_EQ(resumed.status, Status::ok);
  EXPECT_EQ(resumed.err, "READY:mine\n") << "a stopped vesk stays stopped";
  EXPECT_TRUE(std::filesystem::exists(sandbox.state() / "veskery/mine/ready"));

  Outcome cleaned = sandbox.run(cleanup_session_command, {});
  EXPECT_EQ(cleaned.status, Status::ok);
  EXPECT_EQ(cleaned.err, "STOPPED:mine\n");
  // The vesk of s2 survives the cleanup of s1.
  EXPECT_EQ(sandbox.run(list_command, {}).out, "theirs\t0 messages\n");
  EXPECT_EQ(sandbox.run(session_resume_command, {}).err, "") << "the session is forgotten";
}

// Reading removes a message once it is printed, so whatever could not be printed has to stay in
// the inbox.
TEST(CommandsTest, ReadLeavesWhatItCannotPrint) {
  Sandbox sandbox;
  ASSERT_EQ(sandbox.run(setup_command, {"box"}).status, Status::ok);
  ASSERT_EQ(sandbox.run(deliver_command, {"box", "alice"}, "one").status, Status::ok);
  ASSERT_EQ(sandbox.run(deliver_command, {"box", "alice"}, "two").status, Status::ok);
  std::filesystem::path inbox = sandbox.state() / "veskery/box/inbox";
  // This sorts ahead of the messages: their names are nanosecond counts padded to 20 digits, such
  // as 01..., and a dash sorts before a digit. The read therefore meets the bad file first and
  // must carry on past it.
  std::ofstream(inbox / "0-stray") << "no header here";

  // Standard output that fails: nothing is removed.
  std::istringstream in;
  std::ostringstream out, err;
  // The stream is broken before the call, which is why the handler is called directly here with
  // streams of the test's own.
  out.setstate(std::ios::badbit);
  std::string_view id = "box";
  EXPECT_EQ(read_command(Invocation{{&id, 1}, sandbox.env, in, out, err}), Status::failed);
  // Two messages and the stray file. The empty braces become a default directory_iterator, which
  // is the end.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(inbox), {}), 3);

  // The malformed file is reported and kept; the messages are read.
  Outcome read = sandbox.run(read_command, {"box"});
  EXPECT_EQ(read.status, Status::failed);
  EXPECT_EQ(read.out, "From: alice\nLength: 3\n\none\nFrom: alice\nLength: 3\n\ntwo\n");
  EXPECT_NE(read.err.find("0-stray"), std::string::npos) << read.err;
  EXPECT_TRUE(std::filesystem::exists(inbox / "0-stray"));
}

// A missing vesk is told apart from an empty inbox, which reads as success with no output.
TEST(CommandsTest, ReadOfAMissingVeskIsAFailure) {
  Sandbox sandbox;
  Outcome read = sandbox.run(read_command, {"nosuchid"});
  EXPECT_EQ(read.status, Status::failed);
  EXPECT_EQ(read.err, "NO_PERCH:nosuchid\n");
}

// Every name-taking command, with a bad name in each position, against a
// state that holds a vesk with a message: refused as a usage error, and the
// whole sandbox (state and its surroundings) is left exactly as it was.
TEST(CommandsTest, BadNamesAreUsageErrorsThatTouchNothing) {
  // Covers path steps, separators, an absolute path, an embedded NUL, an overlong name, a
  // non-ASCII letter and names that look like options. The entries are std::string so that the NUL
  // and what follows it are kept.
  const std::string bad_names[] = {
      "..",
      ".",
      "../x",
      "a/b",
      "",
      std::string("x\0y", 3),
      std::string(65, 'x'),
      "ümlaut",
      "/tmp",
      "../../outside",
      "--",
      "-h",
      "--x",
  };
  Sandbox sandbox;
  ASSERT_EQ(sandbox.run(setup_command, {"keep"}).status, Status::ok);
  ASSERT_EQ(sandbox.run(deliver_command, {"keep", "alice"}, "stay").status, Status::ok);
  std::filesystem::create_directories(sandbox.dir() / "outside");
  std::ofstream(sandbox.dir() / "outside/file") << "x";
  // Taken after all the preparation, including the directory outside, so any later difference
  // comes from a refused command.
  auto before = sandbox.snapshot();

  for (const auto& bad : bad_names) {
    // Delivery appears twice so that the id and the sender are each the bad one; with the existing
    // vesk keep, a bad sender is the sole reason to refuse.
    const std::vector<std::pair<Handler, std::vector<std::string_view>>> calls = {
        {setup_command, {bad}},
        {deliver_command, {bad, "alice"}},
        {deliver_command, {"keep", bad}},
        {read_command, {bad}},
        {stop_command, {bad}},
    };
    for (const auto& [handler, args] : calls) {
      Outcome outcome = sandbox.run(handler, args, "payload");
      EXPECT_EQ(outcome.status, Status::usage)
          << quote_text(args[0]) << ' ' << quote_text(args.back());
      EXPECT_NE(outcome.err.find("vesk: invalid"), std::string::npos) << outcome.err;
    }
    if (bad.empty()) continue;  // an empty VESK_SESSION means no session
    sandbox.env.session = bad;
    // The name fresh is valid, so a usage error here can come from the session name alone.
    for (auto [handler, args] :
         {std::pair<Handler, std::vector<std::string_view>>{setup_command, {"fresh"}},
          {session_resume_command, {}},
          {cleanup_session_command, {}}}) {
      EXPECT_EQ(sandbox.run(handler, args).status, Status::usage) << quote_text(bad);
    }
    // Without this the next round would run its name checks under a bad session, and a usage error
    // could come from either.
    sandbox.env.session.reset();
  }
  EXPECT_EQ(sandbox.snapshot(), before);
}

}  // namespace
}  // namespace vesk
