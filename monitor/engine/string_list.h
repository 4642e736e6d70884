// The monitor's growable list of owned UTF-16 strings, the base of every engine list.
#pragma once

#include <cstdint>
#include <string>

// A growable array of heap strings (malloc blocks of the exact length, freed by Clear). No virtual
// operations. Not synchronised: callers follow the pending-list protocol or the filter lock.
class cString {
 public:
  cString(int32_t initialCapacity, int32_t step);
  ~cString();
  cString(const cString&) = delete;
  cString& operator=(const cString&) = delete;

  // The slot at index i; grows the slot array to i + growStep slots when i is not below capacity.
  // Slots at and beyond count hold nothing of value. When memory runs out the list stays as it was
  // and a scratch slot is returned: call Reserve() first where that matters.
  wchar_t*& Slot(int32_t i);
  // Makes room for index i; false when memory ran out (the list is then unchanged).
  bool Reserve(int32_t i);

  // Stores a heap copy of text upper-cased (UpperPath) in slot count and increments count. False when
  // memory ran out; nothing is stored then.
  bool Add(const std::wstring& text);
  // The same for ANSI text, which is upper-cased in place first (CharUpperA; callers rely on the side
  // effect), for the callers that still hold ANSI paths.
  bool Add(char* text);
  // Frees the strings in slots 0 to count - 1 and sets count to 0; the slot array stays.
  void Clear();

  int32_t capacity;
  int32_t growStep;
  wchar_t** items;
  int32_t count;
};

// A heap copy of text (std::free gives it back), or nullptr when memory ran out.
wchar_t* HeapCopyOf(const std::wstring& text);
