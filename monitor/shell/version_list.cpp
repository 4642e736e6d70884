#include "version_list.h"

#include <algorithm>
#include <cstring>

#include "engine.h"
#include "handles.h"
#include "local_time.h"
#include "path_chars.h"
#include "version_names.h"
#include "version_record.h"

namespace {

// The writer numbers versions below HIS and below 99; the first ten numbers are always looked for.
constexpr int kLeastVersionsLooked = 10;
constexpr int kMostVersionsKept = 99;
constexpr size_t kDatedSuffixChars = 4;  // month and day

bool Attributes(const std::string& path, WIN32_FILE_ATTRIBUTE_DATA& data) {
  return GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data) &&
         !(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
}

int VersionNumbersLooked() {
  return std::min(std::max(static_cast<int>(HistoryCount), kLeastVersionsLooked), kMostVersionsKept);
}

bool Exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

void AddCopy(std::vector<StoredVersion>& out, VersionPlace place, const std::string& path, int number,
             const std::string& dated) {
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
bool VersionOf(const std::string& name, const std::string& original, int k, std::string& out) {
  char version[kPathBytes];
  if (!VersionName(name.c_str(), static_cast<unsigned>(k), version)) return false;
  char realFile[kPathBytes];
  if (VersionName(original.c_str(), static_cast<unsigned>(k), realFile) && Exists(realFile)) return false;
  out = version;
  return true;
}

// The copy below folder and its numbered versions: those the record of its folder gives to it, or in a
// folder written before records, the version names that are not real files' copies.
void AddCopies(std::vector<StoredVersion>& out, const std::string& folder, const std::string& relative,
               const std::string& original, VersionPlace place, const std::string& dated) {
  std::string copy = folder + "\\" + relative;
  AddCopy(out, place, copy, -1, dated);
  const VersionPlace numbered = place == VersionPlace::kCurrent ? VersionPlace::kNumbered : place;
  const std::string copyFolder = copy.substr(0, copy.size() - FileNameOf(copy).size() - 1);
  VersionRecord record;
  if (record.Load(copyFolder.c_str())) {
    const std::string name = FileNameOf(copy);
    for (const RecordedVersion& v : record.entries())
      if (lstrcmpiA(v.owner.c_str(), name.c_str()) == 0)
        AddCopy(out, numbered, copyFolder + "\\" + v.name, v.number, dated);
    return;
  }
  if (!VersionsBesideCopy(copy.c_str())) return;
  for (int k = 0, n = VersionNumbersLooked(); k < n; ++k) {
    std::string version;
    if (VersionOf(copy, original, k, version)) AddCopy(out, numbered, version, k, dated);
  }
}

std::string Normalised(const char* oemName) {
  char name[kPathBytes];
  OemToCharBuffA(oemName, name, sizeof name);
  name[sizeof name - 1] = '\0';
  std::string s(name);
  // Separators are replaced by character, so that the trail byte of a double-byte character stays.
  for (char* p = &s[0]; *p; p = CharNextA(p))
    if (*p == '/') *p = '\\';
  return s;
}

// The member's name in the ANSI code page with '\' between folders: from its text where the library
// gives one, else from its OEM bytes. False when the text has no exact ANSI form.
bool ArchivedName(const ZipMemberInfo& member, std::string& name) {
  if (!member.wide_name[0]) {
    name = Normalised(member.name);
    return true;
  }
  char ansi[kPathBytes];
  BOOL replaced = FALSE;
  if (!WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, member.wide_name, -1, ansi, sizeof ansi, nullptr, &replaced) ||
      replaced)
    return false;
  name = ansi;
  for (char* p = &name[0]; *p; p = CharNextA(p))
    if (*p == '/') *p = '\\';
  return true;
}

FILETIME FromDosTime(uint32_t dosTime) {
  FILETIME utc{};
  MomentOfDosTime(dosTime, &utc);
  return utc;
}

void AddArchived(std::vector<StoredVersion>& out, const std::string& archive, const std::string& relative,
                 const std::string& original, ArchiveReader& archives) {
  // The member names this file can have: its own, and those of its numbered versions, except names
  // that the record of its folder gives to another file.
  VersionRecord record;
  const size_t slash = original.rfind('\\');
  std::string live;
  RelativeBackupPath(original.c_str(), live);
  const std::string root = archive.substr(0, archive.rfind('\\'));
  const bool known =
      slash != std::string::npos && record.Load((root + "\\" + live.substr(0, live.rfind('\\'))).c_str());
  const std::string own = FileNameOf(original);
  std::vector<std::pair<std::string, int>> names{{relative, -1}};
  for (int k = 0, n = VersionNumbersLooked(); k < n; ++k) {
    std::string version;
    if (!VersionOf(relative, original, k, version)) continue;
    const RecordedVersion* entry = known ? record.Find(FileNameOf(version)) : nullptr;
    if (entry && lstrcmpiA(entry->owner.c_str(), own.c_str()) != 0) continue;
    names.emplace_back(version, k);
  }
  size_t first = out.size();
  bool whole = archives.List(archive.c_str(), [&](const ZipMemberInfo& member) {
    std::string name;
    if (!ArchivedName(member, name)) return true;  // a name the code page cannot hold is no file of ours
    for (const auto& candidate : names) {
      if (lstrcmpiA(name.c_str(), candidate.first.c_str()) != 0) continue;
      StoredVersion v;
      v.place = VersionPlace::kArchived;
      v.file = archive;
      v.member = member.name;
      v.row = member.wide_name[0] ? static_cast<int64_t>(member.index) : -1;
      v.number = candidate.second;
      v.written = FromDosTime(member.dos_time);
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

std::string FileNameOf(const std::string& path) {
  const char* slash = LastChar(path.c_str(), '\\');
  return slash ? std::string(slash + 1) : path;
}

bool RelativeBackupPath(const char* original, std::string& relative) {
  if (!(IsCharAlphaA(original[0]) && original[1] == ':' && original[2] == '\\' && original[3])) return false;
  relative = std::string(1, original[0]) + "\\" + (original + 3);
  return true;
}

bool OriginalPathOf(const char* backupRoot, const char* backupPath, std::string& original) {
  size_t root = std::strlen(backupRoot);
  if (root == 0 || std::strlen(backupPath) <= root ||
      CompareStringA(LOCALE_SYSTEM_DEFAULT, NORM_IGNORECASE, backupRoot, static_cast<int>(root), backupPath,
                     static_cast<int>(root)) != CSTR_EQUAL)
    return false;
  const char* rest = backupPath + root;
  // A dated folder: the root's name followed directly by month and day.
  if (rest[0] != '\\') {
    for (size_t i = 0; i < kDatedSuffixChars; ++i)
      if (rest[i] < '0' || rest[i] > '9') return false;
    rest += kDatedSuffixChars;
    if (rest[0] != '\\') return false;
  }
  ++rest;
  if (!IsCharAlphaA(rest[0]) || rest[1] != '\\' || !rest[2]) return false;
  original = std::string(1, rest[0]) + ":\\" + (rest + 2);
  return true;
}

std::vector<StoredVersion> FindVersions(const char* backupRoot, const char* original, ArchiveReader& archives) {
  std::vector<StoredVersion> out;
  std::string relative;
  if (!backupRoot || !*backupRoot || !RelativeBackupPath(original, relative)) return out;
  std::string root = backupRoot;
  AddCopies(out, root, relative, original, VersionPlace::kCurrent, "");

  // The dated folders beside the root.
  WIN32_FIND_DATAA found;
  UniqueFind dated(FindFirstFileA((root + "????").c_str(), &found));
  std::string rootName = FileNameOf(root);
  for (bool more = dated.valid(); more; more = FindNextFileA(dated.get(), &found)) {
    std::string name = found.cFileName;
    if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) || name.size() != rootName.size() + kDatedSuffixChars)
      continue;
    if (!std::all_of(name.end() - kDatedSuffixChars, name.end(), [](char c) { return c >= '0' && c <= '9'; })) continue;
    AddCopies(out, root.substr(0, root.size() - rootName.size()) + name, relative, original, VersionPlace::kDated,
              name);
  }

  // The daily archives at the root.
  UniqueFind zips(FindFirstFileA((root + "\\*.zip").c_str(), &found));
  for (bool more = zips.valid(); more; more = FindNextFileA(zips.get(), &found))
    if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
      AddArchived(out, root + "\\" + found.cFileName, relative, original, archives);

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
