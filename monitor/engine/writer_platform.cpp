#include "writer_platform.h"

#include <winioctl.h>

#include <cstddef>

#include "engine.h"
#include "handles.h"

namespace {

class RealPlatform : public WriterPlatform {
 public:
  // A copy to a new name takes over the source's attributes and times; onto an existing file it need
  // not (Wine keeps the old attributes).
  BOOL CopyNew(const char* from, const char* to) override { return CopyFileA(from, to, TRUE); }

  // A rename through the moved file's own handle: the same result as MoveFileExA within one volume,
  // and it looks the new name up once rather than twice (Wine's move checks it before renaming), which
  // is a good part of the time per file in a drain. Any refusal other than "the name exists" is tried
  // again with MoveFileExA, so a system or file system that reads the request differently only costs
  // time.
  BOOL Move(const char* from, const char* to, bool replace) override {
    const DWORD flags = replace ? MOVEFILE_REPLACE_EXISTING : 0;
    union {
      FILE_RENAME_INFO info;
      BYTE bytes[sizeof(FILE_RENAME_INFO) + kPathBytes * sizeof(WCHAR)];
    } request;
    const int length =
        MultiByteToWideChar(AreFileApisANSI() ? CP_ACP : CP_OEMCP, 0, to, -1, request.info.FileName, kPathBytes);
    if (length <= 1) return MoveFileExA(from, to, flags);
    DWORD code = 0;
    {
      UniqueFile file(CreateFileA(from, DELETE | SYNCHRONIZE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                  nullptr, OPEN_EXISTING, 0, nullptr));
      if (!file) return MoveFileExA(from, to, flags);
      request.info.ReplaceIfExists = replace;
      request.info.RootDirectory = nullptr;
      request.info.FileNameLength = static_cast<DWORD>(length - 1) * sizeof(WCHAR);
      const DWORD size = static_cast<DWORD>(offsetof(FILE_RENAME_INFO, FileName) + length * sizeof(WCHAR));
      if (SetFileInformationByHandle(file.get(), FileRenameInfo, &request.info, size)) return TRUE;
      code = GetLastError();
    }
    if (code != ERROR_ALREADY_EXISTS && code != ERROR_FILE_EXISTS) return MoveFileExA(from, to, flags);
    SetLastError(code);
    return FALSE;
  }

  BOOL Delete(const char* path) override { return DeleteFileA(path); }

  BOOL SetAttributes(const char* path, DWORD attributes) override { return SetFileAttributesA(path, attributes); }

  BOOL StampCreated(const char* path) override {
    UniqueFile file(CreateFileA(path, FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                nullptr, OPEN_EXISTING, 0, nullptr));
    if (!file) return FALSE;
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    return SetFileTime(file.get(), &now, nullptr, nullptr);
  }

  void CompressFolder(const char* path) override {
    UniqueFile folder(CreateFileA(path, GENERIC_READ | GENERIC_WRITE,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                  FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!folder) return;
    USHORT format = COMPRESSION_FORMAT_DEFAULT;
    DWORD returned = 0;
    // Volumes without compression refuse; their folders simply stay uncompressed.
    DeviceIoControl(folder.get(), FSCTL_SET_COMPRESSION, &format, sizeof format, nullptr, 0, &returned, nullptr);
  }

  void LocalDate(SYSTEMTIME* now) override { GetLocalTime(now); }
};

}  // namespace

WriterPlatform& WriterPlatform::Real() {
  static auto* platform = new RealPlatform;  // never destroyed: a drain may still run at the exit
  return *platform;
}
