#include "drive_mark.h"

#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include "handles.h"
#include "locks.h"
#include "path_chars.h"
#include "unicode_text.h"
#include "wide_path.h"

namespace {

// A few drive folders per backup folder and a new backup folder a day at most: a short list.
constexpr size_t kMostRemembered = 64;

SRWLOCK markLock = SRWLOCK_INIT;
std::vector<std::wstring> marked;  // the drive folders this run has marked, in upper case

// Explains the file to whoever finds it; its content plays no part.
constexpr char kMarkText[] = "Corvana writes its backup copies of this drive into this folder.\r\n";

bool Remembered(const std::wstring& driveFolder) {
  for (const std::wstring& m : marked)
    if (m == driveFolder) return true;
  return false;
}

void Remember(const std::wstring& driveFolder) {
  if (marked.size() >= kMostRemembered) marked.erase(marked.begin());
  marked.push_back(driveFolder);
}

// Makes the mark unless it is there. A mark that exists is left as it is.
void LeaveMark(const std::wstring& driveFolder) {
  const std::wstring mark = driveFolder + L"\\" + WideFromAnsi(kDriveMarkName);
  UniqueFile file(CreateFileW(WidePath(mark).ForPlatform().c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_HIDDEN, nullptr));
  if (!file) return;
  DWORD written = 0;
  WriteFile(file.get(), kMarkText, sizeof kMarkText - 1, &written, nullptr);
}

}  // namespace

void MarkDriveFolder(const std::wstring& folder, const std::wstring& target, bool foldersMade) {
  // The drive folder is target up to the separator after the folder and the drive letter.
  const bool separated = !folder.empty() && folder.back() == L'\\';
  const size_t folderLength = folder.size() + (separated ? 0 : 1);
  if (target.compare(0, folder.size(), folder) != 0 || target.size() <= folderLength + 1 ||
      target[folderLength + 1] != L'\\')
    return;
  std::wstring driveFolder = target.substr(0, folderLength + 1);
  CharUpperBuffW(&driveFolder[0], static_cast<DWORD>(driveFolder.size()));

  bool known = false;
  {
    ExclusiveLock held(markLock);
    known = Remembered(driveFolder);
    if (!known) Remember(driveFolder);
  }
  if (!known || foldersMade) LeaveMark(driveFolder);
}

void MarkDriveFolder(const char* folder, const char* target, bool foldersMade) {
  // The ANSI form walks a double-byte code page by character: its folder may end in a trail byte of "\".
  const size_t folderLength = std::strlen(folder) + (EndsWithSeparator(folder) ? 0 : 1);
  if (std::strncmp(folder, target, std::strlen(folder)) != 0 || std::strlen(target) <= folderLength + 1 ||
      target[folderLength + 1] != '\\')
    return;
  const std::wstring wideFolder = WideFromAnsi(std::string(target, folderLength + 1));
  // The wide form finds the drive folder again: the folder is wideFolder without its letter.
  MarkDriveFolder(wideFolder.substr(0, wideFolder.size() - 2), wideFolder + L"\\", foldersMade);
}

void ForgetMarkedDriveFolders() {
  ExclusiveLock held(markLock);
  marked.clear();
}
