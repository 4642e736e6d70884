// Owning wrappers for the programs' kernel, file, search, module, registry and GDI handles: one type
// per close function, each with its own invalid value. Movable, not copyable; the handle is closed
// when the owner goes.
#pragma once

#include <windows.h>

#include <utility>

// Traits: the handle type, its invalid value and the call that closes it, true when the close worked.
template <typename Traits>
class UniqueHandleOf {
 public:
  using Handle = typename Traits::Handle;

  UniqueHandleOf() = default;
  explicit UniqueHandleOf(Handle handle) : handle_(handle) {}
  ~UniqueHandleOf() { reset(); }
  UniqueHandleOf(UniqueHandleOf&& other) noexcept : handle_(other.release()) {}
  UniqueHandleOf& operator=(UniqueHandleOf&& other) noexcept {
    if (this != &other) reset(other.release());
    return *this;
  }
  UniqueHandleOf(const UniqueHandleOf&) = delete;
  UniqueHandleOf& operator=(const UniqueHandleOf&) = delete;

  Handle get() const { return handle_; }
  bool valid() const { return handle_ != Traits::Invalid(); }
  explicit operator bool() const { return valid(); }

  // Gives the handle up without closing it.
  Handle release() { return std::exchange(handle_, Traits::Invalid()); }
  // Closes what is owned and owns handle instead. False when the close itself failed: a file written
  // through the handle may then not be whole, which a caller that wrote one needs to know.
  bool reset(Handle handle = Traits::Invalid()) {
    const bool closed = !valid() || Traits::Close(handle_);
    handle_ = handle;
    return closed;
  }
  // For calls that return a handle through a pointer: closes what is owned first.
  Handle* put() {
    reset();
    return &handle_;
  }

 private:
  Handle handle_ = Traits::Invalid();
};

namespace handle_traits {
struct File {  // CreateFileA and the change watch's folder handle, whose failure value is INVALID_HANDLE_VALUE
  using Handle = HANDLE;
  static HANDLE Invalid() { return INVALID_HANDLE_VALUE; }
  static bool Close(HANDLE h) { return CloseHandle(h) != FALSE; }
};
struct Kernel {  // threads, processes, events, mutexes, whose failure value is NULL
  using Handle = HANDLE;
  static HANDLE Invalid() { return nullptr; }
  static bool Close(HANDLE h) { return CloseHandle(h) != FALSE; }
};
struct Find {  // FindFirstFileA, whose failure value is INVALID_HANDLE_VALUE
  using Handle = HANDLE;
  static HANDLE Invalid() { return INVALID_HANDLE_VALUE; }
  static bool Close(HANDLE h) { return FindClose(h) != FALSE; }
};
struct HFile {  // _lcreat and _lopen, whose failure value is HFILE_ERROR
  using Handle = HFILE;
  static HFILE Invalid() { return HFILE_ERROR; }
  static bool Close(HFILE h) { return _lclose(h) == 0; }
};
struct Module {  // LoadLibraryA
  using Handle = HMODULE;
  static HMODULE Invalid() { return nullptr; }
  static bool Close(HMODULE h) { return FreeLibrary(h) != FALSE; }
};
struct RegKey {
  using Handle = HKEY;
  static HKEY Invalid() { return nullptr; }
  static bool Close(HKEY h) { return RegCloseKey(h) == ERROR_SUCCESS; }
};
struct GdiObject {  // fonts, brushes, pens and bitmaps the program made
  using Handle = HGDIOBJ;
  static HGDIOBJ Invalid() { return nullptr; }
  static bool Close(HGDIOBJ h) { return DeleteObject(h) != FALSE; }
};
struct MemoryDC {  // CreateCompatibleDC
  using Handle = HDC;
  static HDC Invalid() { return nullptr; }
  static bool Close(HDC h) { return DeleteDC(h) != FALSE; }
};
struct Icon {  // icons the program makes (CreateIconIndirect), not shared resource icons
  using Handle = HICON;
  static HICON Invalid() { return nullptr; }
  static bool Close(HICON h) { return DestroyIcon(h) != FALSE; }
};
}  // namespace handle_traits

using UniqueFile = UniqueHandleOf<handle_traits::File>;
using UniqueHandle = UniqueHandleOf<handle_traits::Kernel>;
using UniqueFind = UniqueHandleOf<handle_traits::Find>;
using UniqueHFile = UniqueHandleOf<handle_traits::HFile>;
using UniqueModule = UniqueHandleOf<handle_traits::Module>;
using UniqueRegKey = UniqueHandleOf<handle_traits::RegKey>;
using UniqueGdiObject = UniqueHandleOf<handle_traits::GdiObject>;
using UniqueMemoryDC = UniqueHandleOf<handle_traits::MemoryDC>;
using UniqueIcon = UniqueHandleOf<handle_traits::Icon>;

// A window's (or with NULL the screen's) device context from GetDC, released when the scope ends.
class ScopedGetDC {
 public:
  explicit ScopedGetDC(HWND window) : window_(window), dc_(GetDC(window)) {}
  ~ScopedGetDC() {
    if (dc_) ReleaseDC(window_, dc_);
  }
  ScopedGetDC(const ScopedGetDC&) = delete;
  ScopedGetDC& operator=(const ScopedGetDC&) = delete;

  HDC get() const { return dc_; }
  explicit operator bool() const { return dc_ != nullptr; }

 private:
  HWND window_;
  HDC dc_;
};

// Selects an object into a device context and selects the previous one back when the scope ends.
class ScopedSelectObject {
 public:
  ScopedSelectObject(HDC dc, HGDIOBJ object) : dc_(dc), previous_(dc && object ? SelectObject(dc, object) : nullptr) {}
  ~ScopedSelectObject() {
    if (previous_) SelectObject(dc_, previous_);
  }
  ScopedSelectObject(const ScopedSelectObject&) = delete;
  ScopedSelectObject& operator=(const ScopedSelectObject&) = delete;

 private:
  HDC dc_;
  HGDIOBJ previous_;
};
