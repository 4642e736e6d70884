#include "stored_text.h"

#include <windows.h>

#include "handles.h"
#include "unicode_text.h"
#include "wide_path.h"

const char kUtf8Mark[] = "\xEF\xBB\xBF";

bool StartsWithUtf8Mark(const std::string& bytes) { return bytes.compare(0, kUtf8MarkBytes, kUtf8Mark) == 0; }

std::string StoredTextBytes(const std::wstring& text) { return kUtf8Mark + Utf8FromWide(text); }

std::wstring TextOfStoredBytes(const std::string& bytes) {
  if (StartsWithUtf8Mark(bytes)) return WideFromUtf8(bytes.substr(kUtf8MarkBytes));
  return WideFromAnsi(bytes);
}

bool ReadSmallFile(const std::wstring& path, uint64_t mostBytes, std::string* bytes) {
  bytes->clear();
  UniqueFile file(CreateFileW(WidePath(path).ForPlatform().c_str(), GENERIC_READ,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return false;
  LARGE_INTEGER size{};
  if (!GetFileSizeEx(file.get(), &size)) return false;
  if (static_cast<uint64_t>(size.QuadPart) > mostBytes) {
    SetLastError(ERROR_FILE_TOO_LARGE);
    return false;
  }
  bytes->assign(static_cast<size_t>(size.QuadPart), '\0');
  DWORD got = 0;
  if (!bytes->empty() && !ReadFile(file.get(), &(*bytes)[0], static_cast<DWORD>(bytes->size()), &got, nullptr))
    return false;
  bytes->resize(got);
  return true;
}
