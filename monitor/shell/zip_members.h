// Reading the members of the daily archives through zip.dll's member exports. The library is loaded
// by its absolute path beside the program for each use and freed after it.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>

// The library's record of one member (natural alignment, as zip.dll lays it out).
struct ZipMemberInfo {
  char name[260];  // as stored in the central directory (OEM code page), NUL-terminated
  uint32_t compressed_size;
  uint32_t size;
  uint32_t dos_time;  // (DOS date << 16) | DOS time, local time
  uint32_t crc32;
  uint32_t method;  // 0 stored, 8 Deflate; others are listed but cannot be extracted
};

using ZipListMembersFn = int32_t(WINAPI*)(const char* archive, int32_t(WINAPI* each)(const ZipMemberInfo*, void*),
                                          void* context);
using ZipExtractMemberFn = int32_t(WINAPI*)(const char* archive, const char* member, const char* target);

// Archive access as the versions window needs it; tests put a fake in its place.
class ArchiveReader {
 public:
  virtual ~ArchiveReader() = default;
  // Calls each for every member in directory order until it returns false. True when the whole
  // archive could be read.
  virtual bool List(const char* archive, const std::function<bool(const ZipMemberInfo&)>& each) = 0;
  // Extracts member (OEM name) to target with the member's time; target is untouched on failure.
  virtual bool Extract(const char* archive, const char* member, const char* target) = 0;
};

// The real reader: zip.dll beside the program (ordinals 3 and 4). Without the library every archive
// counts as unreadable.
ArchiveReader& LibraryArchiveReader();
