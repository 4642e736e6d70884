#include "backup_folder.h"

#include <windows.h>

#include <atomic>
#include <cstdio>
#include <cstring>

#include "engine.h"

namespace {

constexpr UINT kProductNameString = 1;     // "Corvana", loaded without LanguageOffset
constexpr UINT kRefusedFolderString = 6;   // + LanguageOffset; "%s" is the folder
constexpr int kMaxDepth = kPathBytes / 2;  // folders in a path of kPathBytes

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// The length of the root of a full path ("X:\" or "\\server\share"), or 0 when it has none.
size_t RootLength(const char* path) {
  if (path[0] && path[1] == ':' && path[2] == '\\') {
    const char letter = path[0];
    return (letter >= 'A' && letter <= 'Z') || (letter >= 'a' && letter <= 'z') ? 3 : 0;
  }
  if (path[0] != '\\' || path[1] != '\\' || path[2] == '\0' || path[2] == '\\') return 0;
  const char* server = std::strchr(path + 2, '\\');
  if (!server || server[1] == '\0' || server[1] == '\\') return 0;
  const char* share = std::strchr(server + 1, '\\');
  return share ? static_cast<size_t>(share - path) : std::strlen(path);
}

// Replaces the part of full that exists (its longest existing folder) by its long name; the rest is
// kept as written, since a name that does not exist is no short name of anything.
void ExpandShortNames(char* full, size_t rootLength) {
  size_t cuts[kMaxDepth];
  int depth = 0;
  const size_t length = std::strlen(full);
  cuts[depth++] = length;
  for (size_t i = length; i > rootLength && depth < kMaxDepth; --i) {
    if (full[i - 1] == '\\') cuts[depth++] = i - 1;
  }
  for (int k = 0; k < depth; ++k) {
    const size_t cut = cuts[k];
    char head[kPathBytes];
    std::memcpy(head, full, cut);
    head[cut] = '\0';
    char longName[kPathBytes];
    const DWORD n = GetLongPathNameA(head, longName, sizeof longName);
    if (n == 0 || n >= sizeof longName) continue;
    if (n + (length - cut) >= static_cast<size_t>(kPathBytes)) return;
    std::memmove(full + n, full + cut, length - cut + 1);
    std::memcpy(full, longName, n);
    return;
  }
}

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
    HANDLE thread = CreateThread(nullptr, 0, NoticeThread, text, 0, nullptr);
    if (thread) {
      CloseHandle(thread);
    } else {
      delete[] text;
      noticeOpen = false;
    }
  }
};

}  // namespace

bool CanonicalBackupFolder(const char* configured, char* out) {
  out[0] = '\0';
  char written[kPathBytes];
  if (std::strlen(configured) >= sizeof written) return false;
  size_t n = 0;
  for (const char* p = configured; *p; ++p) written[n++] = IsSeparator(*p) ? '\\' : *p;
  written[n] = '\0';
  // Relative and drive-relative paths would depend on the current folder.
  const size_t root = RootLength(written);
  if (root == 0) return false;
  for (size_t i = 0; i < n; ++i) {
    const char c = written[i];
    if (static_cast<unsigned char>(c) < 32 || std::strchr("*?\"<>|", c) || (c == ':' && i != 1)) return false;
  }

  char full[kPathBytes];
  const DWORD fullLength = GetFullPathNameA(written, sizeof full, full, nullptr);
  if (fullLength == 0 || fullLength >= sizeof full) return false;
  // Single separators, whatever the platform left (a network path keeps its leading pair).
  char* to = full + 2;
  for (const char* from = full + 2; *from; ++from) {
    if (*from == '\\' && to[-1] == '\\') continue;
    *to++ = *from;
  }
  *to = '\0';
  const size_t fullRoot = RootLength(full);
  if (fullRoot == 0) return false;
  ExpandShortNames(full, fullRoot);
  size_t length = std::strlen(full);
  while (length > fullRoot && full[length - 1] == '\\') full[--length] = '\0';
  lstrcpynA(out, full, kPathBytes);
  return true;
}

BackupFolderNotice& BackupFolderNotice::Real() {
  static auto* notice = new BoxNotice;
  return *notice;
}
