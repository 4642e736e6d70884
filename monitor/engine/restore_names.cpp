#include "restore_names.h"

#include <windows.h>

#include <cwctype>

namespace {

bool IsAsciiLetter(wchar_t c) { return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z'); }

wchar_t UpperAscii(wchar_t c) { return c >= L'a' && c <= L'z' ? static_cast<wchar_t>(c - L'a' + L'A') : c; }

// The platform maps these names to devices in every folder, whatever type follows them; a trailing
// digit may also be a superscript one.
bool IsDeviceName(const std::wstring& part) {
  std::wstring stem = part.substr(0, part.find(L'.'));
  while (!stem.empty() && (stem.back() == L' ')) stem.pop_back();
  std::wstring upper;
  for (wchar_t c : stem) upper += UpperAscii(c);
  static const wchar_t* const kPlain[] = {L"CON", L"PRN", L"AUX", L"NUL", L"CONIN$", L"CONOUT$"};
  for (const wchar_t* name : kPlain)
    if (upper == name) return true;
  if (upper.size() == 4 && (upper.compare(0, 3, L"COM") == 0 || upper.compare(0, 3, L"LPT") == 0)) {
    const wchar_t digit = upper[3];
    return (digit >= L'0' && digit <= L'9') || digit == L'\u00B9' || digit == L'\u00B2' || digit == L'\u00B3';
  }
  return false;
}

}  // namespace

NameRefusal RefusalOfNamePart(const std::wstring& part) {
  if (part.empty()) return NameRefusal::kRoot;
  if (part == L"." || part == L"..") return NameRefusal::kParent;
  if (part.find(L':') != std::wstring::npos) return NameRefusal::kStream;
  for (wchar_t c : part)
    if (c < 0x20 || c == L'<' || c == L'>' || c == L'"' || c == L'|' || c == L'?' || c == L'*' || c == L'\\' ||
        c == L'/')
      return NameRefusal::kBadCharacter;
  // The platform drops a trailing dot or space, so the file would land under another name.
  if (part.back() == L'.' || part.back() == L' ') return NameRefusal::kBadCharacter;
  if (IsDeviceName(part)) return NameRefusal::kDevice;
  return NameRefusal::kNone;
}

NameRefusal RefusalOfRelativeName(const std::wstring& relative) {
  const std::wstring name = WithBackslashes(relative);
  if (name.empty() || name[0] == L'\\') return NameRefusal::kRoot;
  if (name.size() >= 2 && IsAsciiLetter(name[0]) && name[1] == L':') return NameRefusal::kDrive;
  size_t start = 0;
  for (;;) {
    const size_t end = name.find(L'\\', start);
    const NameRefusal part = RefusalOfNamePart(name.substr(start, end == std::wstring::npos ? end : end - start));
    if (part != NameRefusal::kNone) return part;
    if (end == std::wstring::npos) return NameRefusal::kNone;
    start = end + 1;
  }
}

std::wstring WithBackslashes(std::wstring relative) {
  for (wchar_t& c : relative)
    if (c == L'/') c = L'\\';
  return relative;
}
