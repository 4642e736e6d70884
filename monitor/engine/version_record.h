// The record of the versions the writer made in one backup folder ("cv~versions.lst" in that folder):
// which names there hold an older copy of which file, and its number. A name not in the record is the
// copy of a real file (present or deleted) and is never moved, replaced or deleted by another file's
// rotation. Written through a temporary file and a replace, so it is never torn; in UTF-8 behind a
// byte-order mark, so that any name survives (a record of an earlier version, without the mark, is read
// in the ANSI code page; an earlier version takes a marked record for none, which only makes it careful).
#pragma once

#include <string>
#include <vector>

constexpr wchar_t kVersionRecordName[] = L"cv~versions.lst";

struct RecordedVersion {
  std::wstring name;   // the file name in the folder
  std::wstring owner;  // the file name of the copy it is an older version of
  int number = 0;      // its version number (0 with one version kept)
  // Taken over from a tree of an earlier version rather than made: only likely a version, so it is
  // never deleted, only moved to a name of its own when the rotation drops it.
  bool adopted = false;
};

class VersionRecord {
 public:
  // Reads the record of folder (a backup folder, no trailing backslash). False when the folder has
  // none (a folder the writer has not written into since it keeps records); the record is then empty.
  bool Load(const std::wstring& folder);
  // Writes the record into the folder it was loaded from; false when it could not.
  bool Save() const;

  // The entry of name (case ignored), or nullptr.
  const RecordedVersion* Find(const std::wstring& name) const;
  // True when name holds a version of owner by this record.
  bool IsVersionOf(const std::wstring& name, const std::wstring& owner) const;
  // True when some name holds a version of owner by this record.
  bool HasVersionsOf(const std::wstring& owner) const;
  // Records name as version number of owner, made by the writer, replacing any entry of name.
  void Set(const std::wstring& name, const std::wstring& owner, int number, bool adopted = false);
  // Moves the entry of from to `to` with a new number (none there: nothing).
  void Rename(const std::wstring& from, const std::wstring& to, int number);
  // Forgets name: it is no longer a version (deleted, or now a real file's copy).
  void Erase(const std::wstring& name);
  // One older: adds 1 to the number of every version of owner that this rotation did not move or make
  // (kept under names of their own, or beyond a name the rotation may not use), when the rotation made
  // a new newest version.
  void AgeUnmoved(const std::wstring& owner);

  // After a Save: the record is what the folder holds, as if just loaded.
  void Settled() {
    moved_.clear();
    changed_ = false;
  }

  const std::vector<RecordedVersion>& entries() const { return entries_; }
  bool changed() const { return changed_; }
  const std::wstring& folder() const { return folder_; }

 private:
  std::wstring folder_;
  std::vector<RecordedVersion> entries_;
  std::vector<std::wstring> moved_;  // names set or renamed since the load
  bool changed_ = false;
};

// The record of folder as the writer keeps it: the stored one, or, for a folder written by an earlier
// version (no record), the versions its rotation provably made: for each copy there, the names of its
// versions 0, 1, 2, ... as long as each is a file whose content is no newer than the name before it and
// was copied before that content was written, and whose name is not a real file in sourceFolder (the
// folder the copies come from; empty: not asked). False, with the adopted entries marked changed, for
// such a folder.
bool ReadVersionRecord(const std::wstring& folder, const std::wstring& sourceFolder, VersionRecord& record);
