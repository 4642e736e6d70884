#include "restore_run.h"

#include <atomic>
#include <cstring>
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

bool Stage(const RestoreSource& source, const std::wstring& staged, RestoreArchives& archives, RestoreLine* line) {
  if (source.place == RestorePlace::kArchived) {
    const int status = archives.ExtractRow(source.file, source.row, staged);
    if (status == 0) return true;
    line->zipStatus = status;
    return false;
  }
  // CopyFileW keeps the last-write time.
  if (CopyFileW(Platform(source.file).c_str(), Platform(staged).c_str(), TRUE)) return true;
  line->error = GetLastError();
  return false;
}

void RestoreOne(const PlannedFile& file, const std::wstring& root, bool originalPlace, const RestoreOptions& options,
                RestoreArchives& archives, PreparedFolders* prepared, RestoreLine* line) {
  const std::wstring path = root.back() == L'\\' ? root + file.relative : root + L"\\" + file.relative;
  line->path = path;
  line->where = file.source.file;
  const NameRefusal refusal = RefusalOfRelativeName(file.relative);
  if (refusal != NameRefusal::kNone) {
    line->outcome = RestoreOutcome::kRefused;
    line->refusal = refusal;
    return;
  }
  if (!PrepareWay(root, path, prepared, line)) return;
  // Names of a plan differ, so a folder this run made holds only what it wrote there itself.
  const DWORD present = prepared->made.count(FolderOf(path)) ? INVALID_FILE_ATTRIBUTES : Attributes(path);
  if (present != INVALID_FILE_ATTRIBUTES && (present & FILE_ATTRIBUTE_REPARSE_POINT)) {
    line->outcome = RestoreOutcome::kRefused;
    line->refusal = NameRefusal::kReparsePoint;
    line->where = path;
    return;
  }
  if (present != INVALID_FILE_ATTRIBUTES && (present & FILE_ATTRIBUTE_DIRECTORY)) {
    line->outcome = RestoreOutcome::kFailed;
    line->error = ERROR_DIRECTORY;
    return;
  }
  // The version is taken out first: backing up what is there renumbers the versions, so afterwards the
  // source's name may hold other content.
  const std::wstring staged = StagedNameBeside(path);
  if (!Stage(file.source, staged, archives, line)) {
    DeleteFileW(Platform(staged).c_str());
    line->outcome = RestoreOutcome::kFailed;
    return;
  }
  if (present != INVALID_FILE_ATTRIBUTES) {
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
  uint64_t bytesDone = 0;
  PreparedFolders prepared;
  for (size_t i = 0; i < plan.files.size(); ++i) {
    if (options.progress && !options.progress(i, plan.files.size(), bytesDone)) {
      report->cancelled = true;
      break;
    }
    RestoreLine line;
    RestoreOne(plan.files[i], root, originalPlace, options, archives, &prepared, &line);
    if (line.outcome == RestoreOutcome::kRestored) report->bytesRestored += plan.files[i].source.size;
    bytesDone += plan.files[i].source.size;
    report->lines.push_back(line);
  }
  if (options.progress && !report->cancelled) options.progress(plan.files.size(), plan.files.size(), bytesDone);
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
