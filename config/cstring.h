// A growable list of owned, NUL-terminated UTF-16 strings, growing in steps of 4.
#pragma once

class cString {
 public:
  cString();
  ~cString();
  cString(const cString&) = delete;
  cString& operator=(const cString&) = delete;

  // The place of slot i, growing the array when i is beyond it; null when memory ran out.
  wchar_t** Slot(int i);
  void Append(const wchar_t* s);
  void RemoveAt(int i);
  int IndexOf(const wchar_t* s) const;  // ignoring case as the file system does; -1 when absent
  void Clear();

  int Capacity;
  int Step;
  wchar_t** Items;
  int Count;
};
