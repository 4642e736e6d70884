// Reading the members of the daily archives through zip.dll's member exports. The library is loaded
// by its absolute path beside the program for each use and freed after it.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>

#include "zip_exports.h"

// Archive access as the versions window needs it; tests put a fake in its place.
class ArchiveReader {
 public:
  virtual ~ArchiveReader() = default;
  // Calls each for every member in directory order until it returns false. True when the whole
  // archive could be read.
  virtual bool List(const std::wstring& archive, const std::function<bool(const ZipMemberInfo&)>& each) = 0;
  // Extracts member (OEM name) to target with the member's time; target is untouched on failure. For a
  // listing that gave no rows (a library of an earlier version).
  virtual bool Extract(const std::wstring& archive, const char* member, const std::wstring& target) = 0;
  // The same for the member of a listed row (ZipMemberInfo::index): names may repeat in an archive.
  virtual bool ExtractRow(const std::wstring& archive, uint32_t row, const std::wstring& target) = 0;
};

// The real reader: zip.dll beside the program (ordinals 6 and 5 with UTF-16 paths; 3 and 4 of a library
// without them). The members it lists carry full_name only from a library that has ordinal 8 (the
// form of the record with it); from an earlier one full_name is null. Without the library every
// archive counts as unreadable.
ArchiveReader& LibraryArchiveReader();
