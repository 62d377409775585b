/*
 * Fills a temporary directory with files, FIFOs and symbolic links, then checks where
 * resolve_write_target says a write to each path would land and what kind of target it is. It also
 * checks that replace_file_atomically renews the file behind a link but refuses a FIFO or a
 * device.
 */
#include "golden_runner/platform/write_target.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

#include "golden_runner/platform/file.h"
#include "golden_runner/platform/temp_dir.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

// GoogleTest builds a new fixture for each test, so both tests can use names such as "file"
// without meeting each other's entries.
class WriteTargetTest : public ::testing::Test {
 protected:
  fs::path path(const char* name) const { return dir_.path() / name; }
  TempDir dir_ = std::move(TempDir::create()).value();
};

TEST_F(WriteTargetTest, NamesWhatThePathLeadsTo) {
  std::ofstream(path("file")) << "x";
  fs::create_directory(path("dir"));
  ASSERT_EQ(mkfifo(path("fifo").c_str(), 0600), 0);
  fs::create_symlink("file", path("to_file"));
  fs::create_symlink("to_file", path("to_link"));
  // Neither "sub" nor "missing" exists. The link's text is joined to its directory as it stands,
  // so the expected path keeps the "..".
  fs::create_symlink("sub/../missing", path("dangling"));
  fs::create_symlink(path("dir"), path("to_dir"));
  // These two links point at each other, so following either one never reaches a file.
  fs::create_symlink("loop_b", path("loop_a"));
  fs::create_symlink("loop_a", path("loop_b"));

  // A regular target is reported in canonical form, and the temporary directory may itself lie
  // behind a link. Targets of the other kinds are expected without that step.
  const fs::path real_dir = fs::canonical(dir_.path());
  const struct {
    const char* name;
    TargetKind kind;
    fs::path resolved;
  } cases[] = {
      {"file", TargetKind::regular, real_dir / "file"},
      {"missing", TargetKind::missing, path("missing")},
      {"dir", TargetKind::forbidden, path("dir")},
      {"fifo", TargetKind::stream, path("fifo")},
      {"to_file", TargetKind::regular, real_dir / "file"},
      {"to_link", TargetKind::regular, real_dir / "file"},
      {"dangling", TargetKind::missing, path("sub/../missing")},
      {"to_dir", TargetKind::forbidden, path("to_dir")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto target = resolve_write_target(path(c.name));
    ASSERT_TRUE(target.ok()) << target.error().debug();
    EXPECT_EQ(target.value().kind, c.kind);
    EXPECT_EQ(target.value().path, c.resolved);
  }
  EXPECT_EQ(resolve_write_target("/dev/null").value().kind, TargetKind::stream);
  // A regular file reached through a descriptor's link (/dev/stdout into a
  // file) is another stream's: written through, never replaced.
  const int descriptor = open(path("file").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(descriptor, 0);
  // The file's type is regular; the /dev/fd/ prefix of the path is what makes it a stream. The
  // descriptor stays open until after this check, since the entry exists only as long as it does.
  EXPECT_EQ(resolve_write_target("/dev/fd/" + std::to_string(descriptor)).value().kind,
            TargetKind::stream);
  close(descriptor);

  const auto loop = resolve_write_target(path("loop_a"));
  ASSERT_FALSE(loop.ok());
  EXPECT_EQ(loop.error().kind(), ErrorKind::FilesystemLoop);

  // Not followed, a link is itself what may not be touched.
  const auto link = resolve_write_target(path("to_file"), Links::refuse);
  ASSERT_TRUE(link.ok());
  // With Links::refuse the type is that of the link itself, which also gives the message below its
  // "symbolic link".
  EXPECT_EQ(link.value().kind, TargetKind::forbidden);
  EXPECT_EQ(not_a_regular_file(link.value()).text(),
            path("to_file").string() + " is a symbolic link, not a regular file");
}

TEST_F(WriteTargetTest, AReplacedFileKeepsItsLinkAndADeviceOrFifoIsNeverReplaced) {
  std::ofstream(path("file")) << "old";
  fs::create_symlink("file", path("link"));
  // Had the link itself been replaced, it would now be a regular file and "file" would still hold
  // "old".
  ASSERT_TRUE(replace_file_atomically(path("link"), "new").ok());
  EXPECT_TRUE(fs::is_symlink(path("link")));
  std::ifstream in(path("file"));
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "new");

  ASSERT_EQ(mkfifo(path("fifo").c_str(), 0600), 0);
  // A device reached through a link must be refused as well. This is the fourth entry, after
  // "file", "link" and "fifo", which the count at the end relies on.
  fs::create_symlink("/dev/null", path("null"));
  for (const char* name : {"fifo", "null"}) {
    SCOPED_TRACE(name);
    const auto replaced = replace_file_atomically(path(name), "x");
    ASSERT_FALSE(replaced.ok());
    EXPECT_EQ(replaced.error().kind(), ErrorKind::InvalidInput);
  }
  EXPECT_TRUE(fs::is_fifo(path("fifo")));
  EXPECT_TRUE(fs::is_character_file("/dev/null"));
  // Nothing was left beside them.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_.path()), fs::directory_iterator()), 4);
}

}  // namespace
}  // namespace platform
