#include "cstring.h"

#include <windows.h>

#include <cstdlib>
#include <cstring>

cString::cString() : Capacity(8), Step(4), Items(nullptr), Count(0) {
  Items = static_cast<char**>(calloc(static_cast<size_t>(Capacity), sizeof(char*)));
  if (!Items) Capacity = 0;
}

cString::~cString() {
  Clear();
  free(Items);
}

char** cString::Slot(int i) {
  if (i < 0) return nullptr;
  if (i >= Capacity) {
    int capacity = ((i + Step - 1) / Step + 1) * Step;
    auto* items = static_cast<char**>(realloc(Items, static_cast<size_t>(capacity) * sizeof(char*)));
    if (!items) return nullptr;
    for (int k = Capacity; k < capacity; ++k) items[k] = nullptr;
    Items = items;
    Capacity = capacity;
  }
  return &Items[i];
}

void cString::Append(const char* s) {
  char** slot = Slot(Count);
  if (!slot) return;
  size_t n = strlen(s) + 1;
  char* copy = static_cast<char*>(malloc(n));
  if (!copy) return;
  memcpy(copy, s, n);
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

int cString::IndexOf(const char* s) const {
  for (int i = 0; i < Count; ++i)
    if (lstrcmpiA(Items[i], s) == 0) return i;
  return -1;
}

void cString::Clear() {
  for (int i = 0; i < Count; ++i) {
    free(Items[i]);
    Items[i] = nullptr;
  }
  Count = 0;
}
