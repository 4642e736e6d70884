// Reading the members of the daily archives through zip.dll's member exports. The library is loaded
// by its absolute path beside the program for each use and freed after it.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>

#include "handles.h"
#include "zip_exports.h"

// zip.dll's export of that ordinal, or null (also without a library).
template <typename Fn>
Fn ZipExport(const UniqueModule& library, WORD ordinal) {
  if (!library) return nullptr;
  return reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(library.get(), MAKEINTRESOURCEA(ordinal))));
}

// Lists archive through library's ordinal 6 (UTF-16 names and rows), each member in this program's
// record form: a library without ordinal 8 lists the earlier form, which ends before full_name, so
// only that part is read and full_name is null. False without ordinal 6 or when the archive cannot be
// read whole.
bool ListMembersWide(const UniqueModule& library, const std::wstring& archive,
                     const std::function<bool(const ZipMemberInfo&)>& each);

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
