// A path of any length as the file system names it: UTF-16 text, compared ignoring case the way the
// file system does, and handed to the wide platform calls with the long-path prefix only where the
// plain form would be too long for them.
#pragma once

#include <string>
#include <utility>

// The longest plain path the platform's calls take, with its terminating NUL; and the one a folder
// being created may have, which must leave room for an 8.3 file name inside it.
constexpr size_t kPlainPathChars = 260;
constexpr size_t kPlainFolderChars = 248;

// Compares as the file system compares names: ordinal, upper-casing each UTF-16 unit by the platform's
// table. No normalisation: "é" and "e" with a combining acute are different names, and so are "ß" and
// "SS". Separators are characters like any other. Negative, zero or positive, like strcmp.
int ComparePathsIgnoringCase(const std::wstring& a, const std::wstring& b);
bool SamePathIgnoringCase(const std::wstring& a, const std::wstring& b);

class WidePath {
 public:
  WidePath() = default;
  explicit WidePath(std::wstring text) : text_(std::move(text)) {}

  static WidePath FromAnsi(const std::string& bytes);
  static WidePath FromUtf8(const std::string& bytes);

  const std::wstring& text() const { return text_; }
  bool empty() const { return text_.empty(); }
  size_t length() const { return text_.size(); }

  // False when the ANSI code page cannot hold the path exactly (out then has '?' for what it lacks).
  bool ToAnsi(std::string* out) const;
  std::string ToUtf8() const;

  // A path from a drive's root ("C:\..."), a share ("\\server\share\...") or already in the
  // long-path form; anything else is relative to a current folder, which the long form cannot name.
  bool IsAbsolute() const;

  // The form to hand to a wide platform call that takes at most limitChars characters with the NUL
  // (kPlainPathChars for files, kPlainFolderChars for CreateDirectoryW). A path that fits, a relative
  // path and one already prefixed come back as they are. A longer drive path gets "\\?\", a longer
  // share path "\\?\UNC\" in place of its leading "\\"; since the platform then takes the path
  // literally, '/' becomes '\', repeated separators fold, and "." and ".." are resolved first.
  std::wstring ForPlatform(size_t limitChars = kPlainPathChars) const;

  bool operator==(const WidePath& other) const { return SamePathIgnoringCase(text_, other.text_); }
  bool operator!=(const WidePath& other) const { return !(*this == other); }

 private:
  std::wstring text_;
};
