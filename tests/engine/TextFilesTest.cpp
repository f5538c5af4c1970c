// Whole-file writes against what a folder can hold: an older file with attributes of its own, one
// that is read-only or held open by another program, and the temporary file an earlier run ended
// by force between its write and its rename left behind.

#include "TestSupport.h"
#include "TextFiles.h"
#include "vcl/OwnedHandle.h"
#include "vcl/SysUtils.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr DWORD kKeptAttributes = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;
constexpr char kOlderBytes[] = "-$A8\r\n-N\"C:\\Older\"\r\n";
constexpr char kLeftoverBytes[] = "-$A8\r\n-N\"C:\\Ha";
const std::vector<std::wstring> kNewLines{L"-$A8", L"-N\"C:\\Dcu\""};
constexpr char kNewBytes[] = "-$A8\r\n-N\"C:\\Dcu\"\r\n";

class TextFiles : public testing::Test {
protected:
  // An older file, and a leftover when `leftoverAttributes` is not 0, with these attributes.
  void Lay(DWORD olderAttributes, DWORD leftoverAttributes) const {
    Clear();
    test::WriteBytes(path, kOlderBytes);
    ASSERT_TRUE(::SetFileAttributesW(path.c_str(), olderAttributes));
    if (leftoverAttributes == 0) return;
    test::WriteBytes(leftover, kLeftoverBytes);
    ASSERT_TRUE(::SetFileAttributesW(leftover.c_str(), leftoverAttributes));
  }
  // Both files gone, read-only or not.
  void Clear() const {
    for (const std::wstring& file : {path, leftover}) {
      ::SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_NORMAL);
      ::DeleteFileW(file.c_str());
    }
  }
  static DWORD Attributes(const std::wstring& file) { return ::GetFileAttributesW(file.c_str()) & kKeptAttributes; }

  test::TTempFolder folder;
  const std::wstring path = folder.Path() + L"KorCoreD7R.cfg";
  const std::wstring leftover = path + L".kvcl-new";
};

// The new content takes the older file's place with its hidden and system attributes, over a
// leftover of an earlier run, which goes.
TEST_F(TextFiles, TheNewContentKeepsTheHiddenAndSystemAttributesAndNoLeftover) {
  const struct {
    const char* Name;
    DWORD Older;
    DWORD Leftover;  // 0: none
    DWORD Kept;
  } cases[] = {
      {"hidden", FILE_ATTRIBUTE_HIDDEN, 0, FILE_ATTRIBUTE_HIDDEN},
      {"system", FILE_ATTRIBUTE_SYSTEM, 0, FILE_ATTRIBUTE_SYSTEM},
      {"hidden and system", FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM, 0,
       FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM},
      {"a leftover beside a plain file", FILE_ATTRIBUTE_NORMAL, FILE_ATTRIBUTE_NORMAL, 0},
      {"a hidden leftover beside a hidden file", FILE_ATTRIBUTE_HIDDEN, FILE_ATTRIBUTE_HIDDEN, FILE_ATTRIBUTE_HIDDEN},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    Lay(c.Older, c.Leftover);
    WriteAnsiTextFile(path, kNewLines);
    EXPECT_EQ(test::ReadBytes(path), kNewBytes);
    EXPECT_EQ(Attributes(path), c.Kept);
    EXPECT_FALSE(vcl::FileExists(leftover)) << "the temporary file is left";
  }
  Clear();
}

// A file that cannot be replaced, or a leftover that cannot be removed: the file-creation error,
// naming the file (and the leftover that blocks it) with the system's reason; the older file stays
// as it was, read-only included, and no temporary file of this write is left.
TEST_F(TextFiles, AFileThatCannotBeReplacedIsLeftAsItWasWithTheReason) {
  enum class THeld { None, Older, Leftover };
  const struct {
    const char* Name;
    DWORD Older;
    DWORD Leftover;  // 0: none
    THeld Held;      // held open by another program, without sharing
    DWORD Reason;    // 0: whatever the system says
  } cases[] = {
      {"a read-only file", FILE_ATTRIBUTE_READONLY, 0, THeld::None, ERROR_ACCESS_DENIED},
      {"a read-only hidden file", FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN, 0, THeld::None, ERROR_ACCESS_DENIED},
      {"a file held open: the rename fails", FILE_ATTRIBUTE_NORMAL, 0, THeld::Older, 0},
      {"a read-only leftover", FILE_ATTRIBUTE_NORMAL, FILE_ATTRIBUTE_READONLY, THeld::None, ERROR_ACCESS_DENIED},
      {"a leftover held open", FILE_ATTRIBUTE_NORMAL, FILE_ATTRIBUTE_NORMAL, THeld::Leftover, ERROR_SHARING_VIOLATION},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    Lay(c.Older, c.Leftover);
    vcl::TKernelHandle held;
    if (c.Held != THeld::None) {
      held.Reset(::CreateFileW((c.Held == THeld::Older ? path : leftover).c_str(), GENERIC_READ, 0, nullptr,
                               OPEN_EXISTING, 0, nullptr));
      ASSERT_TRUE(held);
    }
    std::wstring expected = L"Impossible de cr\u00e9er le fichier \"" + path + L"\". ";
    if (c.Leftover != 0)
      expected += L"Le fichier \"" + leftover +
                  L"\" laiss\u00e9 par une installation pr\u00e9c\u00e9dente ne peut pas \u00eatre supprim\u00e9 : ";
    if (c.Reason != 0) expected += vcl::SysErrorMessage(c.Reason);
    try {
      WriteAnsiTextFile(path, kNewLines);
      ADD_FAILURE() << "no error";
    } catch (const vcl::EFCreateError& error) {
      if (c.Reason != 0) {
        EXPECT_EQ(error.Message(), expected) << test::Ansi(error.Message());
      } else {
        EXPECT_EQ(error.Message().substr(0, expected.size()), expected) << test::Ansi(error.Message());
        EXPECT_GT(error.Message().size(), expected.size()) << "the system's reason follows";
      }
    }
    held.Reset();
    EXPECT_EQ(test::ReadBytes(path), kOlderBytes);
    EXPECT_EQ(Attributes(path), c.Older & kKeptAttributes);
    if (c.Leftover != 0) {
      EXPECT_EQ(test::ReadBytes(leftover), kLeftoverBytes);
    } else {
      EXPECT_FALSE(vcl::FileExists(leftover)) << "the temporary file is left";
    }
  }
  Clear();
}

}  // namespace
