#include "message_store.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <fstream>
#include <istream>
#include <iterator>

#include <fmt/format.h>

#include "durable_file.h"
#include "name.h"
#include "unique_name.h"

namespace vesk {
namespace {

constexpr std::string_view sender_prefix = "From: ";
constexpr std::size_t copy_chunk = 64 * 1024;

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

std::error_code store_message(const StateDir& state, std::string_view id,
                              std::string_view sender, std::istream& body) {
  std::filesystem::path vesk_dir = state.vesk(id);
  if (!is_valid_name(sender)) return std::make_error_code(std::errc::invalid_argument);

  // O_EXCL settles the rare clash of two random tokens.
  std::error_code error;
  std::string suffix;
  std::filesystem::path temporary_path;
  std::optional<DurableFile> file;
  do {
    suffix = unique_suffix();
    temporary_path = vesk_dir / (".incoming-" + suffix);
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
  std::filesystem::directory_iterator entries(state.inbox(id), error);
  if (error == std::errc::no_such_file_or_directory) error.clear();
  if (error) return files;
  for (const auto& entry : entries) {
    std::error_code ignored;
    if (entry.is_regular_file(ignored)) files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  return files;
}

std::optional<Message> load_message(const std::filesystem::path& file, std::error_code& error) {
  error.clear();
  std::ifstream stream(file, std::ios::binary);
  if (!stream) {
    bool gone = !std::filesystem::exists(file, error) && !error;
    error = std::make_error_code(gone ? std::errc::no_such_file_or_directory : std::errc::io_error);
    return std::nullopt;
  }
  std::string contents{std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>()};
  if (stream.bad()) {
    error = std::make_error_code(std::errc::io_error);
    return std::nullopt;
  }
  auto line_end = contents.find('\n');
  std::string_view header = std::string_view(contents).substr(0, line_end);
  if (line_end == std::string::npos || !header.starts_with(sender_prefix) ||
      !is_valid_name(header.substr(sender_prefix.size()))) {
    error = std::make_error_code(std::errc::bad_message);
    return std::nullopt;
  }
  return Message{std::string(header.substr(sender_prefix.size())), contents.substr(line_end + 1)};
}

std::string printed_record(const Message& message) {
  std::string record = fmt::format("From: {}\nLength: {}\n\n", message.sender, message.body.size());
  record += message.body;
  record += '\n';
  return record;
}

}  // namespace vesk
