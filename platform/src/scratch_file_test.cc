/*
 * Writes a known pattern to a scratch file in uneven chunks and checks that partial and whole
 * reads return the same bytes.
 */
#include "golden_runner/platform/scratch_file.h"

#include <string>

#include <gtest/gtest.h>

namespace platform {
namespace {

// Bytes that tell every offset apart within a piece: i % 253.
std::string numbered(std::size_t size) {
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(i % 253);
  return bytes;
}

TEST(ScratchBytes, GivesBackWhatWasAppendedWholeOrInParts) {
  // The 17 extra bytes make the last piece of a whole read a short one.
  const std::string bytes = numbered(3 * ScratchBytes::kPieceSize + 17);
  auto opened = ScratchBytes::open();
  ASSERT_TRUE(opened.ok()) << opened.error().debug();
  ScratchBytes& file = *opened.value();
  // Appended in uneven parts, as a pipe delivers them.
  for (std::size_t at = 0; at < bytes.size(); at += 40'000) {
    ASSERT_TRUE(file.append(std::string_view(bytes).substr(at, 40'000)).ok());
  }
  ASSERT_TRUE(file.finish().ok());
  EXPECT_EQ(file.size(), bytes.size());

  struct Part {
    std::uint64_t offset;
    std::size_t count;
  };
  // The ranges cover an empty read, one across a piece boundary, one cut to the last 3 bytes, two
  // starting at or past the end, and one long enough to need several pieces.
  for (const Part part :
       {Part{0, 0}, Part{0, 5}, Part{ScratchBytes::kPieceSize - 2, 4}, Part{bytes.size() - 3, 10},
        Part{bytes.size(), 1}, Part{bytes.size() + 5, 1}, Part{1, bytes.size()}}) {
    auto read = file.read(part.offset, part.count);
    ASSERT_TRUE(read.ok()) << read.error().debug();
    // substr throws for an offset past the end, where the file is expected to give an empty result
    // instead.
    const std::string expected =
        part.offset < bytes.size() ? bytes.substr(part.offset, part.count) : std::string();
    // Compared inside EXPECT_TRUE so that a failure prints the range and not the whole contents.
    EXPECT_TRUE(read.value() == expected) << "at " << part.offset << ", " << part.count;
  }

  std::string whole;
  std::size_t largest_piece = 0;
  ASSERT_TRUE(file.read_all([&](std::string_view piece) {
                    whole += piece;
                    largest_piece = std::max(largest_piece, piece.size());
                  })
                  .ok());
  EXPECT_TRUE(whole == bytes);
  EXPECT_LE(largest_piece, ScratchBytes::kPieceSize);
}

}  // namespace
}  // namespace platform
