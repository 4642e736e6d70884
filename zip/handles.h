// Owning wrappers for the library's file and search handles: one type per close function, each with
// its own invalid value. Movable, not copyable; the handle is closed when the owner goes.
#pragma once

#include <windows.h>

#include <utility>

// traits: the handle type, its invalid value and the call that closes it.
template <typename traits>
class unique_handle_of {
 public:
  using handle_type = typename traits::handle_type;

  unique_handle_of() = default;
  explicit unique_handle_of(handle_type handle) : handle_(handle) {}
  ~unique_handle_of() { reset(); }
  unique_handle_of(unique_handle_of&& other) noexcept : handle_(other.release()) {}
  unique_handle_of& operator=(unique_handle_of&& other) noexcept {
    if (this != &other) reset(other.release());
    return *this;
  }
  unique_handle_of(const unique_handle_of&) = delete;
  unique_handle_of& operator=(const unique_handle_of&) = delete;

  handle_type get() const { return handle_; }
  bool valid() const { return handle_ != traits::invalid(); }
  explicit operator bool() const { return valid(); }

  // Gives the handle up without closing it.
  handle_type release() { return std::exchange(handle_, traits::invalid()); }
  // Closes what is owned and owns handle instead. False when the close itself failed.
  bool reset(handle_type handle = traits::invalid()) {
    bool closed = !valid() || traits::close(handle_);
    handle_ = handle;
    return closed;
  }

 private:
  handle_type handle_ = traits::invalid();
};

namespace handle_traits {
struct file {  // CreateFileA
  using handle_type = HANDLE;
  static HANDLE invalid() { return INVALID_HANDLE_VALUE; }
  static bool close(HANDLE h) { return CloseHandle(h) != FALSE; }
};
struct handle {  // threads and other kernel objects, whose failure value is NULL
  using handle_type = HANDLE;
  static HANDLE invalid() { return nullptr; }
  static bool close(HANDLE h) { return CloseHandle(h) != FALSE; }
};
struct find {
  using handle_type = HANDLE;
  static HANDLE invalid() { return INVALID_HANDLE_VALUE; }
  static bool close(HANDLE h) { return FindClose(h) != FALSE; }
};
struct hfile {  // _lopen and _lcreat, whose failure value is HFILE_ERROR
  using handle_type = HFILE;
  static HFILE invalid() { return HFILE_ERROR; }
  static bool close(HFILE h) { return _lclose(h) == 0; }
};
struct module {  // LoadLibraryA
  using handle_type = HMODULE;
  static HMODULE invalid() { return nullptr; }
  static bool close(HMODULE h) { return FreeLibrary(h) != FALSE; }
};
}  // namespace handle_traits

using unique_file = unique_handle_of<handle_traits::file>;
using unique_handle = unique_handle_of<handle_traits::handle>;
using unique_find = unique_handle_of<handle_traits::find>;
using unique_hfile = unique_handle_of<handle_traits::hfile>;
using unique_module = unique_handle_of<handle_traits::module>;
