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

// A failure's message is held, not copied: once nothing else holds it, it
// becomes the output itself, with what came before and after in place.
TEST(Sink, TakesOverAHeldMessageWithoutCopyingIt) {
  Sink sink;
  sink.append("printed first\n");
  auto message = std::make_shared<std::string>("a large message");
  message->reserve(4096);
  const char* const bytes = message->data();
  sink.append_shared("\nheader\n", message, "\nnote\n");
  sink.append("written after");
  EXPECT_EQ(sink.contents(), "printed first\n\nheader\na large message\nnote\nwritten after");

  message.reset();
  const std::string taken = sink.take();
  EXPECT_EQ(taken, "printed first\n\nheader\na large message\nnote\nwritten after");
  EXPECT_EQ(taken.data(), bytes);
  EXPECT_EQ(sink.take(), "");
}

TEST(Sink, CopiesAHeldMessageThatIsStillInUseAndKeepsTwoInOrder) {
  Sink sink;
  const auto first = std::make_shared<std::string>("first");
  const auto second = std::make_shared<std::string>("second");
  sink.append_shared("<", first, ">");
  sink.append_shared("[", second, "]");
  EXPECT_EQ(sink.take(), "<first>[second]");
  EXPECT_EQ(*first, "first");
  EXPECT_EQ(*second, "second");
}

}  // namespace
}  // namespace runner::capture
