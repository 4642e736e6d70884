#include "restore_library.h"

#include "program_folder.h"
#include "wide_path.h"

namespace {

template <typename Fn>
Fn Export(const UniqueModule& library, WORD ordinal) {
  if (!library) return nullptr;
  return reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(library.get(), MAKEINTRESOURCEA(ordinal))));
}

int32_t WINAPI EachMember(const ZipMemberInfo* member, void* context) {
  const auto& each = *static_cast<const std::function<bool(const ZipMemberInfo&)>*>(context);
  return each(*member) ? 1 : 0;
}

}  // namespace

LibraryRestoreArchives::LibraryRestoreArchives() : library_(LoadProgramFolderLibrary("zip.dll")) {
  list_ = Export<ZipListMembersWideFn>(library_, kZipListMembersWideOrdinal);
  extract_ = Export<ZipExtractMemberAtFn>(library_, kZipExtractMemberAtOrdinal);
}

bool LibraryRestoreArchives::List(const std::wstring& archive, const std::function<bool(const ZipMemberInfo&)>& each) {
  if (!list_) return false;
  return list_(WidePath(archive).ForPlatform().c_str(), EachMember,
               const_cast<std::function<bool(const ZipMemberInfo&)>*>(&each)) == kZipOk;
}

int LibraryRestoreArchives::ExtractRow(const std::wstring& archive, uint32_t row, const std::wstring& target) {
  if (!extract_) return kZipNoArchive;
  return extract_(WidePath(archive).ForPlatform().c_str(), row, WidePath(target).ForPlatform().c_str());
}
