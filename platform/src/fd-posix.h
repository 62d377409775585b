#pragma once

#include <unistd.h>

#include "owned_handle.h"

namespace platform {

struct FdTraits {
  using Raw = int;
  static constexpr int empty() { return -1; }
  static void close(int fd) {
    if (fd >= 0) ::close(fd);
  }
};

// An owned file descriptor.
using Fd = OwnedHandle<FdTraits>;

}  // namespace platform
