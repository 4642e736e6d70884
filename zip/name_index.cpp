#include "name_index.h"

#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <new>

#include "member_names.h"

namespace {

// FNV-1a over the name in invariant upper case: names the same but for case hash alike. A name of
// ASCII alone (most are) is upper-cased here as the platform would do it: only a to z change.
uint32_t name_hash(const wchar_t* name, size_t n) {
  wchar_t upper[kMaxNameBytes + 1];
  if (n > kMaxNameBytes) n = kMaxNameBytes;
  size_t ascii = 0;
  for (; ascii < n && name[ascii] < 0x80; ++ascii)
    upper[ascii] = name[ascii] >= L'a' && name[ascii] <= L'z' ? static_cast<wchar_t>(name[ascii] - 32) : name[ascii];
  const int length = static_cast<int>(n);
  if (ascii < n && LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_UPPERCASE, name, length, upper, kMaxNameBytes, nullptr,
                                 nullptr, 0) != length)
    std::wmemcpy(upper, name, n);
  uint32_t h = 2166136261u;
  for (size_t i = 0; i < n; ++i) {
    h = (h ^ (upper[i] & 0xFF)) * 16777619u;
    h = (h ^ (upper[i] >> 8)) * 16777619u;
  }
  return h;
}

}  // namespace

name_index::~name_index() {
  for (size_t i = 0; i < size_; ++i) std::free(slots_[i].text);
  delete[] slots_;
}

bool name_index::reserve(size_t most) {
  size_t size = 16;
  while (size < 2 * most) size *= 2;
  if (size <= size_) return true;
  slot* slots = new (std::nothrow) slot[size];
  if (!slots) return false;
  std::memset(slots, 0, size * sizeof(slot));
  // The entries already in go to their places in the larger table.
  for (size_t i = 0; i < size_; ++i) {
    if (!slots_[i].text) continue;
    size_t at = slots_[i].hash & (size - 1);
    while (slots[at].text) at = (at + 1) & (size - 1);
    slots[at] = slots_[i];
  }
  delete[] slots_;
  slots_ = slots;
  size_ = size;
  return true;
}

bool name_index::grow() { return reserve(size_ ? size_ : 8); }

const name_index::slot* name_index::lookup(const wchar_t* text, uint32_t hash) const {
  for (size_t i = hash & (size_ - 1);; i = (i + 1) & (size_ - 1)) {
    const slot& s = slots_[i];
    if (!s.text) return &s;
    if (s.hash == hash && same_unicode_name(s.text, text)) return &s;
  }
}

const zip_entry* name_index::find(const wchar_t* text) const {
  if (!slots_ || !text[0]) return nullptr;
  return lookup(text, name_hash(text, std::wcslen(text)))->entry;
}

uint32_t name_index::holders(const wchar_t* text) const {
  if (!slots_ || !text[0]) return 0;
  return lookup(text, name_hash(text, std::wcslen(text)))->count;
}

bool name_index::tag_of(const wchar_t* text, uint32_t& tag) const {
  if (!slots_ || !text[0]) return false;
  const slot* s = lookup(text, name_hash(text, std::wcslen(text)));
  if (!s->text) return false;
  tag = s->tag;
  return true;
}

bool name_index::add(const zip_entry& entry, const wchar_t* text, uint32_t tag, bool* already) {
  if (already) *already = false;
  if (!text[0]) return true;  // without a text it matches nothing
  if (2 * (used_ + 1) > size_ && !grow()) return false;
  const size_t n = std::wcslen(text);
  const uint32_t hash = name_hash(text, n);
  slot* s = const_cast<slot*>(lookup(text, hash));
  if (s->text) {
    s->count++;
    if (already) *already = true;
    return true;
  }
  wchar_t* copy = static_cast<wchar_t*>(std::malloc((n + 1) * sizeof(wchar_t)));
  if (!copy) return false;
  std::wmemcpy(copy, text, n + 1);
  *s = {&entry, copy, hash, 1, tag};
  used_++;
  return true;
}
