#include "message_store.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <fstream>
#include <istream>
#include <iterator>
#include <ostream>

#include <fmt/format.h>

#include "directory.h"
#include "durable_file.h"
#include "name.h"
#include "unique_name.h"

namespace vesk {
namespace {

constexpr std::string_view sender_prefix = "From: ";
constexpr std::string_view incoming_prefix = ".incoming-";
constexpr std::size_t copy_chunk = 64 * 1024;
// A live delivery writes as its input comes; one whose file has not changed
// for this long was killed.
constexpr auto abandoned_after = std::chrono::minutes(1);

// Removes a half-written temporary file unless it was handed on.
class TemporaryFile {
 public:
  explicit TemporaryFile(std::filesystem::path path) : path_(std::move(path)) {}
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;
  ~TemporaryFile() {
    if (armed_) {
      std::error_code ignored;
      std::filesystem::remove(path_, ignored);
    }
  }
  const std::filesystem::path& path() const { return path_; }
  void release() { armed_ = false; }

 private:
  std::filesystem::path path_;
  bool armed_ = true;
};

std::error_code copy_stream(std::istream& from, DurableFile& to) {
  std::array<char, copy_chunk> buffer;
  while (from) {
    from.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
    auto count = static_cast<std::size_t>(from.gcount());
    if (count == 0) continue;
    if (auto error = to.write_all({buffer.data(), count})) return error;
  }
  if (from.bad()) return std::make_error_code(std::errc::io_error);
  return {};
}

// Nanoseconds of the wall clock first, zero-padded so that names sort by
// time; the suffix of the temporary file keeps names unique.
std::string final_name(std::string_view suffix) {
  auto now = std::chrono::system_clock::now().time_since_epoch();
  auto nanoseconds = std::chrono::duration_cast<std::chrono::nanoseconds>(now).count();
  return fmt::format("{:020}-{}", nanoseconds, suffix);
}

}  // namespace

std::error_code store_message(const StateDir& state, std::string_view id, std::string_view sender,
                              std::istream& body) {
  std::filesystem::path vesk_dir = state.vesk(id);
  if (!is_valid_name(sender)) return std::make_error_code(std::errc::invalid_argument);

  // O_EXCL settles the rare clash of two random tokens.
  std::error_code error;
  std::string suffix;
  std::filesystem::path temporary_path;
  std::optional<DurableFile> file;
  do {
    suffix = unique_suffix();
    temporary_path = vesk_dir / (std::string(incoming_prefix) + suffix);
    file.emplace(DurableFile::create_new(temporary_path, error));
  } while (error == std::errc::file_exists);
  if (error) return error;
  TemporaryFile temporary(temporary_path);

  std::string header = fmt::format("{}{}\n", sender_prefix, sender);
  if ((error = file->write_all(header))) return error;
  if ((error = copy_stream(body, *file))) return error;
  if ((error = file->sync())) return error;
  if ((error = file->close())) return error;

  std::filesystem::path inbox = state.inbox(id);
  if ((error = durable_rename(temporary.path(), inbox / final_name(suffix)))) return error;
  temporary.release();
  // The message is in the inbox now; a failed sync of the directory only
  // makes it less certain to survive a crash, and reporting the delivery
  // as failed would invite a duplicate.
  (void)sync_directory(inbox);
  return {};
}

std::vector<std::filesystem::path> inbox_files(const StateDir& state, std::string_view id,
                                               std::error_code& error) {
  std::vector<std::filesystem::path> files;
  const std::vector<DirectoryEntry> entries = directory_entries(state.inbox(id), error);
  if (error == std::errc::no_such_file_or_directory) error.clear();
  if (error) return files;
  for (const DirectoryEntry& entry : entries) {
    if (entry.is_regular_file) files.push_back(entry.path);
  }
  std::sort(files.begin(), files.end());
  return files;
}

namespace {

// The header line: "From: SENDER" and its line feed, no longer than the
// longest valid header (a file of one huge line is never read whole).
std::optional<std::string> read_sender(std::istream& stream) {
  std::string line;
  for (std::size_t i = 0; i <= sender_prefix.size() + max_name_length; ++i) {
    const int c = stream.get();
    if (c == std::char_traits<char>::eof()) return std::nullopt;
    if (c == '\n') {
      if (!line.starts_with(sender_prefix)) return std::nullopt;
      std::string sender = line.substr(sender_prefix.size());
      // Read by the plain rule: what an older vesk stored stays readable.
      if (!is_plain_name(sender)) return std::nullopt;
      return sender;
    }
    line += static_cast<char>(c);
  }
  return std::nullopt;
}

}  // namespace

PrintOutcome print_message(const std::filesystem::path& file, std::ostream& out) {
  std::ifstream stream(file, std::ios::binary);
  if (!stream) {
    std::error_code error;
    const bool gone = !std::filesystem::exists(file, error) && !error;
    return {
        std::make_error_code(gone ? std::errc::no_such_file_or_directory : std::errc::io_error)};
  }
  const std::optional<std::string> sender = read_sender(stream);
  if (!sender) {
    return {std::make_error_code(stream.bad() ? std::errc::io_error : std::errc::bad_message)};
  }
  const std::istream::pos_type body_start = stream.tellg();
  stream.seekg(0, std::ios::end);
  const std::istream::pos_type end = stream.tellg();
  stream.seekg(body_start);
  if (!stream || body_start < 0 || end < body_start)
    return {std::make_error_code(std::errc::io_error)};
  const auto body_size = static_cast<std::uintmax_t>(end - body_start);

  out << sender_prefix << *sender << "\nLength: " << body_size << "\n\n";
  std::array<char, copy_chunk> buffer;
  for (std::uintmax_t left = body_size; left > 0 && out;) {
    const auto wanted = static_cast<std::streamsize>(std::min<std::uintmax_t>(left, buffer.size()));
    stream.read(buffer.data(), wanted);
    if (stream.gcount() != wanted) return {std::make_error_code(std::errc::io_error), true};
    out.write(buffer.data(), wanted);
    left -= static_cast<std::uintmax_t>(wanted);
  }
  out << '\n';
  return {{}, true};
}

void remove_abandoned_deliveries(const StateDir& state, std::string_view id) {
  std::error_code error;
  const std::vector<DirectoryEntry> entries = directory_entries(state.vesk(id), error);
  if (error) return;
  const auto cutoff = std::filesystem::file_time_type::clock::now() - abandoned_after;
  for (const DirectoryEntry& entry : entries) {
    if (!entry.path.filename().string().starts_with(incoming_prefix)) continue;
    if (!entry.is_regular_file) continue;
    std::error_code ignored;
    const auto written = std::filesystem::last_write_time(entry.path, ignored);
    if (!ignored && written < cutoff) std::filesystem::remove(entry.path, ignored);
  }
}

}  // namespace vesk
