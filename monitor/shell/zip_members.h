// Reading the members of the daily archives through zip.dll's member exports. The library is loaded
// by its absolute path beside the program for each use and freed after it.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>

#include "zip_exports.h"

// Archive access as the versions window needs it; tests put a fake in its place.
class ArchiveReader {
 public:
  virtual ~ArchiveReader() = default;
  // Calls each for every member in directory order until it returns false. True when the whole
  // archive could be read.
  virtual bool List(const char* archive, const std::function<bool(const ZipMemberInfo&)>& each) = 0;
  // Extracts member (OEM name) to target with the member's time; target is untouched on failure.
  virtual bool Extract(const char* archive, const char* member, const char* target) = 0;
  // The same for the member of a listed row (ZipMemberInfo::index): names may repeat in an archive.
  virtual bool ExtractRow(const char* archive, uint32_t row, const char* target) = 0;
};

// The real reader: zip.dll beside the program (ordinals 3, 4 and 5). Without the library every archive
// counts as unreadable.
ArchiveReader& LibraryArchiveReader();
