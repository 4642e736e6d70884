#include "zip_file_io.h"

namespace {

HFILE open_shared(const WCHAR* path, DWORD disposition) {
  HANDLE h = CreateFileW(path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, disposition,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  return h == INVALID_HANDLE_VALUE ? HFILE_ERROR : as_hfile(h);
}

}  // namespace

HFILE open_read_write(const WCHAR* path) { return open_shared(path, OPEN_EXISTING); }

HFILE create_read_write(const WCHAR* path) { return open_shared(path, CREATE_ALWAYS); }

bool write_all(HFILE file, const void* data, size_t n) {
  if (n == 0) return true;
  if (n > 0x7FFFFFFF) return false;
  UINT written = _lwrite(file, static_cast<LPCCH>(data), static_cast<UINT>(n));
  return written != static_cast<UINT>(HFILE_ERROR) && written == n;
}

bool read_exact(HFILE file, void* data, uint32_t n) {
  if (n == 0) return true;
  UINT got = _lread(file, data, n);
  return got != static_cast<UINT>(HFILE_ERROR) && got == n;
}

bool seek_to(HFILE file, uint64_t pos) {
  LARGE_INTEGER want, now;
  want.QuadPart = static_cast<LONGLONG>(pos);
  if (!SetFilePointerEx(as_handle(file), want, &now, FILE_BEGIN)) return false;
  return static_cast<uint64_t>(now.QuadPart) == pos;
}

bool file_position(HFILE file, uint64_t& pos) {
  LARGE_INTEGER zero, now;
  zero.QuadPart = 0;
  if (!SetFilePointerEx(as_handle(file), zero, &now, FILE_CURRENT)) return false;
  pos = static_cast<uint64_t>(now.QuadPart);
  return true;
}

bool file_size(HFILE file, uint64_t& size) {
  LARGE_INTEGER n;
  if (!GetFileSizeEx(as_handle(file), &n)) return false;
  size = static_cast<uint64_t>(n.QuadPart);
  return true;
}
