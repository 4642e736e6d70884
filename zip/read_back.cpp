#include "read_back.h"

#include <new>

#include "inflate.h"
#include "locks.h"
#include "member_verify.h"
#include "zip_exports.h"
#include "zip_file_io.h"

read_back_thread::read_back_thread(const WCHAR* temp_name, size_t most_members)
    : temp_name_(temp_name), capacity_(most_members) {}

read_back_thread::~read_back_thread() {
  finish();
  delete[] queue_;
}

bool read_back_thread::start() {
  queue_ = new (std::nothrow) const zip_entry*[capacity_ ? capacity_ : 1];
  if (!queue_) return false;
  thread_.reset(CreateThread(nullptr, 0, run, this, 0, nullptr));
  return static_cast<bool>(thread_);
}

void read_back_thread::add(const zip_entry& e) {
  {
    ExclusiveLock held(lock_);
    if (added_ < capacity_)
      queue_[added_++] = &e;
    else
      overflowed_ = true;  // a member that cannot be read back must not pass as checked
  }
  WakeConditionVariable(&more_);
}

int read_back_thread::finish() {
  if (!thread_) return status_;
  {
    ExclusiveLock held(lock_);
    closing_ = true;
  }
  WakeConditionVariable(&more_);
  WaitForSingleObject(thread_.get(), INFINITE);
  thread_.reset();
  if (overflowed_ && status_ == kZipOk) status_ = kZipShortRead;
  return status_;
}

DWORD WINAPI read_back_thread::run(void* self) {
  static_cast<read_back_thread*>(self)->work();
  return 0;
}

void read_back_thread::work() {
  // A handle of its own: the writer's position in the file stays the writer's.
  UniqueFile temp(CreateFileW(temp_name_, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr));
  int status = temp ? kZipOk : kZipShortRead;
  inflater decoder;
  for (size_t checked = 0;;) {
    const zip_entry* e = nullptr;
    {
      ExclusiveLock held(lock_);
      while (checked == added_ && !closing_) held.Wait(more_);
      if (checked != added_) e = queue_[checked++];
    }
    const bool done = e == nullptr;
    if (done) break;
    // After a failure the rest are only taken off the queue.
    if (status == kZipOk)
      status = verify_member(as_hfile(temp.get()), e->local_header_offset, e->crc32, e->uncompressed_size, &decoder);
  }
  status_ = status;
}
