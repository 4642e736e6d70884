#include "name_index.h"

#include <windows.h>

#include <cstring>
#include <cwchar>
#include <new>

#include "member_names.h"

namespace {

// FNV-1a over the name in invariant upper case: names the same but for case hash alike.
uint32_t name_hash(const wchar_t* name) {
  wchar_t upper[kMaxNameBytes + 1];
  const int n = static_cast<int>(std::wcslen(name));
  if (n == 0 ||
      LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_UPPERCASE, name, n, upper, kMaxNameBytes, nullptr, nullptr, 0) != n)
    std::wmemcpy(upper, name, n);
  uint32_t h = 2166136261u;
  for (int i = 0; i < n; ++i) {
    h = (h ^ (upper[i] & 0xFF)) * 16777619u;
    h = (h ^ (upper[i] >> 8)) * 16777619u;
  }
  return h;
}

}  // namespace

name_index::~name_index() { delete[] slots_; }

bool name_index::reserve(size_t most) {
  size_t size = 16;
  while (size < 2 * most) size *= 2;
  slot* slots = new (std::nothrow) slot[size];
  if (!slots) return false;
  std::memset(slots, 0, size * sizeof(slot));
  delete[] slots_;
  slots_ = slots;
  size_ = size;
  used_ = 0;
  return true;
}

const name_index::slot* name_index::lookup(const zip_entry& entry, uint32_t hash) const {
  for (size_t i = hash & (size_ - 1);; i = (i + 1) & (size_ - 1)) {
    const slot& s = slots_[i];
    if (!s.entry) return &s;
    if (s.hash == hash && same_unicode_name(s.entry->wide_name, entry.wide_name)) return &s;
  }
}

const zip_entry* name_index::find(const zip_entry& entry) const {
  if (!slots_ || !entry.wide_name[0]) return nullptr;
  return lookup(entry, name_hash(entry.wide_name))->entry;
}

uint32_t name_index::holders(const zip_entry& entry) const {
  if (!slots_ || !entry.wide_name[0]) return 0;
  return lookup(entry, name_hash(entry.wide_name))->count;
}

bool name_index::add(const zip_entry& entry) {
  if (!slots_ || !entry.wide_name[0]) return true;  // without a text it matches nothing
  const uint32_t hash = name_hash(entry.wide_name);
  slot* s = const_cast<slot*>(lookup(entry, hash));
  if (s->entry) {
    s->count++;
    return true;
  }
  if (2 * (used_ + 1) > size_) return false;
  *s = {&entry, hash, 1};
  used_++;
  return true;
}
