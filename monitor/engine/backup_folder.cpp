#include "backup_folder.h"

#include <windows.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <vector>

#include "box_thread.h"
#include "engine.h"

namespace {

constexpr UINT kRefusedFolderString = 6;  // + LanguageOffset; "%s" is the folder

std::atomic<bool> noticeOpen{false};

class BoxNotice : public BackupFolderNotice {
 public:
  void Show(const char* folder) override {
    if (noticeOpen) return;
    char format[512];
    if (!LoadStringA(GetModuleHandleA(nullptr), kRefusedFolderString + LanguageOffset, format, sizeof format)) {
      lstrcpyA(format, "The backup folder \"%s\" cannot be used. Nothing is backed up.");
    }
    const size_t bytes = std::strlen(format) + std::strlen(folder) + 1;
    std::vector<char> text(bytes);
    std::snprintf(text.data(), bytes, format, folder);
    ShowWarningOnItsOwnThread(noticeOpen, text.data());
  }
};

}  // namespace

BackupFolderNotice& BackupFolderNotice::Real() {
  static auto* notice = new BoxNotice;
  return *notice;
}
