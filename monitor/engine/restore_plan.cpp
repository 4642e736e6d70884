#include "restore_plan.h"

#include <algorithm>
#include <map>
#include <set>

#include "handles.h"
#include "local_time.h"
#include "unicode_text.h"
#include "version_names.h"
#include "version_record.h"
#include "wide_path.h"

namespace {

constexpr int kLeastVersionsLooked = 10;
constexpr int kMostVersionsKept = 99;
constexpr size_t kDatedSuffixChars = 4;  // month and day

struct IgnoringCase {
  bool operator()(const std::wstring& a, const std::wstring& b) const { return ComparePathsIgnoringCase(a, b) < 0; }
};

// A version found where the name's owner is not yet known to exist: without a record, "a01.txt" is
// version 1 of "a.txt" only where that file is kept too; else it is a file of its own.
struct MaybeVersion {
  std::wstring owner;  // relative path of the owner
  std::wstring own;    // relative path of the name itself
  RestoreSource source;
};

std::wstring FileNameOf(const std::wstring& path) {
  const size_t slash = path.rfind(L'\\');
  return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

std::wstring FolderOf(const std::wstring& path) {
  const size_t slash = path.rfind(L'\\');
  return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash);
}

std::wstring Join(const std::wstring& a, const std::wstring& b) {
  if (a.empty()) return b;
  if (b.empty()) return a;
  return a + L"\\" + b;
}

bool Exists(const std::wstring& path) {
  return GetFileAttributesW(WidePath(path).ForPlatform().c_str()) != INVALID_FILE_ATTRIBUTES;
}

// The writer's version name of a file name.
bool WideVersionName(const std::wstring& name, int k, std::wstring* out) {
  return VersionName(name, static_cast<unsigned>(k), out);
}

bool WideVersionsBesideCopy(const std::wstring& path) { return VersionsBesideCopy(path); }

// The record of a backup folder; false where the folder has none.
bool LoadRecord(const std::wstring& folder, VersionRecord* record) { return record->Load(folder); }

bool IsWritersOwn(const std::wstring& name) {
  // The record and its temporary copy, and the writer's temporary copies ("cv~" and a number).
  if (name.size() >= 12 && ComparePathsIgnoringCase(name.substr(0, 12), L"cv~versions.") == 0) return true;
  return name.size() > 7 && ComparePathsIgnoringCase(name.substr(0, 3), L"cv~") == 0 &&
         ComparePathsIgnoringCase(name.substr(name.size() - 4), L".tmp") == 0;
}

int Rank(RestorePlace place) { return static_cast<int>(place); }

class CatalogBuilder {
 public:
  CatalogBuilder(const std::wstring& folder, const std::wstring& relative, int versionsLooked, RestoreCatalog* catalog)
      : folder_(folder), relative_(relative), looked_(versionsLooked), catalog_(*catalog) {}

  // One backup tree (the root or a dated folder): copyRoot\relative_ and everything below it.
  void WalkTree(const std::wstring& treeRoot, RestorePlace place, const std::wstring& dated) {
    WalkFolder(Join(treeRoot, relative_), L"", place, dated);
  }

  void ReadArchive(const std::wstring& archive, const std::wstring& backupRoot, RestoreArchives& archives) {
    const bool whole = archives.List(archive, [&](const ZipMemberInfo& member) {
      TakeMember(archive, backupRoot, member);
      return true;
    });
    if (!whole) catalog_.unreadable.push_back(archive);
  }

  void Finish() {
    // A maybe-version whose owner is kept somewhere belongs to it; else it is a file of its own.
    for (MaybeVersion& v : maybe_) {
      auto owner = files_.find(v.owner);
      if (owner != files_.end()) {
        owner->second.push_back(v.source);
      } else {
        v.source.place = v.source.place == RestorePlace::kNumbered ? RestorePlace::kCurrent : v.source.place;
        v.source.number = -1;
        files_[v.own].push_back(v.source);
      }
    }
    for (auto& entry : files_) catalog_.files.push_back(RestoreFile{entry.first, std::move(entry.second)});
  }

 private:
  // below: the path below the chosen folder of this folder ("" at its top).
  void WalkFolder(const std::wstring& path, const std::wstring& below, RestorePlace place, const std::wstring& dated) {
    WIN32_FIND_DATAW found;
    UniqueFind search(FindFirstFileW(WidePath(path + L"\\*").ForPlatform().c_str(), &found));
    if (!search) return;
    std::vector<WIN32_FIND_DATAW> files;
    std::vector<std::wstring> folders;
    do {
      const std::wstring name = found.cFileName;
      if (name == L"." || name == L"..") continue;
      if (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) {
        catalog_.refused.push_back(RefusedName{path, name, NameRefusal::kReparsePoint});
        continue;
      }
      if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        folders.push_back(name);
      } else if (!IsWritersOwn(name)) {
        files.push_back(found);
      }
    } while (FindNextFileW(search.get(), &found));
    search.reset();
    TakeFolderFiles(path, below, files, place, dated);
    for (const std::wstring& name : folders) WalkFolder(path + L"\\" + name, Join(below, name), place, dated);
  }

  static RestoreSource SourceOf(const std::wstring& path, const WIN32_FIND_DATAW& found, RestorePlace place,
                                const std::wstring& dated, int number) {
    RestoreSource s;
    s.place = place;
    s.file = path;
    s.dated = dated;
    s.number = number;
    s.written = found.ftLastWriteTime;
    s.size = (static_cast<uint64_t>(found.nFileSizeHigh) << 32) | found.nFileSizeLow;
    return s;
  }

  void TakeFolderFiles(const std::wstring& path, const std::wstring& below, const std::vector<WIN32_FIND_DATAW>& files,
                       RestorePlace place, const std::wstring& dated) {
    const RestorePlace numbered = place == RestorePlace::kCurrent ? RestorePlace::kNumbered : place;
    VersionRecord record;
    if (LoadRecord(path, &record)) {
      // A name the record does not hold is a real file's copy.
      for (const WIN32_FIND_DATAW& f : files) {
        const std::wstring name = f.cFileName;
        const RecordedVersion* entry = record.Find(name);
        if (entry)
          files_[Join(below, entry->owner)].push_back(SourceOf(path + L"\\" + name, f, numbered, dated, entry->number));
        else
          files_[Join(below, name)].push_back(SourceOf(path + L"\\" + name, f, place, dated, -1));
      }
      return;
    }
    // A folder written before records: version names of a copy there that are no real file's name.
    std::map<std::wstring, const WIN32_FIND_DATAW*, IgnoringCase> byName;
    for (const WIN32_FIND_DATAW& f : files) byName[f.cFileName] = &f;
    std::set<std::wstring, IgnoringCase> versions;
    const std::wstring original = Join(folder_, below);
    for (const WIN32_FIND_DATAW& f : files) {
      const std::wstring owner = f.cFileName;
      if (!WideVersionsBesideCopy(path + L"\\" + owner)) continue;
      for (int k = 0; k < looked_; ++k) {
        std::wstring version;
        if (!WideVersionName(owner, k, &version)) continue;
        auto it = byName.find(version);
        if (it == byName.end() || versions.count(version) || Exists(original + L"\\" + version)) continue;
        versions.insert(version);
        files_[Join(below, owner)].push_back(SourceOf(path + L"\\" + version, *it->second, numbered, dated, k));
      }
    }
    for (const WIN32_FIND_DATAW& f : files)
      if (!versions.count(f.cFileName))
        files_[Join(below, f.cFileName)].push_back(SourceOf(path + L"\\" + f.cFileName, f, place, dated, -1));
  }

  static std::wstring MemberName(const ZipMemberInfo& member) {
    if (member.wide_name[0]) return member.wide_name;
    if (member.flags & 0x0800) return WideFromUtf8(member.name);
    return WideFromCodePage(CP_OEMCP, member.name);
  }

  // True when the parts of name before its first refused part are the chosen folder's parts (as far as
  // both go): such a name could be meant for this folder, and is reported.
  bool ConcernsFolder(const std::wstring& name) const {
    size_t at = 0;
    size_t prefixAt = 0;
    for (;;) {
      const size_t end = name.find(L'\\', at);
      const std::wstring part = name.substr(at, end == std::wstring::npos ? end : end - at);
      if (RefusalOfNamePart(part) != NameRefusal::kNone) return true;
      if (prefixAt >= relative_.size()) return true;  // below the folder
      const size_t prefixEnd = relative_.find(L'\\', prefixAt);
      const std::wstring prefixPart =
          relative_.substr(prefixAt, prefixEnd == std::wstring::npos ? prefixEnd : prefixEnd - prefixAt);
      if (!SamePathIgnoringCase(part, prefixPart)) return false;
      prefixAt = prefixEnd == std::wstring::npos ? relative_.size() : prefixEnd + 1;
      if (end == std::wstring::npos) return false;
      at = end + 1;
    }
  }

  VersionRecord* LiveRecord(const std::wstring& folder) {
    auto it = records_.find(folder);
    if (it == records_.end()) {
      Loaded loaded;
      loaded.present = LoadRecord(folder, &loaded.record);
      it = records_.emplace(folder, std::move(loaded)).first;
    }
    return it->second.present ? &it->second.record : nullptr;
  }

  void TakeMember(const std::wstring& archive, const std::wstring& backupRoot, const ZipMemberInfo& member) {
    const std::wstring stored = MemberName(member);
    const std::wstring name = WithBackslashes(stored);
    const NameRefusal refusal = RefusalOfRelativeName(name);
    if (refusal != NameRefusal::kNone) {
      if (ConcernsFolder(name)) catalog_.refused.push_back(RefusedName{archive, stored, refusal});
      return;
    }
    if (name.size() <= relative_.size() + 1 || name[relative_.size()] != L'\\' ||
        !SamePathIgnoringCase(name.substr(0, relative_.size()), relative_))
      return;
    if (member.method != 0 && member.method != 8) return;  // neither stored nor Deflate: nothing to take
    const std::wstring below = name.substr(relative_.size() + 1);
    const std::wstring fileName = FileNameOf(below);
    if (IsWritersOwn(fileName)) return;
    RestoreSource s;
    s.place = RestorePlace::kArchived;
    s.file = archive;
    s.row = member.index;
    s.written = MemberWrittenTime(member);
    s.size = member.size64 ? member.size64 : member.size;
    // The record of the file's folder in the live tree says whose version a name is, where it has one.
    if (VersionRecord* record = LiveRecord(backupRoot + L"\\" + FolderOf(name))) {
      const RecordedVersion* entry = record->Find(fileName);
      if (entry) {
        s.number = entry->number;
        files_[Join(FolderOf(below), entry->owner)].push_back(s);
      } else {
        files_[below].push_back(s);
      }
      return;
    }
    // Without a record: a version name of some owner, unless the name is a real file there.
    const std::wstring original = Join(folder_, below);
    if (!Exists(original)) {
      const size_t dot = fileName.rfind(L'.');
      const size_t end = dot == std::wstring::npos ? fileName.size() : dot;
      for (size_t zero = 0; zero < end; ++zero) {
        if (fileName[zero] != L'0') continue;
        const std::wstring owner = fileName.substr(0, zero) + fileName.substr(end);
        const std::wstring digits = fileName.substr(zero + 1, end - zero - 1);
        if (owner.empty() || digits.empty() || digits.size() > 2 ||
            !std::all_of(digits.begin(), digits.end(), [](wchar_t c) { return c >= L'0' && c <= L'9'; }))
          continue;
        const int k = std::stoi(digits);
        std::wstring version;
        if (k >= looked_ || !WideVersionName(owner, k, &version) || version != fileName) continue;
        s.number = k;
        maybe_.push_back(MaybeVersion{Join(FolderOf(below), owner), below, s});
        return;
      }
    }
    files_[below].push_back(s);
  }

  struct Loaded {
    VersionRecord record;
    bool present = false;
  };

  const std::wstring folder_;    // "W:\Docs", or "W:" for a drive
  const std::wstring relative_;  // "W\Docs"
  const int looked_;
  RestoreCatalog& catalog_;
  std::map<std::wstring, std::vector<RestoreSource>, IgnoringCase> files_;
  std::map<std::wstring, Loaded, IgnoringCase> records_;
  std::vector<MaybeVersion> maybe_;
};

bool Before(const RestoreSource& a, const RestoreSource& b) {
  const int byTime = CompareFileTime(&a.written, &b.written);
  if (byTime != 0) return byTime < 0;
  return Rank(a.place) > Rank(b.place);
}

}  // namespace

int RestoreVersionsLooked(int historyCount) {
  return std::min(std::max(historyCount, kLeastVersionsLooked), kMostVersionsKept);
}

bool BackupRelativeOfFolder(const std::wstring& folder, std::wstring* relative) {
  if (folder.size() < 2 || !IsCharAlphaW(folder[0]) || folder[1] != L':') return false;
  if (folder.size() > 2 && folder[2] != L'\\') return false;
  std::wstring rest = folder.size() > 3 ? folder.substr(3) : std::wstring();
  while (!rest.empty() && rest.back() == L'\\') rest.pop_back();
  if (!rest.empty() && RefusalOfRelativeName(rest) != NameRefusal::kNone) return false;
  *relative = Join(std::wstring(1, folder[0]), rest);
  return true;
}

bool InsideBackupTree(const std::wstring& backupRoot, const std::wstring& path) {
  if (backupRoot.empty() || path.size() < backupRoot.size() ||
      !SamePathIgnoringCase(path.substr(0, backupRoot.size()), backupRoot))
    return false;
  size_t at = backupRoot.size();
  if (at < path.size() && path[at] != L'\\') {
    for (size_t i = 0; i < kDatedSuffixChars; ++i, ++at)
      if (at >= path.size() || path[at] < L'0' || path[at] > L'9') return false;
  }
  return at == path.size() || path[at] == L'\\';
}

bool BuildRestoreCatalog(const std::wstring& backupRoot, const std::wstring& folder, int versionsLooked,
                         RestoreArchives& archives, RestoreCatalog* catalog) {
  *catalog = RestoreCatalog{};
  std::wstring relative;
  if (backupRoot.empty() || !BackupRelativeOfFolder(folder, &relative)) return false;
  std::wstring original = folder;
  while (!original.empty() && original.back() == L'\\') original.pop_back();
  catalog->folder = original.size() == 2 ? original + L"\\" : original;
  CatalogBuilder builder(original, relative, versionsLooked, catalog);
  builder.WalkTree(backupRoot, RestorePlace::kCurrent, L"");

  // The dated folders beside the root: its name followed by month and day.
  const std::wstring rootName = FileNameOf(backupRoot);
  const std::wstring parent = backupRoot.substr(0, backupRoot.size() - rootName.size());
  WIN32_FIND_DATAW found;
  std::vector<std::wstring> dated;
  {
    UniqueFind search(FindFirstFileW(WidePath(backupRoot + L"????").ForPlatform().c_str(), &found));
    for (bool more = search.valid(); more; more = FindNextFileW(search.get(), &found)) {
      const std::wstring name = found.cFileName;
      if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ||
          (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) || name.size() != rootName.size() + kDatedSuffixChars)
        continue;
      if (std::all_of(name.end() - kDatedSuffixChars, name.end(), [](wchar_t c) { return c >= L'0' && c <= L'9'; }))
        dated.push_back(name);
    }
  }
  std::sort(dated.begin(), dated.end());
  for (const std::wstring& name : dated) builder.WalkTree(parent + name, RestorePlace::kDated, name);

  // The daily archives at the root, each listed once.
  std::vector<std::wstring> zips;
  {
    UniqueFind search(FindFirstFileW(WidePath(backupRoot + L"\\*.zip").ForPlatform().c_str(), &found));
    for (bool more = search.valid(); more; more = FindNextFileW(search.get(), &found))
      if (!(found.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)))
        zips.push_back(backupRoot + L"\\" + found.cFileName);
  }
  std::sort(zips.begin(), zips.end());
  for (const std::wstring& zip : zips) builder.ReadArchive(zip, backupRoot, archives);
  builder.Finish();
  return true;
}

std::vector<FILETIME> RestoreMoments(const RestoreCatalog& catalog) {
  std::vector<uint64_t> moments;
  for (const RestoreFile& f : catalog.files)
    for (const RestoreSource& s : f.sources)
      moments.push_back((static_cast<uint64_t>(s.written.dwHighDateTime) << 32) | s.written.dwLowDateTime);
  std::sort(moments.begin(), moments.end(), [](uint64_t a, uint64_t b) { return a > b; });
  moments.erase(std::unique(moments.begin(), moments.end()), moments.end());
  std::vector<FILETIME> out;
  for (uint64_t m : moments) out.push_back(FILETIME{static_cast<DWORD>(m), static_cast<DWORD>(m >> 32)});
  return out;
}

RestorePlan PlanRestore(const RestoreCatalog& catalog, const FILETIME* at) {
  RestorePlan plan;
  plan.folder = catalog.folder;
  for (const RestoreFile& f : catalog.files) {
    const RestoreSource* best = nullptr;
    for (const RestoreSource& s : f.sources) {
      if (at && CompareFileTime(&s.written, at) > 0) continue;
      if (!best || Before(*best, s)) best = &s;
    }
    if (!at) {
      // The writer's newest state is a copy, never a numbered version: those are older states even
      // where a restored old version made the copy older than they are.
      const RestoreSource* copy = nullptr;
      for (const RestoreSource& s : f.sources)
        if (s.number < 0 && (!copy || Before(*copy, s))) copy = &s;
      if (copy) best = copy;
    }
    if (!best) continue;
    plan.files.push_back(PlannedFile{f.relative, *best});
    plan.bytes += best->size;
  }
  return plan;
}

void RestoreArchives::ExtractRows(const std::wstring& archive, std::vector<Row>& rows,
                                  const std::function<bool(size_t index)>& done) {
  for (size_t i = 0; i < rows.size(); ++i) {
    rows[i].status = ExtractRow(archive, rows[i].row, rows[i].target);
    if (done && !done(i)) return;
  }
}
