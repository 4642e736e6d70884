// Wide-path helpers for the look's tests: files of any name and length on the mapped test drives,
// their times, and what a look hands over.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>

#include <set>
#include <string>

#include "drive_look.h"
#include "file_time.h"
#include "handles.h"
#include "unicode_text.h"
#include "wide_path.h"

namespace look {

inline std::wstring Platform(const std::wstring& path) { return WidePath(path).ForPlatform(); }

inline uint64_t NowTicks() {
  FILETIME now;
  GetSystemTimeAsFileTime(&now);
  return TicksOf(now);
}

// Creates path and every folder on the way to it (a drive path "X:\...").
inline void MakeFolders(const std::wstring& path) {
  for (size_t i = 3; i <= path.size(); ++i) {
    if (i == path.size() || path[i] == L'\\') CreateDirectoryW(Platform(path.substr(0, i)).c_str(), nullptr);
  }
}

inline bool WriteFileText(const std::wstring& path, const std::string& text) {
  const size_t slash = path.rfind(L'\\');
  if (slash != std::wstring::npos && slash > 3) MakeFolders(path.substr(0, slash));
  UniqueFile file(CreateFileW(Platform(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
  if (!file) return false;
  DWORD written = 0;
  return WriteFile(file.get(), text.data(), static_cast<DWORD>(text.size()), &written, nullptr) &&
         written == text.size();
}

// Sets the times that are not null (UTC ticks).
inline bool SetTimes(const std::wstring& path, const uint64_t* written, const uint64_t* created) {
  UniqueFile file(CreateFileW(Platform(path).c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_EXISTING, 0, nullptr));
  if (!file) return false;
  const FILETIME w = FileTimeOf(written ? *written : 0), c = FileTimeOf(created ? *created : 0);
  return SetFileTime(file.get(), created ? &c : nullptr, nullptr, written ? &w : nullptr) != FALSE;
}

inline uint64_t WrittenTicks(const std::wstring& path) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExW(Platform(path).c_str(), GetFileExInfoStandard, &data)) return 0;
  return TicksOf(data.ftLastWriteTime);
}

inline void RemoveTree(const std::wstring& root) {
  WIN32_FIND_DATAW found;
  UniqueFind search(FindFirstFileW(Platform(root + L"\\*").c_str(), &found));
  if (search) {
    do {
      const std::wstring name = found.cFileName;
      if (name == L"." || name == L"..") continue;
      const std::wstring path = root + L"\\" + name;
      if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        RemoveTree(path);
      } else {
        SetFileAttributesW(Platform(path).c_str(), FILE_ATTRIBUTE_NORMAL);
        DeleteFileW(Platform(path).c_str());
      }
    } while (FindNextFileW(search.get(), &found));
    search.reset();
  }
  RemoveDirectoryW(Platform(root).c_str());
}

// Keeps what a look hands over, and stops it after stopAfter progress reports when asked to.
class CollectingSink : public LookSink {
 public:
  bool StopRequested() override { return stopAfterReports >= 0 && reports > stopAfterReports; }
  void Progress(uint64_t) override { ++reports; }
  void Changed(const std::wstring& path) override { changed.insert(path); }

  std::set<std::wstring> changed;
  int reports = 0;
  int stopAfterReports = -1;
};

inline std::string Describe(const std::set<std::wstring>& paths) {
  std::string out;
  for (const std::wstring& p : paths) out += "\n  " + Utf8FromWide(p);
  return out.empty() ? " (none)" : out;
}

}  // namespace look
