#include "writer_platform.h"

#include <winioctl.h>

#include <algorithm>
#include <cstddef>
#include <vector>

#include "handles.h"
#include "wide_path.h"

namespace {

std::wstring Plain(const std::wstring& path) { return WidePath(path).ForPlatform(); }

class RealPlatform : public WriterPlatform {
 public:
  // A copy to a new name takes over the source's attributes and times; onto an existing file it need
  // not (Wine keeps the old attributes).
  BOOL CopyNew(const std::wstring& from, const std::wstring& to) override {
    return CopyFileW(Plain(from).c_str(), Plain(to).c_str(), TRUE);
  }

  // A rename through the moved file's own handle: the same result as MoveFileExW within one volume,
  // and it looks the new name up once rather than twice (Wine's move checks it before renaming), which
  // is a good part of the time per file in a drain. Any refusal other than "the name exists" is tried
  // again with MoveFileExW, so a system or file system that reads the request differently only costs
  // time.
  BOOL Move(const std::wstring& from, const std::wstring& to, bool replace) override {
    return MoveStamped(from, to, replace, false);
  }

  // The copy's rename and its creation stamp through the one handle: opening a file is a round trip
  // to the server under Wine. The stamp follows the rename, which may give the file the creation time
  // of the name's former holder.
  BOOL Place(const std::wstring& from, const std::wstring& to) override { return MoveStamped(from, to, false, true); }

  BOOL Delete(const std::wstring& path) override { return DeleteFileW(Plain(path).c_str()); }

  BOOL SetAttributes(const std::wstring& path, DWORD attributes) override {
    return SetFileAttributesW(Plain(path).c_str(), attributes);
  }

  BOOL StampCreated(const std::wstring& path) override {
    UniqueFile file(CreateFileW(Plain(path).c_str(), FILE_WRITE_ATTRIBUTES,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING, 0,
                                nullptr));
    if (!file) return FALSE;
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    return SetFileTime(file.get(), &now, nullptr, nullptr);
  }

  void CompressFolder(const std::wstring& path) override {
    UniqueFile folder(CreateFileW(Plain(path).c_str(), GENERIC_READ | GENERIC_WRITE,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                  FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!folder) return;
    USHORT format = COMPRESSION_FORMAT_DEFAULT;
    DWORD returned = 0;
    // Volumes without compression refuse; their folders simply stay uncompressed.
    DeviceIoControl(folder.get(), FSCTL_SET_COMPRESSION, &format, sizeof format, nullptr, 0, &returned, nullptr);
  }

  void LocalDate(SYSTEMTIME* now) override { GetLocalTime(now); }

 private:
  BOOL MoveStamped(const std::wstring& from, const std::wstring& to, bool replace, bool stamp) {
    const std::wstring source = Plain(from);
    const std::wstring target = Plain(to);
    // Moved by the platform's call, then stamped by name.
    auto moveByName = [&]() -> BOOL {
      if (!MoveFileExW(source.c_str(), target.c_str(), replace ? MOVEFILE_REPLACE_EXISTING : 0)) return FALSE;
      if (stamp) StampCreated(to);
      return TRUE;
    };
    const size_t nameBytes = (target.size() + 1) * sizeof(WCHAR);
    std::vector<BYTE> request(offsetof(FILE_RENAME_INFO, FileName) + nameBytes);
    auto* info = reinterpret_cast<FILE_RENAME_INFO*>(request.data());
    DWORD code = 0;
    {
      UniqueFile file(CreateFileW(source.c_str(), DELETE | SYNCHRONIZE | (stamp ? FILE_WRITE_ATTRIBUTES : 0),
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING, 0,
                                  nullptr));
      if (!file) return moveByName();
      info->ReplaceIfExists = replace;
      info->RootDirectory = nullptr;
      info->FileNameLength = static_cast<DWORD>(target.size() * sizeof(WCHAR));
      std::copy(target.c_str(), target.c_str() + target.size() + 1, info->FileName);
      if (SetFileInformationByHandle(file.get(), FileRenameInfo, info, static_cast<DWORD>(request.size()))) {
        if (stamp) {
          FILETIME now;
          GetSystemTimeAsFileTime(&now);
          SetFileTime(file.get(), &now, nullptr, nullptr);
        }
        return TRUE;
      }
      code = GetLastError();
    }
    if (code != ERROR_ALREADY_EXISTS && code != ERROR_FILE_EXISTS) return moveByName();
    SetLastError(code);
    return FALSE;
  }
};

}  // namespace

WriterPlatform& WriterPlatform::Real() {
  static auto* platform = new RealPlatform;  // never destroyed: a drain may still run at the exit
  return *platform;
}
