#include "stored_text.h"

#include "unicode_text.h"

const char kUtf8Mark[] = "\xEF\xBB\xBF";

bool StartsWithUtf8Mark(const std::string& bytes) { return bytes.compare(0, kUtf8MarkBytes, kUtf8Mark) == 0; }

std::string StoredTextBytes(const std::wstring& text) { return kUtf8Mark + Utf8FromWide(text); }

std::wstring TextOfStoredBytes(const std::string& bytes) {
  if (StartsWithUtf8Mark(bytes)) return WideFromUtf8(bytes.substr(kUtf8MarkBytes));
  return WideFromAnsi(bytes);
}
