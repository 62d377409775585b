#pragma once

#include <utility>

namespace platform {

// Sole ownership of a system handle (a file descriptor, a Windows HANDLE):
// closed when the owner ends or takes another. `Traits` names the raw type,
// the value that holds nothing and how to close one.
template <typename Traits>
class OwnedHandle {
 public:
  using Raw = typename Traits::Raw;

  OwnedHandle() = default;
  explicit OwnedHandle(Raw raw) : raw_(raw) {}
  OwnedHandle(OwnedHandle&& other) noexcept : raw_(other.release()) {}
  OwnedHandle& operator=(OwnedHandle&& other) noexcept {
    if (this != &other) reset(other.release());
    return *this;
  }
  OwnedHandle(const OwnedHandle&) = delete;
  OwnedHandle& operator=(const OwnedHandle&) = delete;
  ~OwnedHandle() { reset(); }

  Raw get() const { return raw_; }
  explicit operator bool() const { return raw_ != Traits::empty(); }
  Raw release() { return std::exchange(raw_, Traits::empty()); }
  void reset(Raw raw = Traits::empty()) {
    if (raw_ != Traits::empty()) Traits::close(raw_);
    raw_ = raw;
  }

 private:
  Raw raw_ = Traits::empty();
};

}  // namespace platform
