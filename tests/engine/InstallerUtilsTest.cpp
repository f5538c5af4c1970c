// Package descriptions, GUID texts, the prefix test, line splitting and special folders.

#include "InstallerUtils.h"
#include "TestSupport.h"
#include "TextFiles.h"
#include "vcl/SysUtils.h"

#include <gtest/gtest.h>
#include <shlobj.h>

#include <regex>
#include <set>

namespace {

constexpr wchar_t kRuntimeDefault[] = L"KVCL xxxx Components Runtime Package";
constexpr wchar_t kDesignDefault[] = L"KVCL xxxx Components";

constexpr char kBinarySource[] = "\0\x01\xFF{$DESCRIPT\0ION 'x'}\0";

TEST(ReadPackageDescription, TakesTheQuotedTextOfTheFirstDirective) {
  struct TCase {
    const char* Case;
    std::string Source;
    std::wstring Expected;
  };
  const TCase cases[] = {
      {"canonical line", "package P;\r\n{$DESCRIPTION 'KVCL Buttons'}\r\n", L"KVCL Buttons"},
      {"blanks in front", "   {$DESCRIPTION 'KVCL Buttons'}\r\n", L"KVCL Buttons"},
      {"text after the brace", "{$DESCRIPTION 'KVCL Buttons'} // shown in the IDE\r\n", L"KVCL Buttons"},
      {"doubled quote", "{$DESCRIPTION 'Korrin''s set'}\n", L"Korrin's set"},
      {"accents in the ANSI code page", "{$DESCRIPTION 'KVCL \xC9tiquettes'}\r", L"KVCL \u00c9tiquettes"},
      {"last line without a break", "package P;\r\n{$DESCRIPTION 'Last'}", L"Last"},
      {"only the first directive counts", "{$DESCRIPTION 'First'}\r\n{$DESCRIPTION 'Second'}\r\n", L"First"},
      {"first directive without a literal", "{$DESCRIPTION}\r\n{$DESCRIPTION 'Second'}\r\n", kRuntimeDefault},
      {"unterminated literal", "{$DESCRIPTION 'Open\r\n", kRuntimeDefault},
      {"empty literal", "{$DESCRIPTION ''}\r\n", kRuntimeDefault},
      {"directive in other letter case", "{$description 'lower'}\r\n", kRuntimeDefault},
      {"no directive", "package P;\r\nend.\r\n", kRuntimeDefault},
      {"empty file", "", kRuntimeDefault},
      {"binary file", std::string(kBinarySource, sizeof kBinarySource - 1), kRuntimeDefault},
  };
  const test::TTempFolder folder;
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Case);
    const std::wstring path = folder.Path() + L"P.dpk";
    test::WriteBytes(path, c.Source);
    EXPECT_EQ(ReadPackageDescription(path, true), c.Expected);
  }
}

TEST(ReadPackageDescription, DefaultsDependOnTheKindOfProject) {
  const test::TTempFolder folder;
  EXPECT_EQ(ReadPackageDescription(folder.Path() + L"Missing.dpk", true), kRuntimeDefault);
  EXPECT_EQ(ReadPackageDescription(folder.Path() + L"Missing.dpk", false), kDesignDefault);
}

TEST(NewGuidText, RegistryFormAndNeverTheSameTwice) {
  const std::regex form("\\{[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\}");
  std::set<std::wstring> seen;
  for (int i = 0; i < 200; ++i) {
    const std::wstring guid = NewGuidText();
    ASSERT_EQ(guid.size(), 38u);
    EXPECT_TRUE(std::regex_match(vcl::WideToAnsi(guid), form)) << vcl::WideToAnsi(guid);
    seen.insert(guid);
  }
  EXPECT_EQ(seen.size(), 200u);
}

TEST(StartsWithText, ComparesBytesOrFoldsAsciiLetters) {
  struct TCase {
    const wchar_t* Text;
    const wchar_t* Prefix;
    bool IgnoreCase;
    bool Expected;
  };
  const TCase cases[] = {
      {L"\tLoaded x", L"\tLoaded ", false, true},
      {L"\tloaded x", L"\tLoaded ", false, false},
      {L"borland delphi", L"Borland ", true, true},
      {L"Bor", L"Borland ", true, false},
      {L"", L"", false, true},
      {L"anything", L"", true, true},
      {L"\u00e9t\u00e9", L"\u00c9T\u00c9", true, false},
      {L"[Error]", L"[error]", true, true},
  };
  for (const TCase& c : cases)
    EXPECT_EQ(StartsWithText(c.Text, c.Prefix, c.IgnoreCase), c.Expected)
        << vcl::WideToAnsi(c.Text) << " / " << vcl::WideToAnsi(c.Prefix);
}

TEST(SplitLines, BreaksAtCrLfOrBoth) {
  using TLines = std::vector<std::string>;
  EXPECT_EQ(SplitLines("a\r\nb\nc\rd"), (TLines{"a", "b", "c", "d"}));
  EXPECT_EQ(SplitLines("a\r\n"), (TLines{"a"}));
  EXPECT_EQ(SplitLines("a\n\n\r\nb"), (TLines{"a", "", "", "b"}));
  EXPECT_EQ(SplitLines("\r\n"), (TLines{""}));
  EXPECT_EQ(SplitLines(""), TLines{});
  EXPECT_EQ(SplitLines("\n\r"), (TLines{"", ""}));
}

TEST(GetSpecialFolderPath, DocumentsFolderExistsAndUnknownFolderIsEmpty) {
  const std::wstring documents = GetSpecialFolderPath(nullptr, CSIDL_PERSONAL);
  EXPECT_FALSE(documents.empty());
  EXPECT_TRUE(vcl::DirectoryExists(documents)) << vcl::WideToAnsi(documents);
  EXPECT_EQ(GetSpecialFolderPath(nullptr, 0x00FE), L"");
}

}  // namespace
