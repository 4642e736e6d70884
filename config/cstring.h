// A growable list of owned, NUL-terminated strings, growing in steps of 4.
#pragma once

class cString {
 public:
  cString();
  ~cString();
  cString(const cString&) = delete;
  cString& operator=(const cString&) = delete;

  // The place of slot i, growing the array when i is beyond it; null when memory ran out.
  char** Slot(int i);
  void Append(const char* s);
  void RemoveAt(int i);
  int IndexOf(const char* s) const;  // case-insensitive; -1 when absent
  void Clear();

  int Capacity;
  int Step;
  char** Items;
  int Count;
};
