#include "zip_members.h"

#include "engine.h"
#include "handles.h"
#include "program_folder.h"

namespace {

// zip.dll from beside the program only, for one call.
UniqueModule LoadZipLibrary() { return LoadProgramFolderLibrary("zip.dll"); }

template <typename Fn>
Fn Export(const UniqueModule& library, WORD ordinal) {
  if (!library) return nullptr;
  return reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(library.get(), MAKEINTRESOURCEA(ordinal))));
}

int32_t WINAPI EachMember(const ZipMemberInfo* member, void* context) {
  const auto& each = *static_cast<const std::function<bool(const ZipMemberInfo&)>*>(context);
  return each(*member) ? 1 : 0;
}

class LibraryReader : public ArchiveReader {
 public:
  bool List(const char* archive, const std::function<bool(const ZipMemberInfo&)>& each) override {
    UniqueModule library = LoadZipLibrary();
    auto list = Export<ZipListMembersFn>(library, kZipListMembersOrdinal);
    if (!list) return false;
    return list(archive, EachMember, const_cast<std::function<bool(const ZipMemberInfo&)>*>(&each)) == 0;
  }
  bool Extract(const char* archive, const char* member, const char* target) override {
    UniqueModule library = LoadZipLibrary();
    auto extract = Export<ZipExtractMemberFn>(library, kZipExtractMemberOrdinal);
    return extract && extract(archive, member, target) == 0;
  }
  bool ExtractRow(const char* archive, uint32_t row, const char* target) override {
    WCHAR wideArchive[MAX_PATH], wideTarget[MAX_PATH];
    if (!MultiByteToWideChar(CP_ACP, 0, archive, -1, wideArchive, MAX_PATH) ||
        !MultiByteToWideChar(CP_ACP, 0, target, -1, wideTarget, MAX_PATH))
      return false;
    UniqueModule library = LoadZipLibrary();
    auto extract = Export<ZipExtractMemberAtFn>(library, kZipExtractMemberAtOrdinal);
    return extract && extract(wideArchive, row, wideTarget) == 0;
  }
};

}  // namespace

ArchiveReader& LibraryArchiveReader() {
  static LibraryReader reader;
  return reader;
}
