#include "backup_folder.h"

#include <windows.h>

#include <atomic>

#include "box_thread.h"
#include "engine.h"
#include "unicode_text.h"

namespace {

constexpr UINT kRefusedFolderString = 6;  // + LanguageOffset; "%s" is the folder

std::atomic<bool> noticeOpen{false};

class BoxNotice : public BackupFolderNotice {
 public:
  void Show(const std::wstring& folder) override {
    if (noticeOpen) return;
    wchar_t format[512];
    if (!LoadStringW(GetModuleHandleW(nullptr), kRefusedFolderString + LanguageOffset, format,
                     sizeof format / sizeof format[0])) {
      lstrcpyW(format, L"The backup folder \"%s\" cannot be used. Nothing is backed up.");
    }
    // The folder stands where the text has its "%s".
    std::wstring text = format;
    const size_t at = text.find(L"%s");
    if (at != std::wstring::npos) text.replace(at, 2, folder);
    ShowWarningOnItsOwnThread(noticeOpen, text);
  }
};

}  // namespace

void BackupFolderNotice::Show(const char* folder) { Show(WideFromAnsi(folder)); }

BackupFolderNotice& BackupFolderNotice::Real() {
  static auto* notice = new BoxNotice;
  return *notice;
}
