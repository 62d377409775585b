// What the result files, the log file and the marker do with a path that
// names something other than a regular file: a device or a FIFO is written
// through or left alone, a symbolic link is followed and kept, and what may
// not be touched is refused at start. Nothing is ever replaced, emptied or
// removed that is not the runner's own regular file.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "protocol_sandbox.h"

namespace protocol {
namespace {

// The large table test puts one kind of target at a path, hands that path to the suite through one
// setting, and afterwards checks the exit code, the kind of the path, the bytes that arrived and
// the directory's entries. A kind from this enum is used twice per row: one switch builds the
// target before the run and a second examines it after, so a new kind needs a branch in both. The
// two smaller tests cover a marker that is already a regular file, and two settings that name the
// same file.
enum class Made { device, fifo, link_to_file, dangling_link, directory };

// One row of the table. The default check accepts anything, so a row without its own is judged by
// its exit code and the state of its path.
struct TargetCase {
  const char* label;
  const char* setting;  // an environment setting, or "--logfile"
  Made made;
  // The expected exit code: 0 where the suite accepts the target, 101 where it refuses it. It also
  // decides what the link branch expects of the linked file.
  int status;
  // What reached the target: the FIFO's bytes or the link's file.
  std::function<void(const std::string& received)> check = [](const std::string&) {};
};

// The set drops duplicates, so a size of 9 means nine different names; the attribute checks the
// total that the document itself states.
bool nine_results(const std::string& document) {
  return junit_tests(document).size() == 9 && e2e::contains(document, "tests=\"9\"");
}

class ResultTargetTest : public ProtocolTest {
 protected:
  // A null device of our own (mknod needs root); without root, a link to
  // /dev/null, which only root could replace.
  fs::path make_device(const fs::path& at) {
    // Major 1, minor 3 is the null device on Linux. The returned path tells the caller which way
    // it went: it equals `at` only when a node of our own was made.
    if (mknod(at.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0) return at;
    fs::create_symlink("/dev/null", at);
    return "/dev/null";
  }
};

TEST_F(ResultTargetTest, EveryFileSettingLeavesWhatIsNotARegularFileAsItWas) {
  const auto xml_received = [](const std::string& received) {
    EXPECT_TRUE(nine_results(received)) << received;
  };
  const auto log_received = [](const std::string& received) {
    EXPECT_TRUE(e2e::contains(received, "ok golden_deliver\n")) << received;
  };
  // For targets that must get no bytes: a FIFO nobody wrote to reads as empty, and so does a file
  // created through a dangling link but never filled.
  const auto nothing_received = [](const std::string& received) { EXPECT_EQ(received, ""); };
  const TargetCase cases[] = {
      {"xml to a device", "XML_OUTPUT_FILE", Made::device, 0},
      {"xml to a FIFO", "XML_OUTPUT_FILE", Made::fifo, 0, xml_received},
      {"xml through a link", "XML_OUTPUT_FILE", Made::link_to_file, 0, xml_received},
      {"xml through a dangling link", "XML_OUTPUT_FILE", Made::dangling_link, 0, xml_received},
      {"xml to a directory", "XML_OUTPUT_FILE", Made::directory, 101},
      {"shard status on a device", "TEST_SHARD_STATUS_FILE", Made::device, 0},
      {"shard status on a FIFO", "TEST_SHARD_STATUS_FILE", Made::fifo, 0, nothing_received},
      {"shard status through a link", "TEST_SHARD_STATUS_FILE", Made::link_to_file, 0},
      {"shard status through a dangling link", "TEST_SHARD_STATUS_FILE", Made::dangling_link, 0,
       nothing_received},
      {"shard status on a directory", "TEST_SHARD_STATUS_FILE", Made::directory, 101},
      {"marker on a device", "TEST_PREMATURE_EXIT_FILE", Made::device, 101},
      {"marker on a FIFO", "TEST_PREMATURE_EXIT_FILE", Made::fifo, 101, nothing_received},
      {"marker on a link", "TEST_PREMATURE_EXIT_FILE", Made::link_to_file, 101},
      {"marker on a directory", "TEST_PREMATURE_EXIT_FILE", Made::directory, 101},
      {"log to a device", "--logfile", Made::device, 0},
      {"log to a FIFO", "--logfile", Made::fifo, 0, log_received},
      {"log through a link", "--logfile", Made::link_to_file, 0, log_received},
      {"log to a directory", "--logfile", Made::directory, 101},
  };
  int round = 0;
  for (const TargetCase& c : cases) {
    SCOPED_TRACE(c.label);
    // Each row gets a numbered directory of its own, so the count of entries at the end of the
    // loop sees only what this row made.
    const fs::path dir = path("targets") / std::to_string(round++);
    fs::create_directories(dir);
    const fs::path named = dir / "named";
    const fs::path linked = dir / "linked";
    const std::string kept_content = "kept\n";
    fs::path device;
    int fifo_reader = -1;
    switch (c.made) {
      case Made::device:
        device = make_device(named);
        break;
      case Made::fifo:
        ASSERT_EQ(mkfifo(named.c_str(), 0600), 0);
        // Open before the run, so that the suite's writer need not wait;
        // a small document fits the pipe.
        fifo_reader = open(named.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        // O_NONBLOCK lets a FIFO be opened for reading while it has no writer; without it the open
        // would block before the suite is even started.
        ASSERT_GE(fifo_reader, 0);
        break;
      case Made::link_to_file:
        e2e::write_file(linked, kept_content);
        // The relative target is resolved from the link's own directory, so it means `linked`
        // beside it. The same text is compared after the run to show that the link was not remade.
        fs::create_symlink("linked", named);
        break;
      case Made::dangling_link:
        fs::create_symlink("linked", named);
        break;
      case Made::directory:
        fs::create_directory(named);
        break;
    }

    std::vector<std::string> args;
    Env env = {{"TEST_TMPDIR", test_tmp().string()}};
    // The setting is a C string, so it is wrapped to compare characters, not pointers. The log
    // file is named by an argument, the other targets by the environment.
    if (std::string(c.setting) == "--logfile") {
      args = {"--logfile", named.string()};
    } else {
      env.emplace_back(c.setting, named.string());
    }
    const SuiteRun run = run_suite(args, env);
    EXPECT_EQ(run.exit_code, c.status) << run.out << run.err;
    // A refusal must name the path it was given, so that the user can tell which setting to
    // change.
    if (c.status == 101) {
      EXPECT_TRUE(e2e::contains(run.err, named.string())) << run.err;
    }

    // The path is what it was.
    const fs::file_status after = fs::symlink_status(named);
    switch (c.made) {
      case Made::device:
        // fs::status follows links, so this holds for our own node and for the link to /dev/null
        // alike. Only our own node can also be required not to be a link.
        EXPECT_TRUE(fs::is_character_file(fs::status(named)));
        if (device == named) {
          EXPECT_FALSE(fs::is_symlink(after));
        }
        break;
      case Made::fifo: {
        EXPECT_TRUE(fs::is_fifo(after));
        std::string received;
        char buffer[4096];
        // The suite has exited, so the pipe holds all it wrote. The loop takes up to 4096 bytes at
        // a time and ends when read returns 0, as no writer is left.
        for (ssize_t got; (got = read(fifo_reader, buffer, sizeof buffer)) > 0;) {
          received.append(buffer, static_cast<std::size_t>(got));
        }
        close(fifo_reader);
        c.check(received);
        break;
      }
      case Made::link_to_file:
      case Made::dangling_link:
        EXPECT_TRUE(fs::is_symlink(after));
        ASSERT_EQ(fs::read_symlink(named), "linked");
        // A refused link must leave its file's content alone. An accepted one must lead to a
        // regular file, which for a dangling link the suite had to create.
        if (c.status == 101) {
          EXPECT_EQ(e2e::read_file(linked), kept_content);
        } else {
          EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(linked)));
          c.check(e2e::read_file(linked));
        }
        break;
      case Made::directory:
        EXPECT_TRUE(fs::is_directory(after));
        break;
    }
    // Nothing was left beside it.
    const auto entries = std::distance(fs::directory_iterator(dir), fs::directory_iterator());
    // Link rows end with two entries, `named` and `linked`, the others with `named` alone. A
    // temporary copy left behind would add one more.
    const bool has_link_target = fs::exists(fs::symlink_status(linked));
    EXPECT_EQ(entries, has_link_target ? 2 : 1);
  }
}

TEST_F(ResultTargetTest, AnExistingRegularMarkerIsTheRunnersToRemove) {
  const fs::path marker = path("premature_exit");
  e2e::write_file(marker, "left by an earlier run\n");
  const SuiteRun run = run_suite({"golden_deliver"}, {{"TEST_PREMATURE_EXIT_FILE", marker.string()},
                                                      {"TEST_TMPDIR", test_tmp().string()}});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  // symlink_status does not follow links, so even a dangling link left at this path would count as
  // existing.
  EXPECT_FALSE(fs::exists(fs::symlink_status(marker)));
}

TEST_F(ResultTargetTest, TwoSettingsNamingOneFileStopTheSuiteAtStart) {
  const fs::path dir = path("named_twice");
  // `sub` must exist for the `sub/..` spellings in the table to resolve to this directory.
  fs::create_directories(dir / "sub");
  const std::string kept = "kept\n";
  e2e::write_file(dir / "results.xml", kept);
  fs::create_symlink("results.xml", dir / "link.xml");
  fs::create_hard_link(dir / "results.xml", dir / "hard.xml");
  const std::string xml = (dir / "results.xml").string();
  // The rows name one file in different ways. The hard link has a path of its own that resolves to
  // no other, so comparing paths cannot find it; new.xml does not exist yet, so there is no file
  // identity to compare. Within a row the order matters, because the expected message names the
  // first setting before the second.
  const struct {
    const char* label;
    const char* first;
    std::string first_path;
    const char* second;
    std::string second_path;
  } cases[] = {
      {"the result file and the marker", "XML_OUTPUT_FILE", xml, "TEST_PREMATURE_EXIT_FILE", xml},
      {"the result file and the log", "XML_OUTPUT_FILE", xml, "--logfile",
       (dir / "sub" / ".." / "results.xml").string()},
      {"through a link", "XML_OUTPUT_FILE", (dir / "link.xml").string(), "TEST_SHARD_STATUS_FILE",
       xml},
      {"a hard link", "TEST_SHARD_STATUS_FILE", (dir / "hard.xml").string(), "--logfile", xml},
      {"a file still to be made", "XML_OUTPUT_FILE", (dir / "new.xml").string(),
       "TEST_PREMATURE_EXIT_FILE", (dir / "sub" / ".." / "new.xml").string()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    std::vector<std::string> args;
    Env env = {{"TEST_TMPDIR", test_tmp().string()}};
    // Only the first pair spells out its type; the braced second one is converted to it.
    for (const auto& [setting, named] :
         {std::pair(c.first, c.first_path), {c.second, c.second_path}}) {
      if (std::string(setting) == "--logfile") {
        args = {"--logfile", named};
      } else {
        env.emplace_back(setting, named);
      }
    }
    const SuiteRun run = run_suite(args, env);
    EXPECT_EQ(run.exit_code, 101);
    EXPECT_EQ(run.out, "");
    // The message quotes both paths as they were given, `sub/..` included, not as they resolve.
    EXPECT_EQ(run.err, std::string("error: ") + c.first + " `" + c.first_path + "` and " +
                           c.second + " `" + c.second_path +
                           "` name the same file; each needs a file of its own\n");
    // The refusal has to come before any output is opened: the existing file keeps its content and
    // new.xml is not created.
    EXPECT_EQ(e2e::read_file(dir / "results.xml"), kept);
    EXPECT_FALSE(fs::exists(dir / "new.xml"));
  }
  // Devices are written through: naming one twice is no conflict.
  const SuiteRun both_null =
      run_suite({"golden_stop_all", "--logfile", "/dev/null"}, {{"XML_OUTPUT_FILE", "/dev/null"}});
  EXPECT_EQ(both_null.exit_code, 0) << both_null.err;
}

}  // namespace
}  // namespace protocol
