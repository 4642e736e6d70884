#include "drive_mark.h"

#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include "handles.h"
#include "locks.h"
#include "path_chars.h"

namespace {

// A few drive folders per backup folder and a new backup folder a day at most: a short list.
constexpr size_t kMostRemembered = 64;

SRWLOCK markLock = SRWLOCK_INIT;
std::vector<std::string> marked;  // the drive folders this run has marked, in upper case

// Explains the file to whoever finds it; its content plays no part.
constexpr char kMarkText[] = "Corvana writes its backup copies of this drive into this folder.\r\n";

bool Remembered(const std::string& driveFolder) {
  for (const std::string& m : marked)
    if (m == driveFolder) return true;
  return false;
}

void Remember(const std::string& driveFolder) {
  if (marked.size() >= kMostRemembered) marked.erase(marked.begin());
  marked.push_back(driveFolder);
}

// Makes the mark unless it is there. A mark that exists is left as it is.
void LeaveMark(const std::string& driveFolder) {
  const std::string mark = driveFolder + "\\" + kDriveMarkName;
  UniqueFile file(
      CreateFileA(mark.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_NEW, FILE_ATTRIBUTE_HIDDEN, nullptr));
  if (!file) return;
  DWORD written = 0;
  WriteFile(file.get(), kMarkText, sizeof kMarkText - 1, &written, nullptr);
}

}  // namespace

void MarkDriveFolder(const char* folder, const char* target, bool foldersMade) {
  // The drive folder is target up to the separator after the folder and the drive letter.
  const size_t folderLength = std::strlen(folder) + (EndsWithSeparator(folder) ? 0 : 1);
  if (std::strncmp(folder, target, std::strlen(folder)) != 0 || std::strlen(target) <= folderLength + 1 ||
      target[folderLength + 1] != '\\')
    return;
  std::string driveFolder(target, folderLength + 1);
  CharUpperBuffA(&driveFolder[0], static_cast<DWORD>(driveFolder.size()));

  bool known = false;
  {
    ExclusiveLock held(markLock);
    known = Remembered(driveFolder);
    if (!known) Remember(driveFolder);
  }
  if (!known || foldersMade) LeaveMark(driveFolder);
}

void ForgetMarkedDriveFolders() {
  ExclusiveLock held(markLock);
  marked.clear();
}
