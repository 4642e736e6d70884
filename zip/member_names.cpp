#include "member_names.h"

#include <windows.h>

#include "zip_records.h"

namespace {

bool is_separator(char c) { return c == '/' || c == '\\'; }

// name with every separator written as '\'; false when it does not fit a record's name field.
bool with_backslashes(const char* name, char (&out)[kMaxNameBytes + 1]) {
  uint32_t i = 0;
  for (; name[i]; ++i) {
    if (i >= kMaxNameBytes) return false;
    out[i] = is_separator(name[i]) ? '\\' : name[i];
  }
  out[i] = '\0';
  return true;
}

}  // namespace

void name_to_slashes(char* name, uint32_t length) {
  for (uint32_t i = 0; i < length; ++i)
    if (name[i] == '\\') name[i] = '/';
}

bool same_member_name(const char* a, const char* b) {
  char left[kMaxNameBytes + 1], right[kMaxNameBytes + 1];
  if (!with_backslashes(a, left) || !with_backslashes(b, right)) return false;
  return lstrcmpiA(left, right) == 0;
}

bool equal_but_separators(const char* a, const char* b, uint32_t length) {
  for (uint32_t i = 0; i < length; ++i) {
    if (a[i] == b[i]) continue;
    if (!is_separator(a[i]) || !is_separator(b[i])) return false;
  }
  return true;
}
