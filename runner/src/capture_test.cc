#include "capture.h"

#include <gtest/gtest.h>

#include <iostream>

#include "golden_runner/runner/test.h"

namespace runner::capture {
namespace {

TEST(Capture, OnlyTheCapturingThreadWritesIntoItsSink) {
  install();
  auto sink = std::make_shared<Sink>();
  std::thread capturing([&] {
    const Scope scope(sink);
    std::cout << "mine " << 42 << '\n';
  });
  capturing.join();
  std::cout << "[this thread does not capture: written through]" << std::endl;
  EXPECT_EQ(sink->contents(), "mine 42\n");
}

TEST(Capture, AScopeRestoresTheDestinationBeforeIt) {
  auto outer = std::make_shared<Sink>();
  auto inner = std::make_shared<Sink>();
  const Scope outer_scope(outer);
  {
    Scope inner_scope(inner);
    EXPECT_EQ(current_sink(), inner);
    inner_scope.end();
    EXPECT_EQ(current_sink(), outer);
  }
  EXPECT_EQ(current_sink(), outer);
  // A captured thread hands the destination on, and does not keep it.
  std::shared_ptr<Sink> seen;
  start_captured_thread([&] { seen = current_sink(); }).join();
  EXPECT_EQ(seen, outer);
}

// A failure's message is held, not copied (it may be larger than memory,
// made only when written), in order with what came before and after.
TEST(Sink, HoldsFailureMessagesInPlaceOfCopyingThem) {
  Sink sink;
  sink.append("printed first\n");
  const auto message = std::make_shared<const LargeText>("a large message");
  const auto second = std::make_shared<const LargeText>("second");
  sink.append_shared("\nheader\n", message, "\nnote\n");
  sink.append("written after");
  sink.append_shared("[", second, "]");
  const std::string whole = "printed first\n\nheader\na large message\nnote\nwritten after[second]";
  EXPECT_EQ(sink.contents(), whole);

  const LargeText taken = sink.take();
  EXPECT_EQ(taken, whole);
  EXPECT_EQ(message.use_count(), 2);
  EXPECT_EQ(sink.take(), "");
}

}  // namespace
}  // namespace runner::capture
