#include "capture.h"

#include <gtest/gtest.h>

#include <iostream>

#include "runner/test.h"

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

}  // namespace
}  // namespace runner::capture
