#include "restore_run.h"

#include <atomic>
#include <cstring>
#include <map>
#include <set>

#include "handles.h"
#include "wide_path.h"

namespace {

constexpr DWORD kCompareChunkBytes = 64 * 1024;

std::atomic<unsigned> StagedCount{0};

std::wstring Platform(const std::wstring& path) { return WidePath(path).ForPlatform(); }

// The attributes of the entry itself, a link not followed: a link whose target is out of reach reads
// as missing to GetFileAttributesW (seen under Wine), and a folder made there would land behind it.
DWORD Attributes(const std::wstring& path) {
  WIN32_FIND_DATAW found;
  UniqueFind entry(FindFirstFileW(Platform(path).c_str(), &found));
  if (entry) return found.dwFileAttributes;
  return GetFileAttributesW(Platform(path).c_str());
}

std::wstring FolderOf(const std::wstring& path) { return path.substr(0, path.rfind(L'\\')); }

// A name beside path that no other restore, and no other file, has.
std::wstring StagedNameBeside(const std::wstring& path) {
  wchar_t name[48];
  swprintf(name, sizeof name / sizeof name[0], L"\\cv~r%lx-%u.tmp", GetCurrentProcessId(), StagedCount.fetch_add(1));
  return FolderOf(path) + name;
}

bool WrittenTime(const std::wstring& path, FILETIME* written) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExW(Platform(path).c_str(), GetFileExInfoStandard, &data)) return false;
  *written = data.ftLastWriteTime;
  return true;
}

struct IgnoringCase {
  bool operator()(const std::wstring& a, const std::wstring& b) const { return ComparePathsIgnoringCase(a, b) < 0; }
};

// The folders this run has checked or made: the way to the next file in one of them is not looked at
// again, so a folder of many files costs one look. In a folder the run made, nothing else can be there.
struct PreparedFolders {
  std::set<std::wstring, IgnoringCase> checked;
  std::set<std::wstring, IgnoringCase> made;
  size_t count(const std::wstring& folder) const { return checked.count(folder); }
};

// Makes (or checks) every folder from root down to the folder of path; a reparse point or a file on the
// way stops it. root itself is checked, its parents are the user's choice.
bool PrepareWay(const std::wstring& root, const std::wstring& path, PreparedFolders* prepared, RestoreLine* line) {
  const std::wstring folder = FolderOf(path);
  if (prepared->count(folder)) return true;
  // From the root's drive outwards: the root may not exist yet either.
  size_t at = root.size() > 3 ? 3 : root.size();
  for (;;) {
    const size_t end = folder.find(L'\\', at);
    const std::wstring step = end == std::wstring::npos ? folder : folder.substr(0, end);
    if (step.size() > 3 && !prepared->count(step)) {
      const DWORD attributes = Attributes(step);
      const bool checked = step.size() >= root.size();  // the root and below it
      if (attributes == INVALID_FILE_ATTRIBUTES) {
        if (!CreateDirectoryW(WidePath(step).ForPlatform(kPlainFolderChars).c_str(), nullptr) &&
            GetLastError() != ERROR_ALREADY_EXISTS) {
          line->outcome = RestoreOutcome::kFailed;
          line->error = GetLastError();
          return false;
        }
        prepared->made.insert(step);
      } else if (checked && (attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
        line->outcome = RestoreOutcome::kRefused;
        line->refusal = NameRefusal::kReparsePoint;
        line->where = step;
        return false;
      } else if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        line->outcome = RestoreOutcome::kFailed;
        line->error = ERROR_DIRECTORY;
        return false;
      }
      if (step.size() >= root.size()) prepared->checked.insert(step);
    }
    if (end == std::wstring::npos) return true;
    at = end + 1;
  }
}

// A file of the plan on its way: where it goes, what is there, and the name its version is written to
// first (the place itself where nothing is there and the extraction writes through a temporary name of
// its own).
struct Placing {
  size_t index = 0;
  std::wstring path;
  DWORD present = INVALID_FILE_ATTRIBUTES;
  std::wstring staged;
  bool direct() const { return staged == path; }
};

// The name, the way and what is there; false (line set) when the file goes no further.
bool Prepare(const PlannedFile& file, const std::wstring& root, PreparedFolders* prepared, Placing* placing,
             RestoreLine* line) {
  const std::wstring path = root.back() == L'\\' ? root + file.relative : root + L"\\" + file.relative;
  line->path = path;
  line->where = file.source.file;
  const NameRefusal refusal = RefusalOfRelativeName(file.relative);
  if (refusal != NameRefusal::kNone) {
    line->outcome = RestoreOutcome::kRefused;
    line->refusal = refusal;
    return false;
  }
  if (!PrepareWay(root, path, prepared, line)) return false;
  // Names of a plan differ, so a folder this run made holds only what it wrote there itself.
  const DWORD present = prepared->made.count(FolderOf(path)) ? INVALID_FILE_ATTRIBUTES : Attributes(path);
  if (present != INVALID_FILE_ATTRIBUTES && (present & FILE_ATTRIBUTE_REPARSE_POINT)) {
    line->outcome = RestoreOutcome::kRefused;
    line->refusal = NameRefusal::kReparsePoint;
    line->where = path;
    return false;
  }
  if (present != INVALID_FILE_ATTRIBUTES && (present & FILE_ATTRIBUTE_DIRECTORY)) {
    line->outcome = RestoreOutcome::kFailed;
    line->error = ERROR_DIRECTORY;
    return false;
  }
  placing->path = path;
  placing->present = present;
  // The version is taken out first: backing up what is there renumbers the versions, so afterwards the
  // source's name may hold other content. The extraction puts a member in place only when whole, so
  // with nothing there it goes to the place at once; a copy is always staged.
  const bool direct = present == INVALID_FILE_ATTRIBUTES && file.source.place == RestorePlace::kArchived;
  placing->staged = direct ? path : StagedNameBeside(path);
  return true;
}

// What is there decides once the version is staged: the same bytes, newer and kept, or backed up and
// replaced.
void Finish(const PlannedFile& file, const Placing& placing, bool originalPlace, const RestoreOptions& options,
            RestoreLine* line) {
  if (placing.direct()) {
    line->outcome = RestoreOutcome::kRestored;
    return;
  }
  const std::wstring& staged = placing.staged;
  const std::wstring& path = placing.path;
  if (placing.present != INVALID_FILE_ATTRIBUTES) {
    FILETIME written;
    if (SameFileContent(staged, path)) {
      DeleteFileW(Platform(staged).c_str());
      line->outcome = RestoreOutcome::kSame;
      return;
    }
    if (!options.replaceNewer && WrittenTime(path, &written) && CompareFileTime(&written, &file.source.written) > 0) {
      DeleteFileW(Platform(staged).c_str());
      line->outcome = RestoreOutcome::kKeptNewer;
      return;
    }
    if (originalPlace && options.backUpFirst && !options.backUpFirst(path)) {
      DeleteFileW(Platform(staged).c_str());
      line->outcome = RestoreOutcome::kNotBackedUp;
      return;
    }
  }
  if (!MoveFileExW(Platform(staged).c_str(), Platform(path).c_str(), MOVEFILE_REPLACE_EXISTING)) {
    line->error = GetLastError();
    DeleteFileW(Platform(staged).c_str());
    line->outcome = RestoreOutcome::kFailed;
    return;
  }
  line->outcome = RestoreOutcome::kRestored;
}

void FailStaging(const Placing& placing, RestoreLine* line) {
  // The extraction leaves its target untouched on failure: only a staged name of ours is removed.
  if (!placing.direct()) DeleteFileW(Platform(placing.staged).c_str());
  line->outcome = RestoreOutcome::kFailed;
}

// One run over a plan: files in plan order, the members of each archive all in one call when its first
// member comes up.
class Run {
 public:
  Run(const RestorePlan& plan, const std::wstring& root, bool originalPlace, const RestoreOptions& options,
      RestoreArchives& archives, RestoreReport* report)
      : plan_(plan),
        root_(root),
        originalPlace_(originalPlace),
        options_(options),
        archives_(archives),
        report_(report) {}

  void All() {
    std::map<std::wstring, std::vector<size_t>, IgnoringCase> members;
    for (size_t i = 0; i < plan_.files.size(); ++i)
      if (plan_.files[i].source.place == RestorePlace::kArchived) members[plan_.files[i].source.file].push_back(i);
    for (size_t i = 0; i < plan_.files.size(); ++i) {
      const RestoreSource& source = plan_.files[i].source;
      if (source.place != RestorePlace::kArchived) {
        if (!Go()) return;
        Copied(i);
        continue;
      }
      auto group = members.find(source.file);
      if (group == members.end()) continue;  // its archive's call took it
      const std::vector<size_t> indices = std::move(group->second);
      members.erase(group);
      if (!Archive(source.file, indices)) return;
    }
    if (options_.progress) options_.progress(finished_, plan_.files.size(), bytesDone_);
  }

 private:
  // Between files: false when the user cancels.
  bool Go() {
    if (options_.progress && !options_.progress(finished_, plan_.files.size(), bytesDone_)) {
      report_->cancelled = true;
      return false;
    }
    return true;
  }

  void Done(size_t index, const RestoreLine& line) {
    if (line.outcome == RestoreOutcome::kRestored) report_->bytesRestored += plan_.files[index].source.size;
    bytesDone_ += plan_.files[index].source.size;
    ++finished_;
    report_->lines.push_back(line);
  }

  void Copied(size_t index) {
    const PlannedFile& file = plan_.files[index];
    RestoreLine line;
    Placing placing;
    if (Prepare(file, root_, &prepared_, &placing, &line)) {
      // CopyFileW keeps the last-write time.
      if (CopyFileW(Platform(file.source.file).c_str(), Platform(placing.staged).c_str(), TRUE)) {
        Finish(file, placing, originalPlace_, options_, &line);
      } else {
        line.error = GetLastError();
        FailStaging(placing, &line);
      }
    }
    Done(index, line);
  }

  // The members of one archive; false when cancelled.
  bool Archive(const std::wstring& archive, const std::vector<size_t>& indices) {
    if (!Go()) return false;
    std::vector<Placing> placings;
    std::vector<RestoreArchives::Row> rows;
    for (size_t index : indices) {
      RestoreLine line;
      Placing placing;
      placing.index = index;
      if (!Prepare(plan_.files[index], root_, &prepared_, &placing, &line)) {
        Done(index, line);
        continue;
      }
      RestoreArchives::Row row;
      row.row = plan_.files[index].source.row;
      row.target = placing.staged;
      rows.push_back(row);
      placings.push_back(placing);
    }
    std::vector<bool> handled(rows.size(), false);
    bool cancelled = false;
    auto extracted = [&](size_t k) {
      Extracted(placings[k], rows[k].status);
      handled[k] = true;
      if (k + 1 < rows.size() && !Go()) cancelled = true;
      return !cancelled;
    };
    if (!rows.empty()) archives_.ExtractRows(archive, rows, extracted);
    // An archive that does not open gives every row its status without a call per row.
    for (size_t k = 0; k < rows.size() && !cancelled; ++k)
      if (!handled[k]) Extracted(placings[k], rows[k].status);
    return !cancelled;
  }

  void Extracted(const Placing& placing, int status) {
    const PlannedFile& file = plan_.files[placing.index];
    RestoreLine line;
    line.path = placing.path;
    line.where = file.source.file;
    if (status == 0) {
      Finish(file, placing, originalPlace_, options_, &line);
    } else {
      line.zipStatus = status;
      FailStaging(placing, &line);
    }
    Done(placing.index, line);
  }

  const RestorePlan& plan_;
  const std::wstring root_;
  const bool originalPlace_;
  const RestoreOptions& options_;
  RestoreArchives& archives_;
  RestoreReport* report_;
  PreparedFolders prepared_;
  size_t finished_ = 0;
  uint64_t bytesDone_ = 0;
};

}  // namespace

void RunRestore(const RestoreCatalog& catalog, const RestorePlan& plan, const RestoreOptions& options,
                RestoreArchives& archives, RestoreReport* report) {
  report->folder = plan.folder;
  const bool originalPlace = options.target.empty() || SamePathIgnoringCase(options.target, plan.folder);
  std::wstring root = originalPlace ? plan.folder : options.target;
  while (root.size() > 3 && root.back() == L'\\') root.pop_back();
  report->target = root;
  report->planned = plan.files.size();
  for (const RefusedName& refused : catalog.refused) {
    RestoreLine line;
    line.outcome = RestoreOutcome::kRefused;
    line.path = refused.name;
    line.where = refused.where;
    line.refusal = refused.why;
    report->lines.push_back(line);
  }
  for (const std::wstring& archive : catalog.unreadable) {
    RestoreLine line;
    line.outcome = RestoreOutcome::kUnreadable;
    line.where = archive;
    report->lines.push_back(line);
  }
  Run(plan, root, originalPlace, options, archives, report).All();
}

bool SameFileContent(const std::wstring& a, const std::wstring& b) {
  UniqueFile fa(CreateFileW(Platform(a).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            OPEN_EXISTING, 0, nullptr));
  UniqueFile fb(CreateFileW(Platform(b).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            OPEN_EXISTING, 0, nullptr));
  if (!fa || !fb) return false;
  LARGE_INTEGER sa, sb;
  if (!GetFileSizeEx(fa.get(), &sa) || !GetFileSizeEx(fb.get(), &sb) || sa.QuadPart != sb.QuadPart) return false;
  std::string ba(kCompareChunkBytes, '\0'), bb(kCompareChunkBytes, '\0');
  for (;;) {
    DWORD ra = 0, rb = 0;
    if (!ReadFile(fa.get(), &ba[0], kCompareChunkBytes, &ra, nullptr) ||
        !ReadFile(fb.get(), &bb[0], kCompareChunkBytes, &rb, nullptr) || ra != rb)
      return false;
    if (ra == 0) return true;
    if (std::memcmp(ba.data(), bb.data(), ra) != 0) return false;
  }
}
