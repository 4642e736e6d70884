#pragma once
// New members read back from the temporary file on a thread of their own while the writer goes on with
// the next ones: each is decoded as soon as its local header and data are final, so that the check costs
// the writer's thread nothing but the wait at the end.

#include <windows.h>

#include <cstddef>

#include "handles.h"
#include "zip_records.h"

class read_back_thread {
 public:
  // temp_name is the temporary file the writer writes; at most most_members are added.
  read_back_thread(const WCHAR* temp_name, size_t most_members);
  // Finishes first when finish was not called.
  ~read_back_thread();
  read_back_thread(const read_back_thread&) = delete;
  read_back_thread& operator=(const read_back_thread&) = delete;

  // False when memory or the thread could not be had: the writer then reads the members back itself.
  bool start();
  // Member e is in the file with its final local header; e must stay as it is until finish returns.
  void add(const zip_entry& e);
  // Waits until every member added is read back and ends the thread. Result kZipOk, or the status of
  // the first member that did not give its CRC-32 and size (see verify_member).
  int finish();

 private:
  static DWORD WINAPI run(void* self);
  void work();

  const WCHAR* const temp_name_;
  const size_t capacity_;
  const zip_entry** queue_ = nullptr;
  size_t added_ = 0;
  bool closing_ = false;
  bool overflowed_ = false;  // more members were added than were announced
  int status_ = 0;
  SRWLOCK lock_ = SRWLOCK_INIT;
  CONDITION_VARIABLE more_ = CONDITION_VARIABLE_INIT;
  UniqueHandle thread_;
};
