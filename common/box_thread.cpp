#include "box_thread.h"

#include <memory>
#include <utility>

#include "box_text.h"
#include "handles.h"
#include "unicode_text.h"

namespace {

constexpr UINT kProgramNameString = 1;
constexpr UINT kWarningBoxStyle = MB_OK | MB_ICONEXCLAMATION | MB_SETFOREGROUND;  // 0x10030

struct Box {
  std::atomic<bool>* open;
  std::wstring text;
};

// The thread owns its box and lowers the flag when the box is closed.
DWORD WINAPI BoxThread(LPVOID argument) {
  std::unique_ptr<Box> box(static_cast<Box*>(argument));
  wchar_t caption[64];
  if (!LoadStringW(GetModuleHandleW(nullptr), kProgramNameString, caption, sizeof caption / sizeof caption[0])) {
    lstrcpyW(caption, L"Corvana");
  }
  MessageBoxW(nullptr, BoxText(box->text).c_str(), caption, kWarningBoxStyle);
  *box->open = false;
  return 0;
}

}  // namespace

bool ShowWarningOnItsOwnThread(std::atomic<bool>& open, const std::string& ansiText) {
  return ShowWarningOnItsOwnThread(open, WideFromAnsi(ansiText));
}

bool ShowWarningOnItsOwnThread(std::atomic<bool>& open, std::wstring text) {
  if (open.exchange(true)) return false;
  auto* box = new Box{&open, std::move(text)};
  const UniqueHandle thread(CreateThread(nullptr, 0, BoxThread, box, 0, nullptr));
  if (!thread) {
    delete box;
    open = false;
    return false;
  }
  return true;
}
