#include "member_names.h"

#include <windows.h>

#include "code_pages.h"
#include "zip_records.h"

namespace {

bool is_separator(char c) { return c == '/' || c == '\\'; }

// name with every separator written as '\'; false when it does not fit a record's name field.
bool with_backslashes(const char* name, char (&out)[kMaxNameBytes + 1]) {
  uint32_t i = 0;
  for (const char* p = name; *p;) {
    const char* next = next_char(text_kind::kOem, p);
    if (i + (next - p) > kMaxNameBytes) return false;
    if (next - p == 1 && is_separator(*p))
      out[i++] = '\\';
    else
      while (p < next) out[i++] = *p++;
    p = next;
  }
  out[i] = '\0';
  return true;
}

// Length in bytes of the character at name[i] within length: 2 for a lead byte with its trail byte.
uint32_t char_bytes(const char* name, uint32_t i, uint32_t length) {
  if (i + 1 < length && IsDBCSLeadByteEx(code_page_of(text_kind::kOem), static_cast<BYTE>(name[i]))) return 2;
  return 1;
}

}  // namespace

void name_to_slashes(char* name, uint32_t length) {
  for (uint32_t i = 0; i < length;) {
    uint32_t n = char_bytes(name, i, length);
    if (n == 1 && name[i] == '\\') name[i] = '/';
    i += n;
  }
}

bool same_member_name(const char* a, const char* b) {
  char left[kMaxNameBytes + 1], right[kMaxNameBytes + 1];
  if (!with_backslashes(a, left) || !with_backslashes(b, right)) return false;
  return lstrcmpiA(left, right) == 0;
}

bool equal_but_separators(const char* a, const char* b, uint32_t length) {
  for (uint32_t i = 0; i < length;) {
    uint32_t n = char_bytes(a, i, length);
    if (n == 2) {
      if (a[i] != b[i] || a[i + 1] != b[i + 1]) return false;
    } else if (a[i] != b[i] && !(is_separator(a[i]) && is_separator(b[i]))) {
      return false;
    }
    i += n;
  }
  return true;
}
