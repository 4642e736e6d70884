#include "wide_path.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "handles.h"
#include "unicode_text.h"

namespace {

// A path of exactly chars characters: start, then folders of nine characters, then a name of "x"s.
std::wstring PathOfLength(const std::wstring& start, size_t chars) {
  std::wstring path = start;
  while (path.size() + 11 <= chars) path += L"\\folder123";
  path += L'\\';
  while (path.size() < chars) path += L'x';
  return path;
}

TEST(WidePathPlatformForm, PrefixedOnlyFromTheLimitOn) {
  struct Case {
    size_t chars;
    bool prefixed;
  } cases[] = {{259, false}, {260, true}, {261, true}, {300, true}, {1000, true}};
  for (const Case& c : cases) {
    const std::wstring drive = PathOfLength(L"C:", c.chars);
    const std::wstring share = PathOfLength(L"\\\\server\\share", c.chars);
    ASSERT_EQ(drive.size(), c.chars);
    ASSERT_EQ(share.size(), c.chars);
    EXPECT_EQ(WidePath(drive).ForPlatform(), c.prefixed ? L"\\\\?\\" + drive : drive) << c.chars;
    EXPECT_EQ(WidePath(share).ForPlatform(), c.prefixed ? L"\\\\?\\UNC\\" + share.substr(2) : share) << c.chars;
  }
}

TEST(WidePathPlatformForm, AFolderToCreateHasALowerLimit) {
  const std::wstring fits = PathOfLength(L"C:", kPlainFolderChars - 1);
  const std::wstring over = PathOfLength(L"C:", kPlainFolderChars);
  EXPECT_EQ(WidePath(fits).ForPlatform(kPlainFolderChars), fits);
  EXPECT_EQ(WidePath(over).ForPlatform(kPlainFolderChars), L"\\\\?\\" + over);
  EXPECT_EQ(WidePath(over).ForPlatform(), over) << "a file of that length needs no prefix";
}

// The long form names nothing relative to a current folder: such paths go to the platform unchanged.
TEST(WidePathPlatformForm, RelativeAndDevicePathsNeverPrefixed) {
  const std::wstring longTail = PathOfLength(L"", 1000).substr(1);
  const std::wstring paths[] = {
      longTail,          // relative to the current folder
      L"\\" + longTail,  // relative to the current drive's root
      L"C:" + longTail,  // relative to drive C:'s current folder
      L".\\" + longTail,
      L"..\\" + longTail,
      L"\\\\?\\C:\\" + longTail,  // already long
      L"\\\\?\\UNC\\s\\h\\" + longTail,
      L"\\\\.\\C:\\" + longTail,  // a device
  };
  for (const std::wstring& path : paths) {
    EXPECT_EQ(WidePath(path).ForPlatform(), path) << Utf8FromWide(path.substr(0, 12));
    EXPECT_EQ(WidePath(path).IsAbsolute(), path.compare(0, 4, L"\\\\?\\") == 0) << Utf8FromWide(path.substr(0, 12));
  }
  EXPECT_TRUE(WidePath(L"C:\\a").IsAbsolute());
  EXPECT_TRUE(WidePath(L"\\\\server\\share\\a").IsAbsolute());
}

// With the prefix the platform resolves nothing, so the path is put in the form it would have made.
TEST(WidePathPlatformForm, PrefixedPathsAreResolvedFirst) {
  const std::wstring tail = PathOfLength(L"", 300).substr(1);
  struct Case {
    std::wstring path;
    std::wstring platform;
  } cases[] = {
      {L"C:\\a\\.\\b\\..\\c/d\\\\" + tail, L"\\\\?\\C:\\a\\c\\d\\" + tail},
      {L"c:/" + tail + L"\\", L"\\\\?\\c:\\" + tail + L"\\"},
      {L"C:\\..\\..\\" + tail, L"\\\\?\\C:\\" + tail},
      {L"\\\\server\\share\\..\\..\\" + tail, L"\\\\?\\UNC\\server\\share\\" + tail},
      {L"//server/share/a/../" + tail, L"\\\\?\\UNC\\server\\share\\" + tail},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(WidePath(c.path).ForPlatform(), c.platform) << Utf8FromWide(c.path.substr(0, 24));
  }
}

TEST(WidePathCompare, IgnoresCaseAsTheFileSystemDoes) {
  struct Case {
    const wchar_t* a;
    const wchar_t* b;
    bool same;
  } cases[] = {
      {L"C:\\Readme.TXT", L"c:\\README.txt", true},
      {L"T:\\ZAŻÓŁĆ.txt", L"t:\\zażółć.TXT", true},  // Latin-2
      {L"Привет.txt", L"ПРИВЕТ.TXT", true},          // Cyrillic
      {L"Ωmega.txt", L"ωMEGA.txt", true},            // Greek
      {L"Ωmega.txt", L"Omega.txt", false},
      {L"\u0160x.txt", L"Sx.txt", false},    // no best fit, no accent folding
      {L"日本語.txt", L"日本語.TXT", true},  // CJK has no case
      {L"日本語.txt", L"日本話.txt", false},
      {L"\U0001F600.txt", L"\U0001F600.TXT", true},  // surrogate pairs
      {L"\U0001F600.txt", L"\U0001F601.txt", false},
      {L"e\u0301.txt", L"\u00E9.txt", false},  // the file system does not normalise
      {L"\u00E9.txt", L"\u00C9.TXT", true},
      {L"stra\u00DFe", L"STRASSE", false},
      {L"C:\\a\\b", L"C:/a/b", false},  // separators are characters
      {L"C:\\a", L"C:\\a\\", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SamePathIgnoringCase(c.a, c.b), c.same) << Utf8FromWide(c.a) << " / " << Utf8FromWide(c.b);
    EXPECT_EQ(WidePath(c.a) == WidePath(c.b), c.same) << Utf8FromWide(c.a) << " / " << Utf8FromWide(c.b);
    EXPECT_EQ(ComparePathsIgnoringCase(c.a, c.b) == 0, c.same) << Utf8FromWide(c.a);
  }
}

TEST(WidePathCompare, OrdersLikeAnOrdinalComparison) {
  EXPECT_LT(ComparePathsIgnoringCase(L"a", L"B"), 0);
  EXPECT_GT(ComparePathsIgnoringCase(L"b", L"A"), 0);
  EXPECT_LT(ComparePathsIgnoringCase(L"ab", L"ABC"), 0);
  EXPECT_GT(ComparePathsIgnoringCase(L"ABC", L"ab"), 0);
}

TEST(WidePathConversions, AnsiAndUtf8) {
  const WidePath path = WidePath::FromUtf8("T:\\\xE5\x86\x99\xE7\x9C\x9F\\\xF0\x9F\x98\x80.txt");
  EXPECT_EQ(path.text(), L"T:\\写真\\\U0001F600.txt");
  EXPECT_EQ(path.ToUtf8(), "T:\\\xE5\x86\x99\xE7\x9C\x9F\\\xF0\x9F\x98\x80.txt");
  std::string ansi;
  EXPECT_FALSE(path.ToAnsi(&ansi)) << "no ANSI code page holds both the CJK name and the emoji";
  EXPECT_EQ(WidePath::FromAnsi("T:\\Read.me").text(), L"T:\\Read.me");
  ASSERT_TRUE(WidePath(L"T:\\Read.me").ToAnsi(&ansi));
  EXPECT_EQ(ansi, "T:\\Read.me");
}

// The platform itself takes the prefixed form: a file at 300 and 1,000 characters (each name within
// the 255 a file system allows) is made, found and read back, under names outside any one code page.
TEST(WidePathPlatformForm, TheFileSystemTakesIt) {
  wchar_t temp[MAX_PATH];
  ASSERT_GT(GetTempPathW(MAX_PATH, temp), 0u);
  const std::wstring root = std::wstring(temp) + L"wide_path_test";
  const std::wstring names[] = {L"Zażółć", L"Привет", L"Ωmega", L"日本語", L"e\u0301", L"\U0001F600"};
  for (size_t chars : {300u, 1000u}) {
    std::wstring path = root;
    std::vector<std::wstring> folders{root};
    for (size_t i = 0; path.size() + 40 < chars; ++i) {
      path += L'\\' + names[i % 6] + std::wstring(20, L'a' + static_cast<wchar_t>(i % 26));
      folders.push_back(path);
    }
    path += L"\\" + names[5] + L".txt";
    for (const std::wstring& folder : folders) {
      CreateDirectoryW(WidePath(folder).ForPlatform(kPlainFolderChars).c_str(), nullptr);
    }
    const std::string content = "content " + std::to_string(chars);
    {
      UniqueFile file(CreateFileW(WidePath(path).ForPlatform().c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
      ASSERT_TRUE(file.valid()) << chars << " characters: " << GetLastError();
      DWORD written = 0;
      ASSERT_TRUE(WriteFile(file.get(), content.data(), static_cast<DWORD>(content.size()), &written, nullptr));
    }
    UniqueFile file(
        CreateFileW(WidePath(path).ForPlatform().c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(file.valid()) << chars << " characters: " << GetLastError();
    char back[64] = {};
    DWORD got = 0;
    ASSERT_TRUE(ReadFile(file.get(), back, sizeof back, &got, nullptr));
    EXPECT_EQ(std::string(back, got), content) << chars;
    file.reset();
    EXPECT_TRUE(DeleteFileW(WidePath(path).ForPlatform().c_str())) << chars;
    for (auto it = folders.rbegin(); it != folders.rend(); ++it) {
      EXPECT_TRUE(RemoveDirectoryW(WidePath(*it).ForPlatform().c_str())) << chars;
    }
  }
}

}  // namespace
