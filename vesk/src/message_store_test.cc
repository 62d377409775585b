#include "message_store.h"

#include <atomic>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "command.h"
#include "test_support/test_sandbox.h"

namespace vesk {
namespace {

using test_support::Sandbox;

// Splits what read printed back into (sender, body) pairs, using the
// Length header; fails the test on anything out of shape.
std::vector<Message> parse_records(std::string_view printed) {
  std::vector<Message> messages;
  while (!printed.empty()) {
    auto from_end = printed.find('\n');
    auto length_end = printed.find('\n', from_end + 1);
    EXPECT_TRUE(printed.starts_with("From: ") && length_end != std::string_view::npos);
    if (!printed.starts_with("From: ") || length_end == std::string_view::npos) break;
    std::string sender(printed.substr(6, from_end - 6));
    std::string length(printed.substr(from_end + 1 + 8, length_end - from_end - 1 - 8));
    std::size_t size = std::stoul(length);
    std::size_t body_start = length_end + 2;
    EXPECT_GE(printed.size(), body_start + size + 1);
    messages.push_back({sender, std::string(printed.substr(body_start, size))});
    printed.remove_prefix(std::min(printed.size(), body_start + size + 1));
  }
  return messages;
}

// A body unlike its neighbours, big enough that a torn write would show.
std::string body_of(int sender, int number) {
  std::string body = fmt::format("sender {} message {}\n", sender, number);
  body += std::string(static_cast<std::size_t>(1000 + number * 37),
                      static_cast<char>('a' + number % 26));
  body += '\0';
  return body;
}

// Eight writers deliver fifty messages each while a reader drains the
// inbox over and over: every message comes out exactly once, whole, and
// each sender's messages in the order they were sent.
TEST(MessageStoreTest, ConcurrentDeliveriesAreAllReadBackWholeAndInOrder) {
  constexpr int writers = 8;
  constexpr int messages_each = 50;
  Sandbox sandbox;
  ASSERT_EQ(sandbox.run(setup_command, {"busy"}).status, Status::ok);

  std::atomic<int> failed_deliveries = 0;
  std::atomic<bool> writing = true;
  std::string drained;
  std::thread reader([&] {
    while (writing) drained += sandbox.run(read_command, {"busy"}).out;
  });
  std::vector<std::thread> threads;
  for (int writer = 0; writer < writers; ++writer) {
    threads.emplace_back([&, writer] {
      std::string sender = fmt::format("sender{}", writer);
      for (int number = 0; number < messages_each; ++number) {
        if (sandbox.run(deliver_command, {"busy", sender}, body_of(writer, number)).status !=
            Status::ok) {
          ++failed_deliveries;
        }
      }
    });
  }
  for (auto& thread : threads) thread.join();
  writing = false;
  reader.join();
  drained += sandbox.run(read_command, {"busy"}).out;

  EXPECT_EQ(failed_deliveries, 0);
  std::map<std::string, std::vector<std::string>> by_sender;
  for (auto& message : parse_records(drained)) {
    by_sender[message.sender].push_back(std::move(message.body));
  }
  ASSERT_EQ(by_sender.size(), std::size_t{writers});
  for (int writer = 0; writer < writers; ++writer) {
    const auto& bodies = by_sender[fmt::format("sender{}", writer)];
    ASSERT_EQ(bodies.size(), std::size_t{messages_each}) << "sender" << writer;
    for (int number = 0; number < messages_each; ++number) {
      EXPECT_EQ(bodies[static_cast<std::size_t>(number)], body_of(writer, number));
    }
  }
  EXPECT_TRUE(std::filesystem::is_empty(sandbox.state() / "veskery/busy/inbox"));
}

// Nothing of a failed delivery is left behind, not even its temporary file.
TEST(MessageStoreTest, AFailedDeliveryLeavesNoTrace) {
  Sandbox sandbox;
  ASSERT_EQ(sandbox.run(setup_command, {"box"}).status, Status::ok);
  std::filesystem::remove(sandbox.state() / "veskery/box/inbox");  // rename will fail
  StateDir state(sandbox.state());
  std::istringstream body("text");
  EXPECT_TRUE(store_message(state, "box", "alice", body));
  std::set<std::string> left;
  for (const auto& entry : std::filesystem::directory_iterator(state.vesk("box"))) {
    left.insert(entry.path().filename().string());
  }
  EXPECT_EQ(left, std::set<std::string>{"ready"});
}

}  // namespace
}  // namespace vesk
