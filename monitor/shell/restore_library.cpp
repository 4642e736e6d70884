#include "restore_library.h"

#include "program_folder.h"
#include "wide_path.h"
#include "zip_members.h"

namespace {

struct RowsCall {
  const ZipRowTarget* first;
  std::vector<RestoreArchives::Row>* rows;
  const std::function<bool(size_t index)>* done;
};

int32_t WINAPI RowDone(const ZipRowTarget* row, void* context) {
  const RowsCall& call = *static_cast<const RowsCall*>(context);
  const size_t index = static_cast<size_t>(row - call.first);
  (*call.rows)[index].status = row->status;
  return !*call.done || (*call.done)(index) ? 1 : 0;
}

}  // namespace

LibraryRestoreArchives::LibraryRestoreArchives() : library_(LoadProgramFolderLibrary("zip.dll")) {
  extract_ = ZipExport<ZipExtractMemberAtFn>(library_, kZipExtractMemberAtOrdinal);
  extractRows_ = ZipExport<ZipExtractRowsFn>(library_, kZipExtractRowsOrdinal);
}

bool LibraryRestoreArchives::List(const std::wstring& archive, const std::function<bool(const ZipMemberInfo&)>& each) {
  return ListMembersWide(library_, archive, each);
}

int LibraryRestoreArchives::ExtractRow(const std::wstring& archive, uint32_t row, const std::wstring& target) {
  if (!extract_) return kZipNoArchive;
  return extract_(WidePath(archive).ForPlatform().c_str(), row, WidePath(target).ForPlatform().c_str());
}

void LibraryRestoreArchives::ExtractRows(const std::wstring& archive, std::vector<Row>& rows,
                                         const std::function<bool(size_t index)>& done) {
  if (!extractRows_) {
    RestoreArchives::ExtractRows(archive, rows, done);
    return;
  }
  std::vector<std::wstring> targets;
  targets.reserve(rows.size());
  std::vector<ZipRowTarget> calls(rows.size());
  for (size_t i = 0; i < rows.size(); ++i) {
    targets.push_back(WidePath(rows[i].target).ForPlatform());
    calls[i].index = rows[i].row;
    calls[i].target = targets.back().c_str();
  }
  RowsCall call{calls.data(), &rows, &done};
  extractRows_(WidePath(archive).ForPlatform().c_str(), calls.data(), static_cast<uint32_t>(calls.size()), RowDone,
               &call);
  // Rows the callback did not see (an archive that did not open) carry the call's status.
  for (size_t i = 0; i < rows.size(); ++i) rows[i].status = calls[i].status;
}
