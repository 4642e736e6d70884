#include "zip_members.h"

#include <cstddef>
#include <cstring>

#include "handles.h"
#include "program_folder.h"
#include "unicode_text.h"
#include "wide_path.h"

namespace {

// zip.dll from beside the program only, for one call.
UniqueModule LoadZipLibrary() { return LoadProgramFolderLibrary("zip.dll"); }

int32_t WINAPI EachMember(const ZipMemberInfo* member, void* context) {
  // The context is the address of the caller's function, which List passed through the library; it
  // is valid only during that call.
  const auto& each = *static_cast<const std::function<bool(const ZipMemberInfo&)>*>(context);
  return each(*member) ? 1 : 0;
}

// A library without compress_w lists the record of an earlier form, which ends before full_name: only
// that part is read, and full_name is null.
int32_t WINAPI EachEarlierMember(const ZipMemberInfo* member, void* context) {
  ZipMemberInfo info{};
  std::memcpy(&info, member, offsetof(ZipMemberInfo, full_name));
  return EachMember(&info, context);
}

// The ANSI form of a path for the exports of an earlier library; false when the code page lacks some
// character of it.
bool AnsiPath(const std::wstring& path, std::string* out) { return AnsiFromWide(path, out); }

class LibraryReader : public ArchiveReader {
 public:
  bool List(const std::wstring& archive, const std::function<bool(const ZipMemberInfo&)>& each) override {
    UniqueModule library = LoadZipLibrary();
    if (ZipExport<ZipListMembersWideFn>(library, kZipListMembersWideOrdinal))
      return ListMembersWide(library, archive, each);
    void* context = const_cast<std::function<bool(const ZipMemberInfo&)>*>(&each);
    auto list = ZipExport<ZipListMembersFn>(library, kZipListMembersOrdinal);
    std::string ansi;
    return list && AnsiPath(archive, &ansi) && list(ansi.c_str(), EachEarlierMember, context) == 0;
  }
  bool Extract(const std::wstring& archive, const char* member, const std::wstring& target) override {
    UniqueModule library = LoadZipLibrary();
    auto extract = ZipExport<ZipExtractMemberFn>(library, kZipExtractMemberOrdinal);
    std::string ansiArchive, ansiTarget;
    return extract && AnsiPath(archive, &ansiArchive) && AnsiPath(target, &ansiTarget) &&
           extract(ansiArchive.c_str(), member, ansiTarget.c_str()) == 0;
  }
  bool ExtractRow(const std::wstring& archive, uint32_t row, const std::wstring& target) override {
    UniqueModule library = LoadZipLibrary();
    auto extract = ZipExport<ZipExtractMemberAtFn>(library, kZipExtractMemberAtOrdinal);
    // The library takes the paths as they are: a long one goes in the long form.
    return extract &&
           extract(WidePath(archive).ForPlatform().c_str(), row, WidePath(target).ForPlatform().c_str()) == 0;
  }
};

}  // namespace

bool ListMembersWide(const UniqueModule& library, const std::wstring& archive,
                     const std::function<bool(const ZipMemberInfo&)>& each) {
  auto list = ZipExport<ZipListMembersWideFn>(library, kZipListMembersWideOrdinal);
  if (!list) return false;
  const ZipMemberCallback callback =
      ZipExport<ZipCompressWideFn>(library, kZipCompressWideOrdinal) ? EachMember : EachEarlierMember;
  return list(WidePath(archive).ForPlatform().c_str(), callback,
              const_cast<std::function<bool(const ZipMemberInfo&)>*>(&each)) == kZipOk;
}

ArchiveReader& LibraryArchiveReader() {
  static LibraryReader reader;
  return reader;
}
