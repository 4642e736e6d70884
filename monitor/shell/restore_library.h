// The daily archives for a folder restore: zip.dll beside the program, loaded once for the whole
// restore and freed with this object (ordinals 6, 5 and 7: wide names, rows by index).
#pragma once

#include "handles.h"
#include "restore_plan.h"

class LibraryRestoreArchives : public RestoreArchives {
 public:
  LibraryRestoreArchives();
  LibraryRestoreArchives(const LibraryRestoreArchives&) = delete;
  LibraryRestoreArchives& operator=(const LibraryRestoreArchives&) = delete;

  // Without the library every archive counts as unreadable.
  bool List(const std::wstring& archive, const std::function<bool(const ZipMemberInfo&)>& each) override;
  int ExtractRow(const std::wstring& archive, uint32_t row, const std::wstring& target) override;
  // One call of the library per archive; a library without it, row by row.
  void ExtractRows(const std::wstring& archive, std::vector<Row>& rows,
                   const std::function<bool(size_t index)>& done) override;

 private:
  UniqueModule library_;
  ZipExtractMemberAtFn extract_ = nullptr;
  ZipExtractRowsFn extractRows_ = nullptr;
};
