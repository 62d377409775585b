// A large text is written piece by piece exactly as the same text held
// whole: escaped for JSON and CDATA, listed as bytes from a scratch file.

#include "golden_runner/runner/large_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "golden_runner/runner/json_string.h"
#include "golden_runner/runner/test.h"
#include "golden_runner/runner/text.h"
#include "writers/text_sink.h"
#include "writers/xml.h"

namespace runner {
namespace {

// Held bytes handed out in pieces of `step`: every boundary a writer might
// meet inside an escape or a UTF-8 sequence.
class SteppedText final : public TextSource {
 public:
  SteppedText(std::string bytes, std::size_t step) : bytes_(std::move(bytes)), step_(step) {}
  std::uint64_t size() const override { return bytes_.size(); }
  void write(const PieceSink& sink) const override {
    for (std::size_t at = 0; at < bytes_.size(); at += step_) {
      sink(std::string_view(bytes_).substr(at, step_));
    }
  }

 private:
  std::string bytes_;
  std::size_t step_;
};

// Text of every awkward kind: CDATA's "]]>", control characters, a quote,
// multi-byte and broken UTF-8, and a lot of it, past the pieces' size.
std::string awkward_text() {
  std::string text;
  for (int i = 0; i < 40000; ++i) text += "x]]>\"\x01\xC3\xA9\xE2\x82\xAC \xFF\xC3\n<?";
  return text;
}

LargeText stepped(const std::string& head, const std::string& body, const std::string& tail,
                  std::size_t step) {
  LargeText text(head);
  text.append(std::make_shared<SteppedText>(body, step));
  text.append(tail);
  return text;
}

TEST(LargeText, IsEscapedInPiecesExactlyAsWhole) {
  const std::string body = awkward_text();
  for (const std::size_t step : {std::size_t{1}, std::size_t{7}, std::size_t{65536}}) {
    const LargeText text = stepped("head ]", body, "] tail \xE2", step);
    const std::string whole = text.str();
    ASSERT_EQ(whole, "head ]" + body + "] tail \xE2");
    ASSERT_EQ(text.size(), whole.size());

    std::string json;
    write_large_json_string(text, [&json](std::string_view piece) { json += piece; });
    EXPECT_EQ(json, json_string(whole)) << "step " << step;

    std::string cdata;
    const TextSink into_cdata = [&cdata](std::string_view piece) { cdata += piece; };
    write_large_xml_cdata(text, into_cdata, into_cdata);
    EXPECT_EQ(cdata, xml_cdata(whole)) << "step " << step;

    std::string lossy;
    write_lossy(text, [&lossy](std::string_view piece) { lossy += piece; });
    EXPECT_EQ(lossy, utf8_lossy(whole)) << "step " << step;
  }
}

TEST(LargeText, ByteListFromAScratchFileIsTheHeldList) {
  std::vector<std::uint8_t> bytes;
  // Past one read-back piece (64 KiB), every value of one to three digits.
  for (std::size_t i = 0; i < 200000; ++i) bytes.push_back(static_cast<std::uint8_t>(i * 7));
  for (const std::size_t count : {std::size_t{0}, std::size_t{1}, bytes.size()}) {
    const std::span<const std::uint8_t> part(bytes.data(), count);
    auto listed = byte_list_from_scratch_file(part);
    ASSERT_TRUE(listed.ok()) << listed.error().debug();
    LargeText text;
    text.append(listed.value());
    const std::string expected = debug_value(part);
    EXPECT_EQ(text.size(), expected.size());
    EXPECT_EQ(text.str(), expected) << count << " bytes";
  }
  const std::vector<std::uint8_t> golden{104, 105, 10};
  auto failure = large_bytes_equality_failure_text(bytes, golden, "the check");
  ASSERT_TRUE(failure.ok()) << failure.error().debug();
  EXPECT_EQ(failure.value().str(), bytes_equality_failure_text(bytes, golden, "the check"));
}

TEST(LargeText, KeepsHeldBytesAndSourcesInOrder) {
  LargeText text("a");
  text.append(std::make_shared<SteppedText>("bc", 1)).append("d");
  LargeText front("0");
  front.append_text(text);
  front.prepend("<");
  EXPECT_EQ(front, "<0abcd");
  EXPECT_FALSE(front.is_held());
  EXPECT_EQ(front.held_start(), "<0a");
  EXPECT_TRUE(front.ends_with('d'));
  EXPECT_FALSE(LargeText().ends_with('d'));
  EXPECT_TRUE(LargeText().empty());
}

}  // namespace
}  // namespace runner
