#include "user_text.h"

#include <cstdio>
#include <cstring>

#include "engine.h"

namespace {

constexpr int kLongestText = 1024;  // the longest text of the table, with room to spare

struct MomentField {
  const char* token;
  int digits;
};

}  // namespace

std::string UserText(UINT id) {
  char text[kLongestText];
  const int length = LoadStringA(GetModuleHandleA(nullptr), id + static_cast<UINT>(LanguageOffset), text, sizeof text);
  return length > 0 ? std::string(text, static_cast<size_t>(length)) : std::string();
}

std::string MomentText(const SYSTEMTIME& local, const std::string& pattern) {
  const MomentField fields[] = {{"YYYY", 4}, {"MM", 2}, {"DD", 2}, {"hh", 2}, {"mm", 2}, {"ss", 2}};
  const WORD values[] = {local.wYear, local.wMonth, local.wDay, local.wHour, local.wMinute, local.wSecond};
  std::string text;
  for (size_t i = 0; i < pattern.size();) {
    bool replaced = false;
    for (size_t f = 0; f < sizeof fields / sizeof fields[0] && !replaced; ++f) {
      const size_t length = std::strlen(fields[f].token);
      if (pattern.compare(i, length, fields[f].token) != 0) continue;
      char number[8];
      std::snprintf(number, sizeof number, "%0*u", fields[f].digits, static_cast<unsigned>(values[f]));
      text += number;
      i += length;
      replaced = true;
    }
    if (!replaced) text += pattern[i++];
  }
  return text;
}
