#include "box_thread.h"

#include <memory>
#include <utility>

#include "handles.h"

namespace {

constexpr UINT kProgramNameString = 1;
constexpr UINT kWarningBoxStyle = MB_OK | MB_ICONEXCLAMATION | MB_SETFOREGROUND;  // 0x10030

struct Box {
  std::atomic<bool>* open;
  std::string text;
};

// The thread owns its box and lowers the flag when the box is closed.
DWORD WINAPI BoxThread(LPVOID argument) {
  std::unique_ptr<Box> box(static_cast<Box*>(argument));
  char caption[64];
  if (!LoadStringA(GetModuleHandleA(nullptr), kProgramNameString, caption, sizeof caption)) {
    lstrcpyA(caption, "Corvana");
  }
  MessageBoxA(nullptr, box->text.c_str(), caption, kWarningBoxStyle);
  *box->open = false;
  return 0;
}

}  // namespace

bool ShowWarningOnItsOwnThread(std::atomic<bool>& open, std::string text) {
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
