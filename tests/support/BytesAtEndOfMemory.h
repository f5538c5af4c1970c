#pragma once
// Bytes placed flush against memory that cannot be read, for the tests of readers of untrusted
// bytes: a read a byte past their end faults at once, where a read past a vector's end would go
// on into whatever the heap holds there.

#include <windows.h>

#include <span>
#include <string>
#include <vector>

namespace test {

class TBytesAtEndOfMemory {
public:
  explicit TBytesAtEndOfMemory(std::span<const unsigned char> bytes);
  explicit TBytesAtEndOfMemory(const std::string& bytes)
      : TBytesAtEndOfMemory(std::span<const unsigned char>(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size())) {}
  ~TBytesAtEndOfMemory();
  TBytesAtEndOfMemory(const TBytesAtEndOfMemory&) = delete;
  TBytesAtEndOfMemory& operator=(const TBytesAtEndOfMemory&) = delete;

  // The copy, whose last byte is the last readable one.
  std::span<const unsigned char> Bytes() const { return bytes_; }

private:
  void* block_ = nullptr;
  std::span<const unsigned char> bytes_;
};

}  // namespace test
