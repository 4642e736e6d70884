#include "cstring.h"

#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <cwchar>

#include "wide_path.h"

cString::cString() : Capacity(8), Step(4), Items(nullptr), Count(0) {
  Items = static_cast<wchar_t**>(calloc(static_cast<size_t>(Capacity), sizeof(wchar_t*)));
  if (!Items) Capacity = 0;
}

cString::~cString() {
  Clear();
  free(Items);
}

wchar_t** cString::Slot(int i) {
  if (i < 0) return nullptr;
  if (i >= Capacity) {
    int capacity = ((i + Step - 1) / Step + 1) * Step;
    auto* items = static_cast<wchar_t**>(realloc(Items, static_cast<size_t>(capacity) * sizeof(wchar_t*)));
    if (!items) return nullptr;
    for (int k = Capacity; k < capacity; ++k) items[k] = nullptr;
    Items = items;
    Capacity = capacity;
  }
  return &Items[i];
}

void cString::Append(const wchar_t* s) {
  wchar_t** slot = Slot(Count);
  if (!slot) return;
  size_t n = wcslen(s) + 1;
  auto* copy = static_cast<wchar_t*>(malloc(n * sizeof(wchar_t)));
  if (!copy) return;
  memcpy(copy, s, n * sizeof(wchar_t));
  *slot = copy;
  ++Count;
}

void cString::RemoveAt(int i) {
  if (i < 0 || i >= Count) return;
  free(Items[i]);
  for (int k = i; k + 1 < Count; ++k) Items[k] = Items[k + 1];
  --Count;
  Items[Count] = nullptr;
}

int cString::IndexOf(const wchar_t* s) const {
  for (int i = 0; i < Count; ++i)
    if (SamePathIgnoringCase(Items[i], s)) return i;
  return -1;
}

void cString::Clear() {
  for (int i = 0; i < Count; ++i) {
    free(Items[i]);
    Items[i] = nullptr;
  }
  Count = 0;
}
