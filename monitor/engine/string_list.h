// The monitor's growable list of owned ANSI strings, the base of every engine list.
#pragma once

#include <cstdint>

// A growable array of heap strings (malloc blocks, freed by Clear). No virtual operations.
// Not synchronised: callers follow the pending-list protocol or the filter lock.
class cString {
 public:
  cString(int32_t initialCapacity, int32_t step);
  ~cString();
  cString(const cString&) = delete;
  cString& operator=(const cString&) = delete;

  // The slot at index i; grows the slot array to i + growStep slots when i is not below capacity.
  // Slots at and beyond count hold nothing of value. When memory runs out the list stays as it was
  // and a scratch slot is returned: call Reserve() first where that matters.
  char*& Slot(int32_t i);
  // Makes room for index i; false when memory ran out (the list is then unchanged).
  bool Reserve(int32_t i);

  // Upper-cases text in place (CharUpperA; callers rely on the side effect), stores a heap copy of it
  // in slot count and increments count. False when memory ran out; nothing is stored then.
  bool Add(char* text);
  // Frees the strings in slots 0 to count - 1 and sets count to 0; the slot array stays.
  void Clear();

  int32_t capacity;
  int32_t growStep;
  char** items;
  int32_t count;
};
