#include "member_names.h"

#include <windows.h>

#include <cstring>
#include <cwchar>

#include "code_pages.h"
#include "crc32.h"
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

constexpr uint16_t kUnicodePathField = 0x7075;

void wide_to_backslashes(wchar_t* text) {
  for (; *text; ++text)
    if (*text == L'/') *text = L'\\';
}

// The Unicode path field's text in extra (length bytes) when its CRC-32 is that of the stored name.
bool unicode_path_field(const uint8_t* extra, uint32_t length, const zip_entry& entry,
                        wchar_t (&out)[kMaxNameBytes + 1]) {
  for (uint32_t at = 0; extra && at + 4 <= length;) {
    const uint32_t id = get16(extra + at), size = get16(extra + at + 2);
    if (at + 4 + size > length) return false;
    const uint8_t* field = extra + at + 4;
    if (id == kUnicodePathField && size >= 5 && field[0] == 1) {
      const uint32_t name_crc =
          crc32_value(crc32_add(kCrc32Start, reinterpret_cast<const uint8_t*>(entry.name), entry.name_length));
      if (get32(field + 1) != name_crc) return false;  // the name was changed after the field was written
      return bytes_to_wide(CP_UTF8, reinterpret_cast<const char*>(field + 5), size - 5, out, kMaxNameBytes + 1) &&
             out[0] != L'\0';
    }
    at += 4 + size;
  }
  return false;
}

}  // namespace

bool stored_member_name(const char* utf8_name, char (&out)[kMaxNameBytes + 1], uint32_t& length, bool& utf8,
                        wchar_t (&wide)[kMaxNameBytes + 1]) {
  out[0] = '\0';
  length = 0;
  utf8 = false;
  if (!utf8_to_wide(utf8_name, wide, kMaxNameBytes + 1) || wide[0] == L'\0') return false;
  wchar_t slashed[kMaxNameBytes + 1];
  std::wcscpy(slashed, wide);
  for (wchar_t* p = slashed; *p; ++p)
    if (*p == L'\\') *p = L'/';
  wide_to_backslashes(wide);
  if (!wide_to_exact_oem(slashed, out, sizeof out)) {
    if (!wide_to_utf8(slashed, out, sizeof out)) return false;
    utf8 = true;
  }
  length = static_cast<uint32_t>(std::strlen(out));
  return length > 0;
}

bool unicode_member_name(const zip_entry& entry, wchar_t (&out)[kMaxNameBytes + 1]) {
  out[0] = L'\0';
  bool ok = false;
  if (entry.flags & kFlagUtf8)
    ok = bytes_to_wide(CP_UTF8, entry.name, entry.name_length, out, kMaxNameBytes + 1);
  else
    ok = unicode_path_field(entry.central_extra, entry.central_extra_length, entry, out) ||
         unicode_path_field(entry.local_extra, entry.local_extra_length, entry, out) ||
         bytes_to_wide(code_page_of(text_kind::kOem), entry.name, entry.name_length, out, kMaxNameBytes + 1);
  if (!ok) {
    out[0] = L'\0';
    return false;
  }
  wide_to_backslashes(out);
  return true;
}

bool same_unicode_name(const wchar_t* a, const wchar_t* b) {
  return CompareStringOrdinal(a, -1, b, -1, TRUE) == CSTR_EQUAL;
}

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
