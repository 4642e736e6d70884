#include "backup_folder_rule.h"

#include <windows.h>

#include <cstdio>
#include <cstring>

#include "unicode_text.h"
#include "wide_path.h"

namespace {

constexpr int kMaxDepth = MAX_PATH / 2;  // folders in a path of MAX_PATH bytes

// The code page of the file functions (ANSI, or OEM when so set).
bool IsLeadByte(unsigned char byte) { return IsDBCSLeadByteEx(AreFileApisANSI() ? CP_ACP : CP_OEMCP, byte) != 0; }

// The character after the one at p; p itself at the terminator. A lead byte before the terminator
// stands alone.
const char* NextChar(const char* p) {
  if (*p == '\0') return p;
  if (IsLeadByte(static_cast<unsigned char>(*p)) && p[1] != '\0') return p + 2;
  return p + 1;
}

const char* FindChar(const char* p, char c) {
  for (; *p; p = NextChar(p)) {
    if (*p == c) return p;
  }
  return nullptr;
}

bool EndsWithSeparator(const char* path) {
  const char* last = nullptr;
  for (const char* p = path; *p; p = NextChar(p)) last = p;
  return last && *last == '\\';
}

bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// The length of the root of a full path ("X:\" or "\\server\share"), or 0 when it has none.
size_t RootLength(const char* path) {
  if (path[0] && path[1] == ':' && path[2] == '\\') return IsLetter(path[0]) ? 3 : 0;
  if (path[0] != '\\' || path[1] != '\\' || path[2] == '\0' || path[2] == '\\') return 0;
  const char* server = FindChar(path + 2, '\\');
  if (!server || server[1] == '\0' || server[1] == '\\') return 0;
  const char* share = FindChar(server + 1, '\\');
  return share ? static_cast<size_t>(share - path) : std::strlen(path);
}

// True for a name the platform takes for a device wherever it stands: the part before the first dot,
// without the spaces at its end, is CON, PRN, AUX, NUL, COM1 to COM9 or LPT1 to LPT9, in any case.
bool IsDeviceName(const char* name, size_t length) {
  const char* dot = static_cast<const char*>(std::memchr(name, '.', length));
  size_t stem = dot ? static_cast<size_t>(dot - name) : length;
  while (stem > 0 && name[stem - 1] == ' ') --stem;
  char upper[5] = {};
  if (stem < 3 || stem > 4) return false;
  for (size_t k = 0; k < stem; ++k) upper[k] = name[k] >= 'a' && name[k] <= 'z' ? name[k] - 'a' + 'A' : name[k];
  if (stem == 3) {
    static const char kDevices[][4] = {"CON", "PRN", "AUX", "NUL"};
    for (const char* device : kDevices) {
      if (std::memcmp(upper, device, 3) == 0) return true;
    }
    return false;
  }
  return (std::memcmp(upper, "COM", 3) == 0 || std::memcmp(upper, "LPT", 3) == 0) && upper[3] >= '1' && upper[3] <= '9';
}

// The text with every "/" made "\", into out (MAX_PATH bytes); the fault of its characters, or kNone.
FolderTextFault WrittenForm(const char* text, char* out) {
  out[0] = '\0';
  if (std::strlen(text) > kMostBackupFolderBytes) return FolderTextFault::kTooLong;
  size_t n = 0;
  for (const char* p = text; *p;) {
    const char* next = NextChar(p);
    if (next - p == 1) {
      // Only a character of one byte can be a separator or a character that no folder name holds.
      const char c = *p;
      if (static_cast<unsigned char>(c) < 32 || std::strchr("*?\"<>|", c)) return FolderTextFault::kForbiddenCharacter;
      if (c == ':' && n != 1) return FolderTextFault::kStrayColon;
      out[n++] = c == '/' ? '\\' : c;
    } else {
      while (p < next) out[n++] = *p++;
    }
    p = next;
  }
  out[n] = '\0';
  return FolderTextFault::kNone;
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
    char head[MAX_PATH];
    std::memcpy(head, full, cut);
    head[cut] = '\0';
    char longName[MAX_PATH];
    const DWORD n = GetLongPathNameA(head, longName, sizeof longName);
    if (n == 0 || n >= sizeof longName) continue;
    if (n + (length - cut) >= static_cast<size_t>(MAX_PATH)) return;
    std::memmove(full + n, full + cut, length - cut + 1);
    std::memcpy(full, longName, n);
    return;
  }
}

}  // namespace

FolderTextFault BackupFolderTextFault(const char* text) {
  char written[MAX_PATH];
  const FolderTextFault fault = WrittenForm(text, written);
  if (fault != FolderTextFault::kNone) return fault;
  // Relative and drive-relative paths would depend on the current folder.
  const size_t root = RootLength(written);
  if (root == 0) return FolderTextFault::kNotFullPath;
  // "\\.\" is the platform's own name space of devices, not a server.
  if (written[0] == '\\' && written[2] == '.' && written[3] == '\\') return FolderTextFault::kDeviceName;
  // Every part below a drive root, and a share's name, is a name of its own.
  const char* part = written[0] == '\\' ? FindChar(written + 2, '\\') + 1 : written + root;
  while (*part) {
    const char* end = FindChar(part, '\\');
    const size_t length = end ? static_cast<size_t>(end - part) : std::strlen(part);
    if (IsDeviceName(part, length)) return FolderTextFault::kDeviceName;
    if (!end) break;
    part = end + 1;
  }
  return FolderTextFault::kNone;
}

bool CanonicalBackupFolder(const char* configured, char* out) {
  out[0] = '\0';
  if (BackupFolderTextFault(configured) != FolderTextFault::kNone) return false;
  char written[MAX_PATH];
  WrittenForm(configured, written);

  char full[MAX_PATH];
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
  lstrcpynA(out, full, MAX_PATH);
  return true;
}

bool DatedBackupFolder(const char* folder, const SYSTEMTIME& day, char* out, size_t outBytes) {
  if (outBytes == 0) return false;
  const int n = std::snprintf(out, outBytes, "%s%02d%02d", folder, day.wMonth, day.wDay);
  if (n <= 0 || static_cast<size_t>(n) >= outBytes) {
    out[0] = '\0';
    return false;
  }
  return true;
}

namespace {

// The shape the rule of the monitor checks, for a text the code page cannot hold: the rule looks only at
// separators, colons, dots, spaces, the characters no name holds and its length, all of them ASCII;
// every other unit stands as a letter.
std::string ShapeOf(const std::wstring& text) {
  std::string shape;
  for (wchar_t c : text) shape += c < 0x80 ? static_cast<char>(c) : 'x';
  return shape;
}

// The wide canonical form, as CanonicalBackupFolder makes the ANSI one: the full path with single
// separators, the part that exists under its long name, no separator at the end but a drive root's.
std::wstring WideCanonical(const std::wstring& expanded) {
  std::wstring written = expanded;
  for (wchar_t& c : written)
    if (c == L'/') c = L'\\';
  DWORD size = GetFullPathNameW(written.c_str(), 0, nullptr, nullptr);
  if (size == 0) return std::wstring();
  std::wstring full(size, L'\0');
  DWORD n = GetFullPathNameW(written.c_str(), size, &full[0], nullptr);
  if (n == 0 || n >= size) return std::wstring();
  full.resize(n);
  std::wstring single = full.substr(0, 2);
  for (size_t i = 2; i < full.size(); ++i)
    if (!(full[i] == L'\\' && single.back() == L'\\')) single += full[i];
  const bool share = single.compare(0, 2, L"\\\\") == 0;
  if (!share) {
    // The longest existing head gets its long name; the rest stays as written.
    for (size_t cut = single.size(); cut > 3;) {
      const std::wstring head = single.substr(0, cut);
      const DWORD longSize = GetLongPathNameW(head.c_str(), nullptr, 0);
      std::wstring longName(longSize, L'\0');
      const DWORD got = longSize ? GetLongPathNameW(head.c_str(), &longName[0], longSize) : 0;
      if (got != 0 && got < longSize) {
        longName.resize(got);
        single = longName + single.substr(cut);
        break;
      }
      const size_t previous = single.rfind(L'\\', cut - 1);
      if (previous == std::wstring::npos || previous <= 2) break;
      cut = previous;
    }
  }
  const size_t root = share ? 2 : 3;
  if (single.size() > root && single.back() == L'\\') single.pop_back();
  return single;
}

}  // namespace

FolderTextFault BackupFolderTextFault(const std::wstring& text) {
  std::string ansi;
  if (AnsiFromWide(text, &ansi)) return BackupFolderTextFault(ansi.c_str());
  return BackupFolderTextFault(ShapeOf(text).c_str());
}

bool CanonicalBackupFolder(const std::wstring& configured, std::wstring* out) {
  out->clear();
  if (configured.size() >= kPlainPathChars) return false;
  std::string ansi;
  if (AnsiFromWide(configured, &ansi)) {
    char canonical[MAX_PATH];
    if (!CanonicalBackupFolder(ansi.c_str(), canonical)) return false;
    *out = WideFromAnsi(canonical);
    return true;
  }
  if (BackupFolderTextFault(ShapeOf(configured).c_str()) != FolderTextFault::kNone) return false;
  *out = WideCanonical(configured);
  return !out->empty();
}
