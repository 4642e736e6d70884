#include "string_list.h"

#include <windows.h>

#include <cstdlib>
#include <cstring>

#include "unicode_text.h"
#include "wildcard.h"

cString::cString(int32_t initialCapacity, int32_t step)
    : capacity(0), growStep(step > 0 ? step : 1), items(nullptr), count(0) {
  if (initialCapacity > 0) {
    items = static_cast<wchar_t**>(std::calloc(static_cast<size_t>(initialCapacity), sizeof(wchar_t*)));
    if (items) capacity = initialCapacity;
  }
}

cString::~cString() { std::free(items); }

bool cString::Reserve(int32_t i) {
  if (i < 0) return false;
  if (i < capacity) return true;
  const int64_t wanted = static_cast<int64_t>(i) + growStep;
  if (wanted > INT32_MAX) return false;
  wchar_t** grown = static_cast<wchar_t**>(std::realloc(items, static_cast<size_t>(wanted) * sizeof(wchar_t*)));
  if (!grown) return false;
  for (int64_t k = capacity; k < wanted; ++k) grown[k] = nullptr;
  items = grown;
  capacity = static_cast<int32_t>(wanted);
  return true;
}

wchar_t*& cString::Slot(int32_t i) {
  // Out of memory leaves the list as it was; the caller then writes into a scratch slot that nobody reads.
  static thread_local wchar_t* scratch;
  if (!Reserve(i)) {
    scratch = nullptr;
    return scratch;
  }
  return items[i];
}

wchar_t* HeapCopyOf(const std::wstring& text) {
  auto* copy = static_cast<wchar_t*>(std::malloc((text.size() + 1) * sizeof(wchar_t)));
  if (copy) std::memcpy(copy, text.c_str(), (text.size() + 1) * sizeof(wchar_t));
  return copy;
}

bool cString::Add(const std::wstring& text) {
  if (!Reserve(count)) return false;
  wchar_t* copy = HeapCopyOf(UpperPathOf(text));
  if (!copy) return false;
  items[count++] = copy;
  return true;
}

bool cString::Add(char* text) {
  CharUpperA(text);
  return Add(WideFromAnsi(text));
}

void cString::Clear() {
  for (int32_t i = 0; i < count; ++i) {
    std::free(items[i]);
    items[i] = nullptr;
  }
  count = 0;
}
