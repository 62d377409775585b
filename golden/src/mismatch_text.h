#pragma once

// The texts of a failed comparison with a golden file, in the two forms of
// golden::FailureForm.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "golden_runner/golden/files.h"
#include "golden_runner/platform/result.h"
#include "golden_runner/platform/stream_bytes.h"
#include "golden_runner/runner/large_text.h"

namespace golden {

// How many bytes a byte list shows at each end of a side that is not text.
inline constexpr std::size_t kShownEndBytes = 16;

// "[104, 105]", or for a longer side its first and last kShownEndBytes
// with the count of the rest between them: "[1, 2, <968 more>, 9]".
std::string bounded_byte_list(std::string_view bytes);

// The one line that names a failed stream check: "standard output differs
// from tests/golden/x.stdout".
std::string stream_summary(const GoldenFiles& files, std::string_view stream_name,
                           std::string_view file_name);

// A produced stream that differs from its golden file. `shown` is what the
// line difference shows as produced (the produced text with the golden
// wildcard lines it matches put back, so that only real differences show).
// A large produced stream's byte list is made from a scratch file when the
// text is written, never held (held after all when no scratch file takes
// the bytes).
runner::LargeText stream_mismatch_text(const GoldenFiles& files, std::string_view stream_name,
                                       std::string_view file_name, std::string_view golden,
                                       std::string_view produced, std::string_view shown);

// The same for a produced stream kept in a scratch file (more than the line
// difference's size limit), byte for byte the text of the same stream held:
// its byte list is made from that file when the text is written. The error
// when the file cannot be read back.
platform::Result<runner::LargeText> kept_stream_mismatch_text(
    const GoldenFiles& files, std::string_view stream_name, std::string_view file_name,
    std::string_view golden, const platform::StreamBytes& produced);

}  // namespace golden
