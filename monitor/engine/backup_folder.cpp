#include "backup_folder.h"

#include <windows.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <vector>

#include "box_thread.h"
#include "engine.h"
#include "path_chars.h"

namespace {

constexpr UINT kRefusedFolderString = 6;   // + LanguageOffset; "%s" is the folder
constexpr int kMaxDepth = kPathBytes / 2;  // folders in a path of kPathBytes

// The length of the root of a full path ("X:\" or "\\server\share"), or 0 when it has none.
size_t RootLength(const char* path) {
  if (path[0] && path[1] == ':' && path[2] == '\\') {
    const char letter = path[0];
    return (letter >= 'A' && letter <= 'Z') || (letter >= 'a' && letter <= 'z') ? 3 : 0;
  }
  if (path[0] != '\\' || path[1] != '\\' || path[2] == '\0' || path[2] == '\\') return 0;
  const char* server = FindChar(path + 2, '\\');
  if (!server || server[1] == '\0' || server[1] == '\\') return 0;
  const char* share = FindChar(server + 1, '\\');
  return share ? static_cast<size_t>(share - path) : std::strlen(path);
}

// Replaces the part of full that exists (its longest existing folder) by its long name; the rest is
// kept as written, since a name that does not exist is no short name of anything.
void ExpandShortNames(char* full, size_t rootLength) {
  size_t cuts[kMaxDepth];  // the ends of the folders on the way, outwards from the root
  int depth = 0;
  const size_t length = std::strlen(full);
  for (const char* p = full + rootLength; *p && depth < kMaxDepth - 1; p = NextChar(p)) {
    if (*p == '\\' && p > full + rootLength) cuts[depth++] = static_cast<size_t>(p - full);
  }
  cuts[depth++] = length;
  for (int k = depth - 1; k >= 0; --k) {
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

bool CanonicalBackupFolder(const char* configured, char* out) {
  out[0] = '\0';
  char written[kPathBytes];
  if (std::strlen(configured) >= sizeof written) return false;
  size_t n = 0;
  for (const char* p = configured; *p;) {
    const char* next = NextChar(p);
    if (next - p == 1) {
      // Only a character of one byte can be a separator or a character that no folder name holds.
      const char c = *p;
      if (static_cast<unsigned char>(c) < 32 || std::strchr("*?\"<>|", c) || (c == ':' && n != 1)) return false;
      written[n++] = c == '/' ? '\\' : c;
    } else {
      while (p < next) written[n++] = *p++;
    }
    p = next;
  }
  written[n] = '\0';
  // Relative and drive-relative paths would depend on the current folder.
  if (RootLength(written) == 0) return false;

  char full[kPathBytes];
  const DWORD fullLength = GetFullPathNameA(written, sizeof full, full, nullptr);
  if (fullLength == 0 || fullLength >= sizeof full) return false;
  // Single separators, whatever the platform left (a network path keeps its leading pair).
  char* to = full + 2;
  bool afterSeparator = full[1] == '\\';
  for (const char* from = full + 2; *from;) {
    const char* next = NextChar(from);
    const bool separator = *from == '\\';
    if (!(separator && afterSeparator)) {
      while (from < next) *to++ = *from++;
    }
    afterSeparator = separator;
    from = next;
  }
  *to = '\0';
  const size_t fullRoot = RootLength(full);
  if (fullRoot == 0) return false;
  // A share is left as written: asking an absent server for long names can hold the load for long,
  // and network drives are never watched, so no copy below a share comes back queued.
  if (full[0] != '\\') ExpandShortNames(full, fullRoot);
  // At most one separator is left at the end: the collapse above made them single.
  const size_t length = std::strlen(full);
  if (length > fullRoot && EndsWithSeparator(full)) full[length - 1] = '\0';
  lstrcpynA(out, full, kPathBytes);
  return true;
}

BackupFolderNotice& BackupFolderNotice::Real() {
  static auto* notice = new BoxNotice;
  return *notice;
}
