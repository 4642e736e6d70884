#include "string_list.h"

#include <windows.h>

#include <cstdlib>
#include <cstring>

cString::cString(int32_t initialCapacity, int32_t step)
    : capacity(0), growStep(step > 0 ? step : 1), items(nullptr), count(0) {
  if (initialCapacity > 0) {
    items = static_cast<char**>(std::calloc(static_cast<size_t>(initialCapacity), sizeof(char*)));
    if (items) capacity = initialCapacity;
  }
}

cString::~cString() { std::free(items); }

bool cString::Reserve(int32_t i) {
  if (i < 0) return false;
  if (i < capacity) return true;
  const int64_t wanted = static_cast<int64_t>(i) + growStep;
  if (wanted > INT32_MAX) return false;
  char** grown = static_cast<char**>(std::realloc(items, static_cast<size_t>(wanted) * sizeof(char*)));
  if (!grown) return false;
  for (int64_t k = capacity; k < wanted; ++k) grown[k] = nullptr;
  items = grown;
  capacity = static_cast<int32_t>(wanted);
  return true;
}

char*& cString::Slot(int32_t i) {
  // Out of memory leaves the list as it was; the caller then writes into a scratch slot that nobody reads.
  static thread_local char* scratch;
  if (!Reserve(i)) {
    scratch = nullptr;
    return scratch;
  }
  return items[i];
}

bool cString::Add(char* text) {
  CharUpperA(text);
  if (!Reserve(count)) return false;
  const size_t length = std::strlen(text);
  char* copy = static_cast<char*>(std::malloc(length + 1));
  if (!copy) return false;
  std::memcpy(copy, text, length + 1);
  items[count++] = copy;
  return true;
}

void cString::Clear() {
  for (int32_t i = 0; i < count; ++i) {
    std::free(items[i]);
    items[i] = nullptr;
  }
  count = 0;
}
