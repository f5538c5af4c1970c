// The copy ends where a page that may not be touched begins.

#include "BytesAtEndOfMemory.h"

#include <gtest/gtest.h>

#include <cstring>

namespace test {

TBytesAtEndOfMemory::TBytesAtEndOfMemory(std::span<const unsigned char> bytes) {
  SYSTEM_INFO system{};
  ::GetSystemInfo(&system);
  const std::size_t page = system.dwPageSize;
  const std::size_t readable = (bytes.size() + page - 1) / page * page;
  auto* block = static_cast<unsigned char*>(::VirtualAlloc(nullptr, readable + page, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
  if (block == nullptr) {
    ADD_FAILURE() << "VirtualAlloc: " << ::GetLastError();
    return;
  }
  block_ = block;
  DWORD before = 0;
  EXPECT_TRUE(::VirtualProtect(block + readable, page, PAGE_NOACCESS, &before)) << ::GetLastError();
  unsigned char* start = block + readable - bytes.size();
  if (!bytes.empty()) std::memcpy(start, bytes.data(), bytes.size());
  bytes_ = std::span<const unsigned char>(start, bytes.size());
}

TBytesAtEndOfMemory::~TBytesAtEndOfMemory() {
  if (block_ != nullptr) ::VirtualFree(block_, 0, MEM_RELEASE);
}

}  // namespace test
