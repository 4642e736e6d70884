// What a restore at the original place keeps first: the one-file restore's rule (the versions
// window's), through the writer, which is ANSI until it is converted.
#include <windows.h>

#include "backup_writer.h"
#include "drive_mark.h"
#include "engine.h"
#include "handles.h"
#include "restore_run.h"
#include "unicode_text.h"
#include "wide_path.h"

namespace {

bool SameContent(const char* a, const char* b) {
  UniqueFile fa(CreateFileA(a, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr));
  UniqueFile fb(CreateFileA(b, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr));
  if (!fa || !fb) return false;
  LARGE_INTEGER sa, sb;
  if (!GetFileSizeEx(fa.get(), &sa) || !GetFileSizeEx(fb.get(), &sb) || sa.QuadPart != sb.QuadPart) return false;
  char ba[16384], bb[16384];
  for (;;) {
    DWORD ra = 0, rb = 0;
    if (!ReadFile(fa.get(), ba, sizeof ba, &ra, nullptr) || !ReadFile(fb.get(), bb, sizeof bb, &rb, nullptr) ||
        ra != rb)
      return false;
    if (ra == 0) return true;
    if (memcmp(ba, bb, ra) != 0) return false;
  }
}

}  // namespace

bool BackUpBeforeRestoring(const std::wstring& path) {
  if (GetFileAttributesW(WidePath(path).ForPlatform().c_str()) == INVALID_FILE_ATTRIBUTES) return true;
  std::string original;
  if (!AnsiFromWide(path, &original)) return false;  // merge: wide (the writer cannot name it yet)
  PendingListHold hold;                              // no drain meanwhile: both shift the versions
  const char* folder = ChooseBackupFolder();
  char target[kPathBytes];
  if (!BackupPathOf(folder, original.c_str(), target)) return false;  // merge: wide
  if (SameContent(original.c_str(), target)) return true;
  bool foldersMade = false;
  if (!CreateBackupFolders(target, &foldersMade)) return false;  // merge: wide
  MarkDriveFolder(folder, target, foldersMade);
  return BackupFile(original.c_str(), target) == 0;  // merge: wide
}
