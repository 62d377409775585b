/*
 * Exercises temporary directories on the real file system: how they are named and placed, how they
 * are removed, and what is reported when either fails. Removal happens in the destructor, so tests
 * end a scope or reset an optional to trigger it at a chosen moment, and collect its error through
 * a callback. The scoped helpers change process-wide state, the environment and the descriptor
 * limit, and restore it on leaving, so these tests cannot share a process with threads that depend
 * on either.
 */
#include "golden_runner/platform/temp_dir.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <regex>
#include <string>

#include <gtest/gtest.h>

#include "test_support/scoped_mount-posix.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

// Throws on failure because googletest's fatal assertions work only in functions returning void.
TempDir make_temp_dir() {
  Result<TempDir> dir = TempDir::create();
  if (!dir.ok()) throw std::runtime_error(dir.error().debug());
  return std::move(dir).value();
}

unsigned mode_of(const fs::path& path) {
  // Zeroed, so a path that cannot be examined yields mode 0. lstat reports on a link itself, not
  // on its target.
  struct stat info {};
  ::lstat(path.c_str(), &info);
  return info.st_mode & 07777;
}

void write_file(const fs::path& path, const std::string& text) { std::ofstream(path) << text; }

std::string read_text(const fs::path& path) {
  std::ifstream in(path);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// `text` is `before`, six random name characters, then `after`.
void expect_rendering_with_name(const std::string& text, const std::string& before,
                                const std::string& after) {
  // Comes first because substr throws when its start lies past the end of a shorter text.
  ASSERT_EQ(text.size(), before.size() + 6 + after.size()) << text;
  EXPECT_EQ(text.substr(0, before.size()), before) << text;
  EXPECT_TRUE(std::regex_match(text.substr(before.size(), 6), std::regex("[A-Za-z0-9]{6}")))
      << text;
  EXPECT_EQ(text.substr(before.size() + 6), after) << text;
}

// Sets or unsets TMPDIR for one scope.
class ScopedTmpdir {
 public:
  explicit ScopedTmpdir(const std::optional<std::string>& value) {
    // Copied into a string, since changing the environment may invalidate the pointer from getenv.
    if (const char* old = std::getenv("TMPDIR")) saved_ = old;
    if (value) {
      ::setenv("TMPDIR", value->c_str(), 1);
    } else {
      ::unsetenv("TMPDIR");
    }
  }
  ~ScopedTmpdir() {
    if (saved_) {
      ::setenv("TMPDIR", saved_->c_str(), 1);
    } else {
      ::unsetenv("TMPDIR");
    }
  }

 private:
  // Empty when the variable was not set at all, which the destructor restores by unsetting it; a
  // variable set to an empty string is kept apart from that.
  std::optional<std::string> saved_;
};

TEST(TempDir, CreatesPrivateUniquelyNamedDirectories) {
  const TempDir first = make_temp_dir();
  const TempDir second = make_temp_dir();
  for (const TempDir* dir : {&first, &second}) {
    EXPECT_TRUE(
        std::regex_match(dir->path().filename().string(), std::regex(R"(\.tmp[A-Za-z0-9]{6})")))
        << dir->path();
    EXPECT_EQ(dir->path().parent_path(), system_temp_dir().value());
    EXPECT_TRUE(fs::is_directory(dir->path()));
    EXPECT_EQ(mode_of(dir->path()), 0700u);
  }
  EXPECT_NE(first.path(), second.path());
}

TEST(TempDir, SystemTempDirFollowsTmpdir) {
  const fs::path cwd = fs::current_path();
  struct Case {
    std::optional<std::string> tmpdir;
    fs::path expected;
  } cases[] = {
      {std::nullopt, "/tmp"},
      {"", "/tmp"},
      {"/var/tmp", "/var/tmp"},
      {"relative/base", cwd / "relative/base"},
  };
  for (const auto& c : cases) {
    // Named so that it lasts for the whole iteration; the old value is back before the next case
    // starts.
    const ScopedTmpdir tmpdir(c.tmpdir);
    EXPECT_EQ(system_temp_dir().value(), c.expected) << c.tmpdir.value_or("(unset)");
  }
}

TEST(TempDir, RelativeTmpdirGivesAnAbsoluteDirectory) {
  const TempDir base = make_temp_dir();
  // Declared between the two directories on purpose: destruction runs backwards, so the inner
  // directory goes first, then the variable is restored, then the base is removed.
  const ScopedTmpdir tmpdir(fs::relative(base.path()).string());
  const TempDir dir = make_temp_dir();
  EXPECT_TRUE(dir.path().is_absolute()) << dir.path();
  // Compares the directories themselves, as the absolute form of a relative path may be spelled
  // differently from the base path.
  EXPECT_TRUE(fs::equivalent(dir.path().parent_path(), base.path()));
}

TEST(TempDir, RemovesNestedContentButNothingALinkPointsTo) {
  const TempDir outside = make_temp_dir();
  write_file(outside.path() / "kept.txt", "keep me");
  // Mode 0500 serves as a tripwire: a removal that followed the link to this directory and made it
  // writable would change the mode checked at the end.
  fs::create_directory(outside.path() / "locked");
  write_file(outside.path() / "locked" / "kept.txt", "keep me too");
  ::chmod((outside.path() / "locked").c_str(), 0500);

  fs::path removed;
  {
    const TempDir dir = make_temp_dir();
    removed = dir.path();
    fs::create_directories(dir.path() / "a" / "b" / "c");
    write_file(dir.path() / "a" / "b" / "c" / "deep.txt", "x");
    write_file(dir.path() / "top.txt", "x");
    fs::create_directory_symlink(outside.path(), dir.path() / "a" / "link-to-dir");
    fs::create_symlink(outside.path() / "kept.txt", dir.path() / "link-to-file");
    fs::create_directory_symlink(outside.path() / "locked", dir.path() / "link-to-locked");
    // Directories the tool may have locked itself out of.
    for (const auto& [name, mode] : {std::pair{"unreadable", 0000}, std::pair{"read-only", 0500}}) {
      fs::create_directory(dir.path() / name);
      write_file(dir.path() / name / "inner.txt", "x");
      ::chmod((dir.path() / name).c_str(), static_cast<mode_t>(mode));
    }
    ::chmod(dir.path().c_str(), 0500);
  }
  // symlink_status does not follow links, so even a dangling link left at this path would count as
  // existing.
  EXPECT_FALSE(fs::exists(fs::symlink_status(removed)));
  EXPECT_TRUE(fs::exists(outside.path() / "kept.txt"));
  EXPECT_TRUE(fs::exists(outside.path() / "locked" / "kept.txt"));
  EXPECT_EQ(mode_of(outside.path() / "locked"), 0500u);
  ::chmod((outside.path() / "locked").c_str(), 0700);
}

// Lowers this process's descriptor limit for a scope.
class DescriptorLimit {
 public:
  explicit DescriptorLimit(rlim_t soft) {
    ::getrlimit(RLIMIT_NOFILE, &saved_);
    rlimit lowered = saved_;
    // Only the soft limit goes down. The hard limit stays, so the destructor can raise the soft
    // one again without privilege.
    lowered.rlim_cur = soft;
    ::setrlimit(RLIMIT_NOFILE, &lowered);
  }
  DescriptorLimit(const DescriptorLimit&) = delete;
  DescriptorLimit& operator=(const DescriptorLimit&) = delete;
  ~DescriptorLimit() { ::setrlimit(RLIMIT_NOFILE, &saved_); }

 private:
  rlimit saved_{};
};

// A chain of `depth` directories "d" below `top`, each holding a file,
// made one level at a time (the whole path is far beyond PATH_MAX).
bool make_deep_tree(const fs::path& top, int depth) {
  int fd = ::open(top.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // Only the current directory is held open, and each step names a single component relative to
  // it. A failed step leaves fd at -1, which ends the loop and makes the result false.
  for (int level = 0; level < depth && fd >= 0; ++level) {
    const int file = ::openat(fd, "f", O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    if (file >= 0) ::close(file);
    // Some levels unreadable, as a careless tool might leave them.
    const mode_t mode = level % 500 == 7 ? 0300 : 0700;
    const int child =
        ::mkdirat(fd, "d", mode) == 0 ? ::openat(fd, "d", O_RDONLY | O_DIRECTORY | O_CLOEXEC) : -1;
    ::close(fd);
    fd = child;
  }
  if (fd < 0) return false;
  ::close(fd);
  return true;
}

TEST(TempDir, RemovesATreeOfAnyDepthWithFewDescriptors) {
  std::optional<TempDir> dir(make_temp_dir());
  const fs::path path = dir->path();
  std::optional<Error> reported;
  ASSERT_TRUE(make_deep_tree(path, 2000));
  dir->on_incomplete_removal([&](const Error& error) { reported = error; });
  {
    // Far fewer than the 2000 levels, so a removal holding one descriptor per level would run out.
    const DescriptorLimit limit(256);
    dir.reset();
  }
  EXPECT_FALSE(fs::exists(path));
  EXPECT_FALSE(reported) << reported->debug();
}

// With no descriptor to spare, nothing can be opened: the removal leaves
// the tree and reports the first error, naming the path.
TEST(TempDir, ReportsWhatItCouldNotRemoveAndLeavesIt) {
  std::optional<TempDir> dir(make_temp_dir());
  const fs::path path = dir->path();
  std::optional<Error> reported;
  fs::create_directory(path / "sub");
  dir->on_incomplete_removal([&](const Error& error) { reported = error; });
  {
    // open returns the lowest free number, and the limit is one above the highest number allowed.
    // If 0 to 3 are in use, this gives 4, and a limit of 4 then leaves nothing to open.
    const int next_fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    ::close(next_fd);
    const DescriptorLimit limit(static_cast<rlim_t>(next_fd));
    // Running out of descriptors counts as a passing error, so remove_tree tries five times,
    // pausing 261 ms in total, before it gives up.
    dir.reset();
  }
  ASSERT_TRUE(reported);
  EXPECT_EQ(reported->text(),
            "Too many open files (os error 24) at path \"" + path.string() + "\"");
  EXPECT_TRUE(fs::exists(path / "sub"));
  // The TempDir is already gone, so the test has to clear away what it left.
  fs::remove_all(path);
}

TEST(TempDir, RemovalNeverDescendsIntoAMountPoint) {
  // A bind mount of a directory of the same file system (one device
  // number, another mount) and a file system of its own (another device).
  const TempDir outside = make_temp_dir();
  write_file(outside.path() / "precious", "kept");
  const struct {
    const char* label;
    const char* type;
    unsigned long flags;
  } mounts[] = {{"a bind mount", nullptr, MS_BIND}, {"a tmpfs", "tmpfs", 0}};
  for (const auto& m : mounts) {
    SCOPED_TRACE(m.label);
    std::optional<TempDir> home(make_temp_dir());
    const fs::path home_path = home->path();
    const fs::path mount_point = home_path / "deep" / "mnt";
    fs::create_directories(mount_point);
    write_file(home_path / "deep" / "own", "removed");
    test_support::ScopedMount mount(outside.path(), mount_point, m.type, m.flags);
    if (mount.error() != 0) {
      fs::remove_all(home_path);
      GTEST_SKIP() << "mounting a file system here needs root's right to mount: "
                   << std::strerror(mount.error());
    }
    // In the bind mount this file really lands in the outside directory.
    write_file(mount_point / "made_in_the_mount", "");
    std::optional<Error> reported;
    home->on_incomplete_removal([&](const Error& error) { reported = error; });
    home.reset();
    ASSERT_TRUE(reported);
    EXPECT_EQ(reported->kind(), ErrorKind::ResourceBusy);
    EXPECT_EQ(reported->text(),
              "a mount point, left as it is with everything in it (the removal stays on the "
              "home's own file system) at path \"" +
                  mount_point.string() + "\"");
    EXPECT_TRUE(fs::exists(mount_point / "made_in_the_mount"));
    EXPECT_FALSE(fs::exists(home_path / "deep" / "own"));
    EXPECT_EQ(read_text(outside.path() / "precious"), "kept");
    // Must come before remove_all, which would otherwise walk into the mount and delete the files
    // outside.
    mount.detach();
    fs::remove_all(home_path);
  }
}

TEST(TempDir, MovingHandsOverTheDutyToRemove) {
  TempDir first = make_temp_dir();
  const fs::path first_path = first.path();
  TempDir moved(std::move(first));
  EXPECT_EQ(moved.path(), first_path);
  { const TempDir moved_from = std::move(first); }  // owns nothing: removes nothing
  EXPECT_TRUE(fs::exists(first_path));

  TempDir second = make_temp_dir();
  const fs::path second_path = second.path();
  // The target already owns a directory, and assignment has to remove that one before taking over
  // the second; otherwise nobody would be left to remove it.
  moved = std::move(second);
  EXPECT_FALSE(fs::exists(first_path));
  EXPECT_EQ(moved.path(), second_path);
  EXPECT_TRUE(fs::exists(second_path));
}

TEST(TempDir, CreationFailureNamesTheAttemptedPath) {
  const TempDir scratch = make_temp_dir();
  write_file(scratch.path() / "file", "");
  fs::create_directory(scratch.path() / "unwritable");
  ::chmod((scratch.path() / "unwritable").c_str(), 0500);
  // Root ignores the directory's mode, so the permission case would not fail and is skipped below.
  const bool privileged = ::geteuid() == 0;  // may write anywhere

  struct Case {
    fs::path base;
    ErrorKind kind;
    // The Linux errno value, which appears in both renderings.
    int code;
    std::string message;
  } cases[] = {
      {scratch.path() / "missing", ErrorKind::NotFound, 2, "No such file or directory"},
      {scratch.path() / R"(mis"sing\dir)", ErrorKind::NotFound, 2, "No such file or directory"},
      {scratch.path() / "file", ErrorKind::NotADirectory, 20, "Not a directory"},
      {scratch.path() / "unwritable", ErrorKind::PermissionDenied, 13, "Permission denied"},
  };
  for (const auto& c : cases) {
    if (c.kind == ErrorKind::PermissionDenied && privileged) continue;
    const Result<TempDir> result = TempDir::create_in(c.base);
    ASSERT_FALSE(result.ok()) << c.base;
    const Error& error = result.error();
    EXPECT_EQ(error.kind(), c.kind);

    // Builds the expected escaping by hand, independent of the code under test: mis"sing\dir
    // becomes mis\"sing\\dir. Quotes and backslashes are the only characters in these names that
    // need it.
    std::string escaped_base;
    for (const char ch : c.base.string()) {
      if (ch == '"' || ch == '\\') escaped_base += '\\';
      escaped_base += ch;
    }
    const std::string os_text = c.message + " (os error " + std::to_string(c.code) + ")";
    const std::string os_debug = "Os { code: " + std::to_string(c.code) +
                                 ", kind: " + std::string(kind_name(c.kind)) + ", message: \"" +
                                 c.message + "\" }";
    // The random part of the name cannot be predicted, so the text is split around its six
    // characters and only their form is checked.
    expect_rendering_with_name(error.text(), os_text + " at path \"" + escaped_base + "/.tmp",
                               "\"");
    expect_rendering_with_name(error.debug(),
                               "Custom { kind: " + std::string(kind_name(c.kind)) +
                                   ", error: PathError { path: \"" + escaped_base + "/.tmp",
                               "\", err: " + os_debug + " } }");
  }
  ::chmod((scratch.path() / "unwritable").c_str(), 0700);
}

}  // namespace
}  // namespace platform
