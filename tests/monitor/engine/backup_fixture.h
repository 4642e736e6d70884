// Small helpers for the engine's tests under Wine: files and trees on the mapped test drives T: and U:,
// the configuration file, the lists as vectors, and the shared state the writer and the worker read.
#pragma once

#include <gtest/gtest.h>
#include <shlobj.h>
#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

#include "engine.h"
#include "filters.h"
#include "handles.h"
#include "pending_list.h"
#include "unicode_text.h"

namespace fixture {

// UTF-16 text of UTF-8 (or plain ASCII) text, for the wide calls of the engine.
inline std::wstring W(const std::string& utf8) { return WideFromUtf8(utf8); }

inline bool WriteText(const std::string& path, const std::string& text) {
  UniqueFile file(CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return false;
  DWORD written = 0;
  const BOOL ok = WriteFile(file.get(), text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
  return ok && written == text.size();
}

inline std::string ReadText(const std::string& path) {
  UniqueFile file(
      CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr));
  if (!file) return "<missing>";
  std::string text;
  char chunk[4096];
  DWORD got = 0;
  while (ReadFile(file.get(), chunk, sizeof chunk, &got, nullptr) && got) text.append(chunk, got);
  return text;
}

// Gives the file the last write time when (UTC) and returns it as a file time.
inline FILETIME SetLastWriteTime(const std::string& path, const SYSTEMTIME& when) {
  FILETIME written{};
  SystemTimeToFileTime(&when, &written);
  UniqueFile file(CreateFileA(path.c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING, 0, nullptr));
  EXPECT_TRUE(file.valid()) << path;
  if (file) {
    EXPECT_TRUE(SetFileTime(file.get(), nullptr, nullptr, &written)) << path;
  }
  return written;
}

inline bool Exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

inline DWORD Attributes(const std::string& path) { return GetFileAttributesA(path.c_str()); }

// Creates path and every folder on the way to it.
inline void MakeFolders(const std::string& path) {
  for (size_t i = 3; i <= path.size(); ++i) {
    if (i == path.size() || path[i] == '\\') CreateDirectoryA(path.substr(0, i).c_str(), nullptr);
  }
}

// A file with its folders on the way.
inline bool MakeFile(const std::string& path, const std::string& text = "x") {
  const size_t slash = path.rfind('\\');
  if (slash != std::string::npos && slash > 3) MakeFolders(path.substr(0, slash));
  return WriteText(path, text);
}

// Looks every 50 ms whether condition() holds, for at most timeoutMs; true once it does. The machine
// is often loaded: callers give generous deadlines and say in their failure what did not happen.
template <typename Condition>
bool WaitUntil(Condition condition, DWORD timeoutMs) {
  const ULONGLONG deadline = GetTickCount64() + timeoutMs;
  for (;;) {
    if (condition()) return true;
    if (GetTickCount64() >= deadline) return false;
    Sleep(50);
  }
}

// Writes path again every half second until seen() holds, for at most timeoutMs. Wine watches inside
// a folder only from the moment it has handled the folder's creation, and says nothing about that
// moment: a write before it goes unseen, so the write is repeated until a watcher has seen one.
template <typename Seen>
bool WriteUntilSeen(const std::string& path, Seen seen, DWORD timeoutMs = 60000) {
  const ULONGLONG deadline = GetTickCount64() + timeoutMs;
  for (;;) {
    if (!WriteText(path, "probe")) return false;
    if (WaitUntil(seen, 500)) return true;
    if (GetTickCount64() >= deadline) return false;
  }
}

// Where the monitor looks for its configuration file: %APPDATA%\corvan\corvand.ini.
inline std::string ConfigFile() {
  char folder[MAX_PATH] = "";
  EXPECT_TRUE(SHGetSpecialFolderPathA(nullptr, folder, CSIDL_APPDATA, FALSE));
  return std::string(folder) + "\\corvan\\corvand.ini";
}

// Writes the configuration file, lines given without their CR LF.
inline void WriteConfigFile(const std::vector<std::string>& lines) {
  const std::string file = ConfigFile();
  CreateDirectoryA(file.substr(0, file.rfind('\\')).c_str(), nullptr);
  WritePrivateProfileStringA(nullptr, nullptr, nullptr, file.c_str());  // drop any cached copy
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  ASSERT_TRUE(WriteText(file, text)) << file;
}

// Every slot of a list in order, in UTF-8; a blank slot of the pending list as "".
inline std::vector<std::string> Items(const cString& list) {
  std::vector<std::string> out;
  for (int32_t i = 0; i < list.count; ++i) out.push_back(list.items[i] ? Utf8FromWide(list.items[i]) : "");
  return out;
}

// The paths queued in list, in order, without its blank slots, in UTF-8. Takes the pending-list lock, so that no
// watcher changes the list meanwhile.
inline std::vector<std::string> Queued(const cFiles& list = PendingFiles) {
  PendingListLock lock;
  std::vector<std::string> out;
  for (int32_t i = 0; i < list.count; ++i) {
    if (list.items[i] && list.items[i][0]) out.push_back(Utf8FromWide(list.items[i]));
  }
  return out;
}

// Everything below root: relative path -> content, folders as "<folder>". Read-only files are marked
// with a trailing " [r]" on their content. The writer's record of versions in each folder is left out:
// the tests that care read it themselves.
inline void Walk(const std::string& root, const std::string& relative, std::map<std::string, std::string>& out) {
  WIN32_FIND_DATAA found;
  const std::string folder = relative.empty() ? root : root + "\\" + relative;
  UniqueFind search(FindFirstFileA((folder + "\\*").c_str(), &found));
  if (!search) return;
  do {
    const std::string name = found.cFileName;
    if (name == "." || name == ".." || lstrcmpiA(name.c_str(), "cv~versions.lst") == 0) continue;
    const std::string rel = relative.empty() ? name : relative + "\\" + name;
    if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      out[rel] = "<folder>";
      Walk(root, rel, out);
    } else {
      std::string content = ReadText(root + "\\" + rel);
      if (found.dwFileAttributes & FILE_ATTRIBUTE_READONLY) content += " [r]";
      out[rel] = content;
    }
  } while (FindNextFileA(search.get(), &found));
}

inline std::map<std::string, std::string> Tree(const std::string& root) {
  std::map<std::string, std::string> out;
  Walk(root, "", out);
  return out;
}

inline std::string Describe(const std::map<std::string, std::string>& tree) {
  std::string text;
  for (const auto& item : tree) text += item.first + " = " + item.second + "\n";
  return text;
}

inline void RemoveTree(const std::string& root) {
  WIN32_FIND_DATAA found;
  UniqueFind search(FindFirstFileA((root + "\\*").c_str(), &found));
  if (search) {
    do {
      const std::string name = found.cFileName;
      if (name == "." || name == "..") continue;
      const std::string path = root + "\\" + name;
      if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        RemoveTree(path);
      } else {
        SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
        DeleteFileA(path.c_str());
      }
    } while (FindNextFileA(search.get(), &found));
    search.reset();
  }
  RemoveDirectoryA(root.c_str());
}

// A filter list as a configuration load leaves it: the entries (UTF-8) upper-cased, in order.
inline void FillList(cString& list, std::initializer_list<std::string> entries) {
  list.Clear();
  for (const std::string& e : entries) list.Add(W(e));
}

// Empties the five filter lists.
inline void ClearFilterLists() {
  for (cString* list : {static_cast<cString*>(&ExcludedFolders), static_cast<cString*>(&IncludedFolders),
                        static_cast<cString*>(&ExcludedTypes), static_cast<cString*>(&ExcludedFiles),
                        static_cast<cString*>(&IncludedFiles)}) {
    list->Clear();
  }
}

// BackupRoot and BackupRootPath as a configuration load leaves them: in upper case.
inline void SetBackupRoot(const char* folder) {
  std::free(BackupRoot);
  BackupRoot = static_cast<char*>(std::malloc(std::strlen(folder) + 1));
  std::strcpy(BackupRoot, folder);
  CharUpperA(BackupRoot);
  BackupRootPath = WideFromAnsi(BackupRoot);
}

// Fresh, empty folders for the running test, named after it: the source on U: and the backup folder
// on T:, which becomes BackupRoot.
inline void FreshTestFolders(std::string& source, std::string& backup) {
  const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
  source = "U:\\" + name;
  backup = "T:\\" + name;
  RemoveTree(source);
  RemoveTree(backup);
  MakeFolders(source);
  SetBackupRoot(backup.c_str());
}

}  // namespace fixture
