#include "backup_folder.h"

#include <windows.h>

#include <atomic>
#include <cstdio>
#include <cstring>

#include "engine.h"
#include "handles.h"

namespace {

constexpr UINT kProductNameString = 1;    // "Corvana", loaded without LanguageOffset
constexpr UINT kRefusedFolderString = 6;  // + LanguageOffset; "%s" is the folder

std::atomic<bool> noticeOpen{false};

DWORD WINAPI NoticeThread(LPVOID parameter) {
  char* text = static_cast<char*>(parameter);
  char caption[64];
  if (!LoadStringA(GetModuleHandleA(nullptr), kProductNameString, caption, sizeof caption)) {
    lstrcpyA(caption, "Corvana");
  }
  MessageBoxA(nullptr, text, caption, MB_OK | MB_ICONEXCLAMATION | MB_SETFOREGROUND);
  delete[] text;
  noticeOpen = false;
  return 0;
}

class BoxNotice : public BackupFolderNotice {
 public:
  void Show(const char* folder) override {
    if (noticeOpen.exchange(true)) return;
    char format[512];
    if (!LoadStringA(GetModuleHandleA(nullptr), kRefusedFolderString + LanguageOffset, format, sizeof format)) {
      lstrcpyA(format, "The backup folder \"%s\" cannot be used. Nothing is backed up.");
    }
    const size_t bytes = std::strlen(format) + std::strlen(folder) + 1;
    char* text = new char[bytes];
    std::snprintf(text, bytes, format, folder);
    UniqueHandle thread(CreateThread(nullptr, 0, NoticeThread, text, 0, nullptr));
    if (!thread) {
      delete[] text;
      noticeOpen = false;
    }
  }
};

}  // namespace

BackupFolderNotice& BackupFolderNotice::Real() {
  static auto* notice = new BoxNotice;
  return *notice;
}
