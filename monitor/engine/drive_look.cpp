#include "drive_look.h"

#include <utility>

#include "handles.h"
#include "look_comparison.h"
#include "wide_path.h"

namespace {

constexpr uint64_t kProgressEveryFiles = 256;

bool IsDots(const wchar_t* name) { return name[0] == L'.' && (name[1] == 0 || (name[1] == L'.' && name[2] == 0)); }

uint64_t Ticks(const FILETIME& t) { return (static_cast<uint64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime; }

// Walks one folder level, then the folders found in it: an explicit stack keeps deep trees off the
// thread's stack.
class TreeLook {
 public:
  TreeLook(LookComparison& comparison, const LookFilter& inScope, LookSink& sink, LookResult& result)
      : comparison_(comparison), inScope_(inScope), sink_(sink), result_(result) {}

  // False when the root could not be listed or the look was stopped.
  bool Run(const std::wstring& root) {
    folders_.push_back(root);
    bool first = true;
    while (!folders_.empty()) {
      if (sink_.StopRequested()) return false;
      std::wstring folder = std::move(folders_.back());
      folders_.pop_back();
      if (!ListFolder(folder, first)) return false;
      first = false;
    }
    sink_.Progress(result_.filesMet);
    return true;
  }

  bool missedFolders() const { return missedFolders_; }

 private:
  // False when the look ends here: the root could not be listed, or a stop was asked for.
  bool ListFolder(const std::wstring& folder, bool isRoot) {
    WIN32_FIND_DATAW found;
    // Large fetches and no short names: a look reads many folders and needs only the long names.
    UniqueFind search(FindFirstFileExW(WidePath(folder + L"\\*").ForPlatform().c_str(), FindExInfoBasic, &found,
                                       FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH));
    if (!search) {
      const DWORD error = GetLastError();
      // A drive's root without entries; a folder removed since its parent was listed holds no files.
      if (error == ERROR_FILE_NOT_FOUND || (!isRoot && error == ERROR_PATH_NOT_FOUND)) return true;
      result_.notes.push_back(
          {isRoot ? LookNoteKind::kRootUnreadable : LookNoteKind::kFolderUnreadable, folder, error, 0, 0});
      missedFolders_ = true;
      return !isRoot;
    }
    RecordPathHash folderHash;
    folderHash.Add(folder);
    folderHash.Add(L"\\", 1);
    std::wstring path = folder + L'\\';
    const size_t prefix = path.size();
    do {
      if (IsDots(found.cFileName)) continue;
      path.resize(prefix);
      path += found.cFileName;
      if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        // Junctions and links could lead in circles or out of the drive.
        if (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) continue;
        if (inScope_(path, LookItem::kFolder)) folders_.push_back(path);
        continue;
      }
      if (!inScope_(path, LookItem::kFile)) continue;
      RecordPathHash hash = folderHash;
      hash.Add(found.cFileName, path.size() - prefix);
      FileState state;
      state.written = Ticks(found.ftLastWriteTime);
      state.created = Ticks(found.ftCreationTime);
      state.size = (static_cast<uint64_t>(found.nFileSizeHigh) << 32) | found.nFileSizeLow;
      if (comparison_.Judge(hash.Value(), state) == LookVerdict::kChanged) sink_.Changed(path);
      if (++result_.filesMet % kProgressEveryFiles == 0) {
        sink_.Progress(result_.filesMet);
        if (sink_.StopRequested()) return false;
      }
    } while (FindNextFileW(search.get(), &found));
    const DWORD error = GetLastError();
    if (error != ERROR_NO_MORE_FILES) {
      result_.notes.push_back({LookNoteKind::kFolderUnreadable, folder, error, 0, 0});
      missedFolders_ = true;
    }
    return true;
  }

  LookComparison& comparison_;
  const LookFilter& inScope_;
  LookSink& sink_;
  LookResult& result_;
  std::vector<std::wstring> folders_;
  bool missedFolders_ = false;
};

bool IsDriveRoot(const std::wstring& root) { return root.size() == 2 && root[1] == L':'; }

// The note that says why a record could not serve, or none.
bool RecordNote(const RecordLoad& previous, LookNote* note) {
  switch (previous.condition) {
    case RecordCondition::kWhole:
      return false;
    case RecordCondition::kPartlyDamaged:
      *note = {LookNoteKind::kRecordPartlyLost, L"", 0, 0, previous.damagedBlocks};
      return true;
    case RecordCondition::kMissing:
      *note = {LookNoteKind::kFirstLook, L"", 0, 0, 0};
      return true;
    case RecordCondition::kDamaged:
      *note = {LookNoteKind::kRecordDamaged, L"", 0, 0, 0};
      return true;
    case RecordCondition::kFromFuture:
      *note = {LookNoteKind::kRecordFromFuture, L"", 0, 0, previous.lookTicks};
      return true;
    case RecordCondition::kUnreadable:
      *note = {LookNoteKind::kRecordUnreadable, L"", previous.error, 0, 0};
      return true;
  }
  return false;
}

}  // namespace

LookResult LookAndRecord(const std::wstring& root, const std::wstring& recordFile, const LookFilter& inScope,
                         LookSink& sink, uint64_t nowTicks) {
  std::wstring start = root;
  while (start.size() > 2 && start.back() == L'\\') start.pop_back();
  LookResult result;
  RecordLoad previous = LoadDriveRecord(recordFile, nowTicks);
  LookNote recordNote;
  const bool hasNote = RecordNote(previous, &recordNote);
  const bool usable = previous.usable();
  LookComparison comparison(std::move(previous.record), usable);
  TreeLook walk(comparison, inScope, sink, result);
  result.complete = walk.Run(start);
  result.changed = comparison.changed();
  result.unjudged = comparison.unjudged();
  if (hasNote) {
    recordNote.path = start;
    recordNote.count = result.unjudged;
    result.notes.insert(result.notes.begin(), recordNote);
  }
  const bool wholeDrive = IsDriveRoot(start);
  if (!result.complete || !(wholeDrive || usable)) return result;
  const DWORD error =
      comparison.FinishInto(recordFile, nowTicks, walk.missedFolders() || !wholeDrive, &result.recordFiles);
  if (error != 0) {
    result.notes.push_back({LookNoteKind::kRecordNotSaved, recordFile, error, 0, 0});
  } else {
    result.recordMade = true;
  }
  return result;
}
