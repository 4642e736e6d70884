#include "backup_writer.h"

#include <bitset>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <map>
#include <string>
#include <utility>

#include "backup_folder_rule.h"
#include "engine.h"
#include "path_chars.h"
#include "rename_journal.h"
#include "unicode_text.h"
#include "version_names.h"
#include "version_record.h"
#include "wide_path.h"
#include "writer_platform.h"

namespace {

// A HistoryCount beyond this is taken as this: each backup walks every version name once.
constexpr int kMaxVersions = 99;
// The longest version suffix ("0" and two digits) or a temporary file's name beside a copy, which
// replaces the file name with "cv~XXXX.tmp" or "cv~XXXX.old".
constexpr size_t kNameReserve = 14;
// The longest file name the file systems take, and what a version's name adds to it ("0" and two digits).
constexpr size_t kLongestNameChars = 255;
constexpr size_t kVersionSuffixChars = 3;
// Names tried for one temporary file before giving up: the folder is full of leftovers.
constexpr int kTempAttempts = 1000;

DWORD AttributesOf(const std::wstring& path) { return GetFileAttributesW(WidePath(path).ForPlatform().c_str()); }

bool Exists(const std::wstring& path) { return AttributesOf(path) != INVALID_FILE_ATTRIBUTES; }

bool IsFolder(const std::wstring& path) {
  const DWORD attributes = AttributesOf(path);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// The file name of a path, and the folder it lies in.
std::wstring NameOf(const std::wstring& path) {
  const size_t slash = path.rfind(L'\\');
  return slash == std::wstring::npos ? path : path.substr(slash + 1);
}
std::wstring FolderOf(const std::wstring& path) {
  const size_t slash = path.rfind(L'\\');
  return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash);
}

// Windows refuses to replace or delete a read-only file. Used only on the writer's own files in the
// backup tree, never on a source.
void ClearReadOnly(const std::wstring& path) {
  const DWORD attributes = AttributesOf(path);
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY)) {
    Platform().SetAttributes(path, attributes & ~FILE_ATTRIBUTE_READONLY);
  }
}

void DeleteOwnFile(const std::wstring& path) {
  ClearReadOnly(path);
  Platform().Delete(path);
}

// A name in the folder of target that this process has not used yet ("cv~XXXX" and extension), for
// the new copy (".tmp") or the dropped oldest version (".old"). The file is not created: the copy or
// move that makes it fails on a name that exists, and the caller tries the next one. The extensions
// differ so that cleaning up after a failed copy can never hit a dropped version left behind.
bool TempNameBeside(const std::wstring& target, const wchar_t* extension, std::wstring* temp) {
  static unsigned counter = GetCurrentProcessId() * 0x9E37u + GetTickCount();
  const size_t slash = target.rfind(L'\\');
  if (slash == std::wstring::npos) return false;
  wchar_t name[16];
  std::swprintf(name, sizeof name / sizeof name[0], L"\\cv~%04X.%ls", counter++ & 0xFFFFu, extension);
  *temp = target.substr(0, slash) + name;
  return temp->size() <= kLongestPathChars;
}

// The source's last write time, or zero when it cannot be read.
FILETIME LastWriteOf(const std::wstring& path) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExW(WidePath(path).ForPlatform().c_str(), GetFileExInfoStandard, &data)) return FILETIME{0, 0};
  return data.ftLastWriteTime;
}

bool NameTaken(DWORD code) { return code == ERROR_FILE_EXISTS || code == ERROR_ALREADY_EXISTS; }

// Copies source to a new temporary file beside target. Returns 0 or the copy's error code; after a
// failure nothing of the copy is left.
DWORD CopyToTemp(const std::wstring& source, const std::wstring& target, std::wstring* temp) {
  for (int attempt = 0; attempt < kTempAttempts; ++attempt) {
    if (!TempNameBeside(target, L"tmp", temp)) return ERROR_FILENAME_EXCED_RANGE;
    if (Platform().CopyNew(source, *temp)) return 0;
    const DWORD code = LastErrorOr(ERROR_GEN_FAILURE);
    if (NameTaken(code)) continue;  // not ours: leave it alone
    DeleteOwnFile(*temp);           // a partial copy
    return code;
  }
  return ERROR_FILE_EXISTS;
}

// Moves a file (or folder) out of the way to a new name beside target: "old" for the dropped oldest
// version (trash), "ver" for a version that has to leave its name, "dir" for a folder of a file's name.
// 0 or the error code.
DWORD MoveAside(const std::wstring& from, const std::wstring& target, const wchar_t* extension, std::wstring* trash) {
  for (int attempt = 0; attempt < kTempAttempts; ++attempt) {
    if (!TempNameBeside(target, extension, trash)) break;
    if (Platform().Move(from, *trash, false)) return 0;
    const DWORD code = LastErrorOr(ERROR_ACCESS_DENIED);
    if (!NameTaken(code)) {
      trash->clear();
      return code;
    }
  }
  trash->clear();
  return ERROR_FILE_EXISTS;
}

DWORD MoveToTrash(const std::wstring& oldest, const std::wstring& target, std::wstring* trash) {
  return MoveAside(oldest, target, L"old", trash);
}

// The names a rotation moves along: index 0 is the current copy, 1 to length - 1 the version names,
// newest first (with one version kept, version 0 alone). Made on demand from the target.
class VersionChain {
 public:
  VersionChain(const std::wstring& target, int versions) : target_(target), versions_(versions) {
    length_ = versions == 0 ? 1 : (versions == 1 ? 2 : versions);
  }

  int length() const { return length_; }
  const std::wstring& current() const { return target_; }
  // The version number of the name at index k.
  unsigned Number(int k) const { return versions_ == 1 ? 0u : static_cast<unsigned>(k); }
  // The name at index k (at least 1) into out.
  bool Name(int k, std::wstring* out) const { return VersionName(target_, Number(k), out); }
  // True when every name fits the platform's longest path; the last has the most digits.
  bool Fits() const {
    std::wstring name;
    return length_ == 1 || Name(length_ - 1, &name);
  }

  // Stops the chain below the first version name that the rotation may not use: a name the record
  // does not give to this copy (a real file's copy, present or deleted, another file's version, a
  // folder), or the backup name of a file that exists in the source (its copy comes soon). The version
  // names of the source are those of its backup copy, since they share the file name.
  void StopBelowOthers(const std::wstring& source, const VersionRecord& record) {
    const std::wstring owner = NameOf(target_);
    for (int k = 1; k < length_; ++k) {
      std::wstring name;
      if (!VersionName(source, Number(k), &name) || Exists(name) || !Name(k, &name)) {
        length_ = k;
        return;
      }
      const DWORD attributes = AttributesOf(name);
      if (attributes == INVALID_FILE_ATTRIBUTES) continue;  // free
      if ((attributes & FILE_ATTRIBUTE_DIRECTORY) || !record.IsVersionOf(NameOf(name), owner)) {
        length_ = k;
        return;
      }
    }
  }

 private:
  const std::wstring& target_;
  int versions_;
  int length_;
};

// How many versions target keeps: HistoryCount within its bounds, none where the names would not lie
// beside the copy.
int VersionsKept(const std::wstring& target) {
  const int versions = HistoryCount < 0 ? 0 : (HistoryCount > kMaxVersions ? kMaxVersions : HistoryCount);
  // A last "." in a folder name would put the versions into another folder, possibly over the backup
  // of another file; a name whose version names pass the file systems' longest name could never take
  // its rotation's first step: such a file keeps only its current copy.
  return VersionsBesideCopy(target) && NameOf(target).size() + kVersionSuffixChars <= kLongestNameChars ? versions : 0;
}

// Moves the versions up one and the oldest to the trash, as far as they are there; each move goes
// into the journal. The source is asked about real files of version names only when there is
// something to move. Sets versionSeen when a version was there. 0 or the error code.
DWORD ShiftVersions(const std::wstring& source, VersionChain& chain, VersionRecord& record, RenameJournal& journal,
                    std::wstring* trash, bool& versionSeen) {
  std::bitset<kMaxVersions + 1> held;
  std::wstring name;
  for (int k = 1; k < chain.length(); ++k) {
    held[k] = chain.Name(k, &name) && Exists(name);
    if (held[k]) versionSeen = true;
  }
  if (!versionSeen) return 0;
  chain.StopBelowOthers(source, record);
  const int oldest = chain.length() - 1;
  if (oldest >= 1 && held[oldest]) {
    chain.Name(oldest, &name);
    const RecordedVersion* entry = record.Find(NameOf(name));
    if (entry && entry->adopted) {
      // Only likely a version (an earlier tree's): it leaves the chain, but is never deleted.
      std::wstring aside;
      if (const DWORD code = MoveAside(name, chain.current(), L"ver", &aside)) return code;
      journal.Record(name, aside);
      record.Rename(NameOf(name), NameOf(aside), entry->number + 1);
    } else {
      if (const DWORD code = MoveToTrash(name, chain.current(), trash)) return code;
      journal.Record(name, *trash);
      record.Erase(NameOf(name));
    }
  }
  std::wstring next;
  for (int k = oldest - 1; k >= 1; --k) {
    if (!held[k]) continue;  // a gap in the versions stays a gap
    chain.Name(k, &name);
    chain.Name(k + 1, &next);
    if (const DWORD code = journal.Move(name, next)) return code;
    record.Rename(NameOf(name), NameOf(next), static_cast<int>(chain.Number(k + 1)));
  }
  return 0;
}

// Moves the new copy onto its name. The copy's creation time is when it was made; a refusal to set it
// costs only the time the status shows.
bool MoveIntoPlace(const std::wstring& temp, const std::wstring& target) {
  return Platform().Place(temp, target) != FALSE;
}

// Moves what holds target's name out of the way: another file's version goes to a name of its own; the
// current copy goes to the newest version name, or to the trash when no version is kept (to a name of
// its own when the file is only retired: it then has no other copy). Then the new copy (temp) moves into
// its place; with no temp the name is simply left free. 0 or the error code.
// placeTaken: the new copy's move into place was refused a moment ago because the name is taken.
DWORD PlaceNewCopy(const std::wstring& source, VersionChain& chain, bool versionSeen, const std::wstring* temp,
                   bool placeTaken, VersionRecord& record, RenameJournal& journal, std::wstring* trash) {
  const std::wstring& target = chain.current();
  const std::wstring owner = NameOf(target);
  bool currentThere;
  if (temp && chain.length() > 1 && !versionSeen) {
    // Most likely a first backup: the new copy goes into place at once, and only a current copy found
    // there moves first. Without versions nothing tells, and the lookup comes first.
    if (!placeTaken) {
      if (MoveIntoPlace(*temp, target)) return 0;
      const DWORD code = LastErrorOr(ERROR_ACCESS_DENIED);
      if (!NameTaken(code)) return code;
    }
    currentThere = true;
    chain.StopBelowOthers(source, record);
  } else {
    if (chain.length() > 1 && !versionSeen) chain.StopBelowOthers(source, record);
    currentThere = Exists(target);
  }
  std::wstring aside;
  if (currentThere && record.Find(owner) && !record.IsVersionOf(owner, owner)) {
    // A version of another file under this file's name: the name is this file's now.
    if (const DWORD code = MoveAside(target, target, L"ver", &aside)) return code;
    journal.Record(target, aside);
    record.Rename(owner, NameOf(aside), record.Find(owner)->number);
    currentThere = false;
  }
  if (currentThere) {
    if (chain.length() > 1) {
      std::wstring newest;
      chain.Name(1, &newest);
      if (const DWORD code = journal.Move(target, newest)) return code;
      record.Set(NameOf(newest), owner, static_cast<int>(chain.Number(1)));
      record.AgeUnmoved(owner);
    } else if (temp) {
      if (const DWORD code = MoveToTrash(target, target, trash)) return code;
      journal.Record(target, *trash);
    } else {
      if (const DWORD code = MoveAside(target, target, L"ver", &aside)) return code;
      journal.Record(target, aside);
      record.Set(NameOf(aside), owner, 1);
      record.AgeUnmoved(owner);
    }
  }
  record.Erase(owner);
  if (!temp) return 0;
  return MoveIntoPlace(*temp, target) ? 0 : LastErrorOr(ERROR_ACCESS_DENIED);
}

// The records read during one drain, by folder. Only the worker writes into the tree while it drains,
// so a record read once stays what its folder holds, as long as each save succeeds. Worker thread only.
struct RecordCache {
  bool active = false;
  std::map<std::wstring, std::pair<VersionRecord, bool>> records;  // upper-case folder -> record, known
};
RecordCache recordCache;

std::wstring FolderKey(const std::wstring& folder) {
  std::wstring key = folder;
  if (!key.empty()) CharUpperBuffW(&key[0], static_cast<DWORD>(key.size()));
  return key;
}

// After a rotation that succeeded: writes the folder's record where it changed or was none, then
// deletes the name that left the chain. A record that cannot be written only makes the next rotation
// more careful: names it misses are left alone. 0.
DWORD SaveRotation(const std::wstring& folder, VersionRecord* cached, bool* cachedKnown, VersionRecord& record,
                   bool known, const std::wstring& trash) {
  if (!known || record.changed()) {
    if (!record.Save()) {
      if (cached) recordCache.records.erase(FolderKey(folder));
    } else if (cached) {
      record.Settled();
      *cachedKnown = true;
    }
  }
  if (!trash.empty()) DeleteOwnFile(trash);
  return 0;
}

// Rotates target's versions and puts temp in its place (temp null: only moves the current copy into the
// versions, leaving the name free). Every move is undone when a step fails; the record is written only
// after a success. 0 or the error code.
DWORD Rotate(const std::wstring& source, const std::wstring& target, const std::wstring* temp) {
  VersionChain chain(target, VersionsKept(target));
  const std::wstring folder = FolderOf(target);
  VersionRecord fresh;
  bool freshKnown = false;
  VersionRecord* cached = nullptr;
  bool* cachedKnown = nullptr;
  if (recordCache.active) {
    const std::wstring key = FolderKey(folder);
    auto it = recordCache.records.find(key);
    if (it == recordCache.records.end()) {
      it = recordCache.records.emplace(key, std::make_pair(VersionRecord(), false)).first;
      it->second.second = ReadVersionRecord(folder, FolderOf(source), it->second.first);
    }
    cached = &it->second.first;
    cachedKnown = &it->second.second;
  } else {
    freshKnown = ReadVersionRecord(folder, FolderOf(source), fresh);
  }
  VersionRecord& record = cached ? *cached : fresh;
  const bool known = cached ? *cachedKnown : freshKnown;
  RenameJournal journal;
  std::wstring trash;  // the name leaving the chain, deleted once the new copy is in place
  bool versionSeen = false;
  bool placeTaken = false;
  DWORD failure = 0;
  if (temp && chain.length() > 1 && !record.HasVersionsOf(NameOf(target))) {
    // No version of this copy to rotate (a name the record does not give it is never moved), so the
    // rotation could only move the current copy, most likely none: a first backup. The move into place,
    // refused while the name is taken (by a copy or a folder), tells, without first looking up the folder
    // and the version names: a lookup of a missing name reads the whole folder under Wine. Once refused,
    // the rotation goes on as for any copy.
    if (MoveIntoPlace(*temp, target)) {
      record.Erase(NameOf(target));
      return SaveRotation(folder, cached, cachedKnown, record, known, trash);
    }
    const DWORD code = LastErrorOr(ERROR_ACCESS_DENIED);
    if (!NameTaken(code) && !IsFolder(target)) return code;
    placeTaken = NameTaken(code);
  }
  if (IsFolder(target)) {
    // The backup of a folder that this file replaced keeps its copies under a name of its own. The file's
    // versions stay as they are: its newest is still the copy it had before it was a folder.
    std::wstring aside;
    failure = MoveAside(target, target, L"dir", &aside);
    if (!failure) journal.Record(target, aside);
    versionSeen = true;  // no shortcut: the name is free now
  } else {
    failure = ShiftVersions(source, chain, record, journal, &trash, versionSeen);
  }
  if (!failure) failure = PlaceNewCopy(source, chain, versionSeen, temp, placeTaken, record, journal, &trash);
  if (failure) {
    // The attempt leaves the tree as it found it. A version that cannot go back stays under its
    // temporary name rather than being lost.
    journal.RollBack();
    if (cached) recordCache.records.erase(FolderKey(folder));  // read again, as the disk has it
    return failure;
  }
  return SaveRotation(folder, cached, cachedKnown, record, known, trash);
}

// Makes the folders on the way to path. A file in the way is an earlier copy of a file that a folder
// replaced: with source (the path whose backup path is path), it first goes into its versions under
// its own name; without, the creation fails there. 0 or the error code.
DWORD MakeFolders(const std::wstring* source, const std::wstring& path, bool* made) {
  if (made) *made = false;
  const size_t first = FirstFolderOffset(path);
  // Most files go into a folder that exists already, and then so does every folder above it.
  const size_t last = path.rfind(L'\\');
  if (last != std::wstring::npos && last >= first && IsFolder(path.substr(0, last))) return 0;
  bool created = false;
  for (size_t at = path.find(L'\\', first); at != std::wstring::npos; at = path.find(L'\\', at + 1)) {
    const std::wstring folder = path.substr(0, at);
    const DWORD attributes = AttributesOf(folder);
    if (attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
      // The same path below the folder in the source and in the backup tree.
      const size_t below = path.size() - at;
      if (!source || source->size() <= below) return ERROR_PATH_NOT_FOUND;
      const std::wstring formerFile = source->substr(0, source->size() - below);
      if (const DWORD code = Rotate(formerFile, folder, nullptr)) return code;
    }
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
      if (!CreateDirectoryW(WidePath(folder).ForPlatform(kPlainFolderChars).c_str(), nullptr) &&
          GetLastError() != ERROR_ALREADY_EXISTS)
        return LastErrorOr(ERROR_PATH_NOT_FOUND);
      if (!created) {
        Platform().CompressFolder(folder);
        created = true;
        if (made) *made = true;
      }
    }
  }
  return 0;
}

}  // namespace

DrainRecords::DrainRecords() {
  recordCache.records.clear();
  recordCache.active = true;
}

DrainRecords::~DrainRecords() {
  recordCache.active = false;
  recordCache.records.clear();
}

ChosenBackupFolder ChooseBackupFolder() {
  static std::wstring folder;
  static std::string ansi;
  folder = BackupRootPath;
  if (DatedFolders && !folder.empty()) {
    SYSTEMTIME now;
    Platform().LocalDate(&now);
    // The folder of the day (DatedBackupFolder's name). The day is shared with the compression:
    // whichever sees a new day first records it. The dated folder needs no filter entry of its own:
    // IsInBackupTree keeps it out.
    wchar_t day[8];
    std::swprintf(day, sizeof day / sizeof day[0], L"%02d%02d", now.wMonth, now.wDay);
    LastDay = now.wDay;
    folder += day;
  }
  NoteDrainFolder(folder);
  AnsiFromWide(folder, &ansi);
  return ChosenBackupFolder{folder, ansi.c_str()};
}

bool BackupPathOf(const std::wstring& folder, const std::wstring& given, std::wstring* target) {
  target->clear();
  // A source already in the long form names the same file as its plain form.
  const std::wstring source = given.compare(0, 4, L"\\\\?\\") == 0 ? given.substr(4) : given;
  if (source.size() < 3) return false;
  // A folder given with its trailing backslash (a drive root) gets no second one.
  const bool separated = !folder.empty() && folder.back() == L'\\';
  const size_t length = folder.size() + (separated ? 0 : 1) + 2 + (source.size() - 3);
  if (length + kNameReserve > kLongestPathChars) return false;
  target->reserve(length);
  *target = folder;
  if (!separated) *target += L'\\';
  *target += source[0];
  *target += L'\\';
  target->append(source, 3, std::wstring::npos);
  return true;
}

bool CreateBackupFolders(const std::wstring& path, bool* made) { return MakeFolders(nullptr, path, made) == 0; }

DWORD MakeBackupFolders(const std::wstring& source, const std::wstring& target, bool* made) {
  return MakeFolders(&source, target, made);
}

DWORD BackupFile(const std::wstring& source, const std::wstring& target) {
  VersionChain chain(target, VersionsKept(target));
  if (!chain.Fits()) return ERROR_FILENAME_EXCED_RANGE;

  const FILETIME written = LastWriteOf(source);
  std::wstring temp;
  if (const DWORD code = CopyToTemp(source, target, &temp)) return code;
  const FILETIME writtenAfter = LastWriteOf(source);
  if (CompareFileTime(&written, &writtenAfter) != 0) {
    DeleteOwnFile(temp);
    return kSourceChangedDuringCopy;
  }

  if (const DWORD failure = Rotate(source, target, &temp)) {
    DeleteOwnFile(temp);
    return failure;
  }
  return 0;
}

// The ANSI forms, until every caller holds wide paths.

bool BackupPathOf(const char* folder, const char* source, char* target) {
  target[0] = '\0';
  if (!source[0] || std::strlen(source) < 3) return false;
  const char* separator = EndsWithSeparator(folder) ? "" : "\\";
  const int n = std::snprintf(target, kPathBytes, "%s%s%c\\%s", folder, separator, source[0], source + 3);
  if (n < 0 || n + static_cast<int>(kNameReserve) >= kPathBytes) {
    target[0] = '\0';
    return false;
  }
  return true;
}

bool CreateBackupFolders(const char* path, bool* made) { return CreateBackupFolders(WideFromAnsi(path), made); }

DWORD MakeBackupFolders(const char* source, const char* target, bool* made) {
  return MakeBackupFolders(WideFromAnsi(source), WideFromAnsi(target), made);
}

DWORD BackupFile(const char* source, const char* target) {
  return BackupFile(WideFromAnsi(source), WideFromAnsi(target));
}

bool IsRefusedName(DWORD code) {
  return code == ERROR_INVALID_NAME || code == ERROR_BAD_PATHNAME || code == ERROR_FILENAME_EXCED_RANGE;
}
