#include "version_list.h"

#include <algorithm>

#include "engine.h"
#include "handles.h"
#include "local_time.h"
#include "unicode_text.h"
#include "version_names.h"
#include "version_record.h"
#include "wide_path.h"

namespace {

// The writer numbers versions below HIS and below 99; the first ten numbers are always looked for.
constexpr int kLeastVersionsLooked = 10;
constexpr int kMostVersionsKept = 99;
constexpr size_t kDatedSuffixChars = 4;  // month and day
constexpr uint32_t kUtf8NameFlag = 0x0800;

std::wstring Plain(const std::wstring& path) { return WidePath(path).ForPlatform(); }

bool Attributes(const std::wstring& path, WIN32_FILE_ATTRIBUTE_DATA& data) {
  return GetFileAttributesExW(Plain(path).c_str(), GetFileExInfoStandard, &data) &&
         !(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
}

int VersionNumbersLooked() {
  return std::min(std::max(static_cast<int>(HistoryCount), kLeastVersionsLooked), kMostVersionsKept);
}

bool Exists(const std::wstring& path) { return GetFileAttributesW(Plain(path).c_str()) != INVALID_FILE_ATTRIBUTES; }

bool IsDriveLetter(wchar_t c) { return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z'); }

void AddCopy(std::vector<StoredVersion>& out, VersionPlace place, const std::wstring& path, int number,
             const std::wstring& dated) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!Attributes(path, data)) return;
  StoredVersion v;
  v.place = place;
  v.file = path;
  v.number = number;
  v.dated = dated;
  v.written = data.ftLastWriteTime;
  v.size = (static_cast<uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
  out.push_back(v);
}

// Version k of name, unless that name is also a real file beside the original: then it is that
// file's own backup copy.
bool VersionOf(const std::wstring& name, const std::wstring& original, int k, std::wstring& out) {
  std::wstring version, realFile;
  if (!VersionName(name, static_cast<unsigned>(k), &version)) return false;
  if (VersionName(original, static_cast<unsigned>(k), &realFile) && Exists(realFile)) return false;
  out = version;
  return true;
}

// The copy below folder and its numbered versions: those the record of its folder gives to it, or in a
// folder written before records, the version names that are not real files' copies.
void AddCopies(std::vector<StoredVersion>& out, const std::wstring& folder, const std::wstring& relative,
               const std::wstring& original, VersionPlace place, const std::wstring& dated) {
  const std::wstring copy = folder + L"\\" + relative;
  AddCopy(out, place, copy, -1, dated);
  const VersionPlace numbered = place == VersionPlace::kCurrent ? VersionPlace::kNumbered : place;
  const std::wstring name = FileNameOf(copy);
  const std::wstring copyFolder = copy.substr(0, copy.size() - name.size() - 1);
  VersionRecord record;
  if (record.Load(copyFolder)) {
    for (const RecordedVersion& v : record.entries())
      if (SamePathIgnoringCase(v.owner, name)) AddCopy(out, numbered, copyFolder + L"\\" + v.name, v.number, dated);
    return;
  }
  if (!VersionsBesideCopy(copy)) return;
  for (int k = 0, n = VersionNumbersLooked(); k < n; ++k) {
    std::wstring version;
    if (VersionOf(copy, original, k, version)) AddCopy(out, numbered, version, k, dated);
  }
}

// The member's name with '\' between folders: its whole text where the library gives it (also a name
// too long for the record's fields), else its text in the record, else its stored bytes (UTF-8 with
// bit 11, the OEM code page without).
std::wstring ArchivedName(const ZipMemberInfo& member) {
  std::wstring name = member.full_name      ? std::wstring(member.full_name)
                      : member.wide_name[0] ? std::wstring(member.wide_name)
                                            : WideFromCodePage(member.flags & kUtf8NameFlag ? CP_UTF8 : CP_OEMCP,
                                                               std::string(member.name));
  std::replace(name.begin(), name.end(), L'/', L'\\');
  return name;
}

void AddArchived(std::vector<StoredVersion>& out, const std::wstring& archive, const std::wstring& relative,
                 const std::wstring& original, ArchiveReader& archives) {
  // The member names this file can have: its own, and those of its numbered versions, except names
  // that the record of its folder gives to another file.
  VersionRecord record;
  const size_t slash = original.rfind(L'\\');
  std::wstring live;
  RelativeBackupPath(original, live);
  const std::wstring root = archive.substr(0, archive.rfind(L'\\'));
  const bool known = slash != std::wstring::npos && record.Load(root + L"\\" + live.substr(0, live.rfind(L'\\')));
  const std::wstring own = FileNameOf(original);
  std::vector<std::pair<std::wstring, int>> names{{relative, -1}};
  for (int k = 0, n = VersionNumbersLooked(); k < n; ++k) {
    std::wstring version;
    if (!VersionOf(relative, original, k, version)) continue;
    const RecordedVersion* entry = known ? record.Find(FileNameOf(version)) : nullptr;
    if (entry && !SamePathIgnoringCase(entry->owner, own)) continue;
    names.emplace_back(version, k);
  }
  size_t first = out.size();
  bool whole = archives.List(archive, [&](const ZipMemberInfo& member) {
    const std::wstring name = ArchivedName(member);
    for (const auto& candidate : names) {
      if (!SamePathIgnoringCase(name, candidate.first)) continue;
      StoredVersion v;
      v.place = VersionPlace::kArchived;
      v.file = archive;
      v.member = member.name;
      // Rows come with the wide names; a long name's row only with its whole name.
      v.row = member.wide_name[0] || member.full_name ? static_cast<int64_t>(member.index) : -1;
      v.number = candidate.second;
      v.written = MemberWrittenTime(member);
      v.size = member.size;
      v.readable = member.method == 0 || member.method == 8;
      out.push_back(v);
    }
    return true;
  });
  if (whole) return;
  for (size_t i = first; i < out.size(); ++i) out[i].readable = false;
  if (out.size() == first) {
    StoredVersion v;
    v.place = VersionPlace::kArchived;
    v.file = archive;
    v.readable = false;  // no time of its own: listed after everything with one
    out.push_back(v);
  }
}

}  // namespace

std::wstring FileNameOf(const std::wstring& path) {
  const size_t slash = path.rfind(L'\\');
  return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

bool RelativeBackupPath(const std::wstring& original, std::wstring& relative) {
  if (original.size() < 4 || !IsDriveLetter(original[0]) || original[1] != L':' || original[2] != L'\\') return false;
  relative = std::wstring(1, original[0]) + L"\\" + original.substr(3);
  return true;
}

bool OriginalPathOf(const std::wstring& backupRoot, const std::wstring& backupPath, std::wstring& original) {
  const size_t root = backupRoot.size();
  if (root == 0 || backupPath.size() <= root || !SamePathIgnoringCase(backupRoot, backupPath.substr(0, root)))
    return false;
  size_t rest = root;
  // A dated folder: the root's name followed directly by month and day.
  if (backupPath[rest] != L'\\') {
    if (backupPath.size() < rest + kDatedSuffixChars) return false;
    for (size_t i = 0; i < kDatedSuffixChars; ++i)
      if (backupPath[rest + i] < L'0' || backupPath[rest + i] > L'9') return false;
    rest += kDatedSuffixChars;
    if (rest >= backupPath.size() || backupPath[rest] != L'\\') return false;
  }
  ++rest;
  if (backupPath.size() < rest + 3 || !IsDriveLetter(backupPath[rest]) || backupPath[rest + 1] != L'\\') return false;
  original = std::wstring(1, backupPath[rest]) + L":\\" + backupPath.substr(rest + 2);
  return true;
}

std::vector<StoredVersion> FindVersions(const std::wstring& root, const std::wstring& original,
                                        ArchiveReader& archives) {
  std::vector<StoredVersion> out;
  std::wstring relative;
  if (root.empty() || !RelativeBackupPath(original, relative)) return out;
  AddCopies(out, root, relative, original, VersionPlace::kCurrent, L"");

  // The dated folders beside the root.
  WIN32_FIND_DATAW found;
  UniqueFind dated(FindFirstFileW(Plain(root + L"????").c_str(), &found));
  const std::wstring rootName = FileNameOf(root);
  for (bool more = dated.valid(); more; more = FindNextFileW(dated.get(), &found)) {
    const std::wstring name = found.cFileName;
    if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) || name.size() != rootName.size() + kDatedSuffixChars)
      continue;
    if (!std::all_of(name.end() - kDatedSuffixChars, name.end(), [](wchar_t c) { return c >= L'0' && c <= L'9'; }))
      continue;
    AddCopies(out, root.substr(0, root.size() - rootName.size()) + name, relative, original, VersionPlace::kDated,
              name);
  }

  // The daily archives at the root.
  UniqueFind zips(FindFirstFileW(Plain(root + L"\\*.zip").c_str(), &found));
  for (bool more = zips.valid(); more; more = FindNextFileW(zips.get(), &found))
    if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
      AddArchived(out, root + L"\\" + found.cFileName, relative, original, archives);

  // The backup copy and its numbered versions first, in the writer's order (a restored old version
  // is still the newest copy); then the dated folders and the archives by their times.
  std::stable_sort(out.begin(), out.end(), [](const StoredVersion& a, const StoredVersion& b) {
    auto rank = [](const StoredVersion& v) {
      return v.place == VersionPlace::kCurrent ? 0 : v.place == VersionPlace::kNumbered ? 1 : 2;
    };
    if (rank(a) != rank(b)) return rank(a) < rank(b);
    if (rank(a) == 1) return a.number < b.number;
    if (rank(a) == 2) return CompareFileTime(&a.written, &b.written) > 0;
    return false;
  });
  return out;
}
