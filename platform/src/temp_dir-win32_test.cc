#include <windows.h>
#include <winioctl.h>

#include <cstring>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "golden_runner/platform/temp_dir.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

TempDir make() {
  Result<TempDir> created = TempDir::create();
  EXPECT_TRUE(created.ok()) << (created.ok() ? "" : created.error().debug());
  return std::move(created).value();
}

void write(const fs::path& path, const std::string& text) { std::ofstream(path) << text; }

// A junction (mount point) at `link` that points to `target`, made the way
// mklink /J makes one.
bool make_junction(const fs::path& link, const fs::path& target) {
  if (!CreateDirectoryW(link.c_str(), nullptr)) return false;
  const HANDLE handle =
      CreateFileW(link.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                  FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return false;
  const std::wstring substitute = L"\\??\\" + fs::absolute(target).native();
  const std::wstring print = fs::absolute(target).native();
  const std::size_t path_bytes = (substitute.size() + print.size() + 2) * sizeof(wchar_t);
  std::string buffer(8 + 8 + path_bytes, '\0');
  auto put16 = [&](std::size_t at, std::size_t value) {
    const auto v = static_cast<unsigned short>(value);
    std::memcpy(buffer.data() + at, &v, 2);
  };
  const DWORD tag = IO_REPARSE_TAG_MOUNT_POINT;
  std::memcpy(buffer.data(), &tag, 4);
  put16(4, 8 + path_bytes);                              // data length
  put16(8, 0);                                           // substitute offset
  put16(10, substitute.size() * sizeof(wchar_t));        // substitute length
  put16(12, (substitute.size() + 1) * sizeof(wchar_t));  // print offset
  put16(14, print.size() * sizeof(wchar_t));             // print length
  std::memcpy(buffer.data() + 16, substitute.c_str(), (substitute.size() + 1) * sizeof(wchar_t));
  std::memcpy(buffer.data() + 16 + (substitute.size() + 1) * sizeof(wchar_t), print.c_str(),
              (print.size() + 1) * sizeof(wchar_t));
  DWORD returned = 0;
  const BOOL made =
      DeviceIoControl(handle, FSCTL_SET_REPARSE_POINT, buffer.data(),
                      static_cast<DWORD>(buffer.size()), nullptr, 0, &returned, nullptr);
  CloseHandle(handle);
  return made != 0;
}

TEST(TempDirOnWindows, IsNamedDotTmpAndSixLettersOrDigitsInTheSystemsDirectory) {
  const TempDir first = make();
  const TempDir second = make();
  for (const TempDir* dir : {&first, &second}) {
    const std::wstring name = dir->path().filename().native();
    ASSERT_EQ(name.size(), 10u);
    EXPECT_EQ(name.substr(0, 4), L".tmp");
    for (const wchar_t c : name.substr(4)) EXPECT_TRUE(std::iswalnum(c) && c < 128);
    EXPECT_EQ(dir->path(), system_temp_dir().value() / dir->path().filename());
    EXPECT_TRUE(fs::is_directory(dir->path()));
  }
  EXPECT_NE(first.path(), second.path());
}

// A directory symbolic link at `link` that points to `target`; without the
// privilege it needs, where the system lets anyone make one.
bool make_directory_symlink(const fs::path& link, const fs::path& target) {
  constexpr DWORD kAllowUnprivileged = 0x2;  // SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE
  const bool made = CreateSymbolicLinkW(link.c_str(), target.c_str(),
                                        SYMBOLIC_LINK_FLAG_DIRECTORY | kAllowUnprivileged) ||
                    CreateSymbolicLinkW(link.c_str(), target.c_str(), SYMBOLIC_LINK_FLAG_DIRECTORY);
  // Wine 8's CreateSymbolicLinkW reports success and makes nothing.
  return made && GetFileAttributesW(link.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// A home with ordinary contents and a link made by `make_link` to a
// directory outside it goes when its handle ends, and the outside stays.
// False when the link cannot be made.
template <class MakeLink>
bool removal_spares_what_a_link_points_to(MakeLink make_link) {
  TempDir outside = make();
  write(outside.path() / "keep.txt", "kept");
  fs::path removed;
  {
    TempDir home = make();
    removed = home.path();
    fs::create_directories(home.path() / "a" / "b");
    write(home.path() / "a" / "b" / "file.txt", "x");
    write(home.path() / "read-only.txt", "x");
    SetFileAttributesW((home.path() / "read-only.txt").c_str(), FILE_ATTRIBUTE_READONLY);
    if (!make_link(home.path() / "link", outside.path())) return false;
    EXPECT_TRUE(fs::exists(home.path() / "link" / "keep.txt"));
  }
  EXPECT_FALSE(fs::exists(removed));
  EXPECT_TRUE(fs::exists(outside.path() / "keep.txt"));
  return true;
}

TEST(TempDirOnWindows, RemovalTakesAJunctionButNotWhatItPointsTo) {
  // Wine 8 makes no junctions (FSCTL_SET_REPARSE_POINT answers
  // ERROR_NOT_SUPPORTED), nor directory symbolic links: both cases run on
  // Windows itself.
  if (!removal_spares_what_a_link_points_to(make_junction)) {
    GTEST_SKIP() << "this system makes no junctions";
  }
}

TEST(TempDirOnWindows, RemovalTakesADirectorySymbolicLinkButNotWhatItPointsTo) {
  if (!removal_spares_what_a_link_points_to(make_directory_symlink)) {
    GTEST_SKIP() << "this system makes no directory symbolic links for this user (Wine 8 "
                    "makes none)";
  }
}

}  // namespace
}  // namespace platform
