/*
 * Hands a descriptor from one handle to another, leaving -1 behind so that close() on the old one
 * does nothing.
 */
#include "durable_file.h"

#include <utility>

namespace vesk {

DurableFile::DurableFile(DurableFile&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

DurableFile& DurableFile::operator=(DurableFile&& other) noexcept {
  if (this != &other) {
    close();
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

DurableFile::~DurableFile() { close(); }

}  // namespace vesk
