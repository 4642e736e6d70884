// Writing a plan out: into another folder and at the original place (what is there first backed up,
// newer files kept or replaced), Cancel halfway, a member that does not decode, and hostile names from
// an archive and a link in the target: nothing is written outside the chosen place.
#include "restore_run.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <iostream>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "backup_fixture.h"
#include "backup_tree_guard.h"
#include "backup_writer.h"
#include "handles.h"
#include "unicode_text.h"

namespace {

FILETIME Day(int day, int hour = 12) {
  SYSTEMTIME t{};
  t.wYear = 2027;
  t.wMonth = 1;
  t.wDay = static_cast<WORD>(day);
  t.wHour = static_cast<WORD>(hour);
  FILETIME utc{};
  SystemTimeToFileTime(&t, &utc);
  return utc;
}

void MakeFolders(const std::wstring& path) {
  for (size_t i = 3; i <= path.size(); ++i)
    if (i == path.size() || path[i] == L'\\') CreateDirectoryW(path.substr(0, i).c_str(), nullptr);
}

void Write(const std::wstring& path, const std::string& text, const FILETIME& written) {
  MakeFolders(path.substr(0, path.rfind(L'\\')));
  UniqueFile f(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  ASSERT_TRUE(f.valid()) << Utf8FromWide(path);
  DWORD n = 0;
  WriteFile(f.get(), text.data(), static_cast<DWORD>(text.size()), &n, nullptr);
  SetFileTime(f.get(), nullptr, nullptr, &written);
}

std::string Read(const std::wstring& path) {
  UniqueFile f(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
  if (!f) return "<missing>";
  char buffer[256];
  DWORD n = 0;
  ReadFile(f.get(), buffer, sizeof buffer, &n, nullptr);
  return std::string(buffer, n);
}

FILETIME Written(const std::wstring& path) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data);
  return data.ftLastWriteTime;
}

// Every file below folder, relative to it.
void ListFiles(const std::wstring& folder, const std::wstring& below, std::set<std::string>* out) {
  WIN32_FIND_DATAW found;
  UniqueFind search(FindFirstFileW((folder + L"\\*").c_str(), &found));
  if (!search) return;
  do {
    const std::wstring name = found.cFileName;
    if (name == L"." || name == L"..") continue;
    const std::wstring rel = below.empty() ? name : below + L"\\" + name;
    if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && !(found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT))
      ListFiles(folder + L"\\" + name, rel, out);
    else
      out->insert(Utf8FromWide(rel));
  } while (FindNextFileW(search.get(), &found));
}

class FakeArchives : public RestoreArchives {
 public:
  struct Member {
    std::wstring name;
    std::string content;
    FILETIME written;
    int status = kZipOk;
  };
  std::map<std::wstring, std::vector<Member>> archives;

  bool List(const std::wstring& archive, const std::function<bool(const ZipMemberInfo&)>& each) override {
    const std::vector<Member>& members = archives[archive];
    for (size_t i = 0; i < members.size(); ++i) {
      ZipMemberInfo info{};
      info.index = static_cast<uint32_t>(i);
      lstrcpynW(info.wide_name, members[i].name.c_str(), 260);
      info.size = static_cast<uint32_t>(members[i].content.size());
      info.method = 8;
      if (!each(info)) break;
    }
    return true;
  }
  int ExtractRow(const std::wstring& archive, uint32_t row, const std::wstring& target) override {
    if (!inRows) ++singleCalls;
    const Member& m = archives[archive].at(row);
    if (m.status != kZipOk) return m.status;
    Write(target, m.content, m.written);
    return kZipOk;
  }
  void ExtractRows(const std::wstring& archive, std::vector<Row>& rows,
                   const std::function<bool(size_t index)>& done) override {
    ++rowsCalls[archive];
    inRows = true;
    if (opens)
      RestoreArchives::ExtractRows(archive, rows, done);
    else
      for (Row& row : rows) row.status = kZipNoArchive;  // as the library: no call per row
    inRows = false;
  }
  std::map<std::wstring, int> rowsCalls;
  int singleCalls = 0;
  bool inRows = false;
  bool opens = true;
};

class RestoreRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    base_ = L"T:\\run_" + WideFromUtf8(name);
    store_ = base_ + L"\\store";
    folder_ = base_ + L"\\docs";
    target_ = base_ + L"\\restored";
    MakeFolders(store_);
    MakeFolders(folder_);
  }

  PlannedFile Copy(const std::wstring& relative, const std::string& content, const FILETIME& written) {
    PlannedFile f;
    f.relative = relative;
    f.source.place = RestorePlace::kCurrent;
    f.source.file = store_ + L"\\" + std::to_wstring(counter_++);
    f.source.written = written;
    f.source.size = content.size();
    Write(f.source.file, content, written);
    return f;
  }

  PlannedFile Archived(const std::wstring& relative, const std::string& content, const FILETIME& written,
                       int status = kZipOk, const wchar_t* day = L"1.1.2027") {
    const std::wstring archive = store_ + L"\\" + day + L".zip";
    PlannedFile f;
    f.relative = relative;
    f.source.place = RestorePlace::kArchived;
    f.source.file = archive;
    f.source.row = static_cast<uint32_t>(archives_.archives[archive].size());
    f.source.written = written;
    f.source.size = content.size();
    archives_.archives[archive].push_back({relative, content, written, status});
    return f;
  }

  RestoreReport Run(const RestorePlan& plan, const RestoreOptions& options) {
    RestoreReport report;
    RunRestore(catalog_, plan, options, archives_, &report);
    return report;
  }

  static const RestoreLine* LineOf(const RestoreReport& report, const std::wstring& path) {
    for (const RestoreLine& line : report.lines)
      if (line.path == path) return &line;
    return nullptr;
  }

  std::wstring base_, store_, folder_, target_;
  int counter_ = 0;
  FakeArchives archives_;
  RestoreCatalog catalog_;
};

TEST_F(RestoreRunTest, IntoAnotherFolderEveryFileWithItsContentAndTime) {
  RestorePlan plan;
  plan.folder = folder_;
  plan.files = {Copy(L"a.txt", "copy a", Day(3)), Archived(L"sub\\deep\\b.txt", "member b", Day(2)),
                Copy(L"\u4e2d\u6587\\\u00e4.txt", "wide", Day(4))};
  const RestoreReport report = Run(plan, RestoreOptions{target_, false, nullptr, nullptr});
  EXPECT_EQ(3u, report.Count(RestoreOutcome::kRestored));
  EXPECT_EQ(0u, report.Problems());
  EXPECT_EQ("copy a", Read(target_ + L"\\a.txt"));
  EXPECT_EQ("member b", Read(target_ + L"\\sub\\deep\\b.txt"));
  EXPECT_EQ("wide", Read(target_ + L"\\\u4e2d\u6587\\\u00e4.txt"));
  const FILETIME a = Written(target_ + L"\\a.txt"), expected = Day(3);
  EXPECT_EQ(0, CompareFileTime(&expected, &a)) << "the version's last-write time";
  std::set<std::string> inFolder;
  ListFiles(folder_, L"", &inFolder);
  EXPECT_TRUE(inFolder.empty()) << "the original place is left alone";
}

TEST_F(RestoreRunTest, AtTheOriginalPlaceWhatIsThereIsBackedUpFirstAndNewerFilesAsChosen) {
  Write(folder_ + L"\\same.txt", "same", Day(3));
  Write(folder_ + L"\\older.txt", "older now", Day(1));
  Write(folder_ + L"\\newer.txt", "newer now", Day(9));
  Write(folder_ + L"\\kept.txt", "cannot back up", Day(1));
  RestorePlan plan;
  plan.folder = folder_;
  plan.files = {Copy(L"same.txt", "same", Day(3)), Copy(L"older.txt", "version", Day(3)),
                Copy(L"newer.txt", "version", Day(3)), Copy(L"kept.txt", "version", Day(3)),
                Copy(L"missing.txt", "version", Day(3))};
  std::vector<std::wstring> backedUp;
  auto backUp = [&](const std::wstring& path) {
    backedUp.push_back(path);
    return path != folder_ + L"\\kept.txt";
  };
  struct Case {
    bool replaceNewer;
    const char* newerAfter;
    RestoreOutcome newerOutcome;
  };
  for (const Case& c :
       {Case{false, "newer now", RestoreOutcome::kKeptNewer}, Case{true, "version", RestoreOutcome::kRestored}}) {
    Write(folder_ + L"\\older.txt", "older now", Day(1));
    backedUp.clear();
    const RestoreReport report = Run(plan, RestoreOptions{L"", c.replaceNewer, backUp, nullptr});
    EXPECT_EQ(static_cast<int>(RestoreOutcome::kSame),
              static_cast<int>(LineOf(report, folder_ + L"\\same.txt")->outcome));
    EXPECT_EQ(static_cast<int>(RestoreOutcome::kRestored),
              static_cast<int>(LineOf(report, folder_ + L"\\older.txt")->outcome));
    EXPECT_EQ(static_cast<int>(c.newerOutcome), static_cast<int>(LineOf(report, folder_ + L"\\newer.txt")->outcome));
    EXPECT_EQ(static_cast<int>(RestoreOutcome::kNotBackedUp),
              static_cast<int>(LineOf(report, folder_ + L"\\kept.txt")->outcome));
    EXPECT_EQ("version", Read(folder_ + L"\\older.txt"));
    EXPECT_EQ(c.newerAfter, Read(folder_ + L"\\newer.txt"));
    EXPECT_EQ("cannot back up", Read(folder_ + L"\\kept.txt")) << "not backed up: not replaced";
    EXPECT_EQ("version", Read(folder_ + L"\\missing.txt"));
    std::set<std::wstring> asked(backedUp.begin(), backedUp.end());
    EXPECT_EQ(1u, asked.count(folder_ + L"\\older.txt"));
    EXPECT_EQ(0u, asked.count(folder_ + L"\\same.txt")) << "a file that holds the version needs no backup";
    EXPECT_EQ(0u, asked.count(folder_ + L"\\missing.txt"));
  }
}

TEST_F(RestoreRunTest, CancelHalfwayLeavesWholeFilesOnly) {
  RestorePlan plan;
  plan.folder = folder_;
  for (int i = 0; i < 6; ++i) plan.files.push_back(Copy(L"f" + std::to_wstring(i) + L".txt", "content", Day(2)));
  RestoreOptions options{target_, false, nullptr, [](size_t done, size_t, uint64_t) { return done < 3; }};
  const RestoreReport report = Run(plan, options);
  EXPECT_TRUE(report.cancelled);
  EXPECT_EQ(3u, report.Count(RestoreOutcome::kRestored));
  std::set<std::string> written;
  ListFiles(target_, L"", &written);
  EXPECT_EQ((std::set<std::string>{"f0.txt", "f1.txt", "f2.txt"}), written) << "no temporary file is left";
}

TEST_F(RestoreRunTest, AMemberThatDoesNotDecodeFailsAloneAndLeavesNothing) {
  RestorePlan plan;
  plan.folder = folder_;
  plan.files = {Archived(L"bad.txt", "x", Day(2), kZipDamaged), Archived(L"good.txt", "good", Day(2))};
  const RestoreReport report = Run(plan, RestoreOptions{target_, false, nullptr, nullptr});
  const RestoreLine* bad = LineOf(report, target_ + L"\\bad.txt");
  ASSERT_NE(nullptr, bad);
  EXPECT_EQ(static_cast<int>(RestoreOutcome::kFailed), static_cast<int>(bad->outcome));
  EXPECT_EQ(kZipDamaged, bad->zipStatus);
  std::set<std::string> written;
  ListFiles(target_, L"", &written);
  EXPECT_EQ((std::set<std::string>{"good.txt"}), written);
}

TEST_F(RestoreRunTest, HostileArchiveNamesAreRefusedAndNothingIsWrittenOutside) {
  // The tree: an archive at the root whose names point everywhere.
  const std::wstring root = base_ + L"\\BACKUP";
  const std::wstring below = L"T" + base_.substr(2) + L"\\docs";
  const std::wstring archive = root + L"\\3.1.2027.zip";
  MakeFolders(root);
  Write(archive, "", Day(3));
  const std::vector<std::wstring> hostile = {L"..\\..\\x.txt",           L"C:\\x.txt",
                                             L"\\\\srv\\share\\x.txt",   below + L"\\..\\..\\escaped.txt",
                                             below + L"/../sibling.txt", below + L"\\a.txt:stream",
                                             below + L"\\CON",           below + L"\\sub\\nul.txt"};
  for (const std::wstring& name : hostile) archives_.archives[archive].push_back({name, "evil", Day(3)});
  archives_.archives[archive].push_back({below + L"\\fine.txt", "fine", Day(3)});
  archives_.archives[archive].push_back({below + L"\\linked\\through.txt", "through", Day(3)});
  ASSERT_TRUE(BuildRestoreCatalog(root, folder_, 10, archives_, &catalog_));
  std::set<std::wstring> refused;
  for (const RefusedName& r : catalog_.refused) refused.insert(r.name);
  for (const std::wstring& name : hostile) EXPECT_EQ(1u, refused.count(name)) << "reported: " << Utf8FromWide(name);

  // A link inside the target to a folder outside it.
  const std::wstring outside = base_ + L"\\outside";
  MakeFolders(outside);
  MakeFolders(target_);
  // Wine 8 answers TRUE and makes nothing; the end-to-end test links from the Linux side instead.
  CreateSymbolicLinkW((target_ + L"\\linked").c_str(), outside.c_str(), SYMBOLIC_LINK_FLAG_DIRECTORY);
  const DWORD link = GetFileAttributesW((target_ + L"\\linked").c_str());
  const bool linked = link != INVALID_FILE_ATTRIBUTES && (link & FILE_ATTRIBUTE_REPARSE_POINT);

  const RestoreReport report = Run(PlanRestore(catalog_, nullptr), RestoreOptions{target_, false, nullptr, nullptr});
  EXPECT_EQ("fine", Read(target_ + L"\\fine.txt"));
  size_t refusedLines = report.Count(RestoreOutcome::kRefused);
  std::set<std::string> everywhere;
  ListFiles(base_, L"", &everywhere);
  for (const std::string& file : everywhere)
    EXPECT_TRUE(file.rfind("restored\\", 0) == 0 || file.rfind("BACKUP\\", 0) == 0) << "written outside: " << file;
  if (linked) {
    EXPECT_EQ(hostile.size() + 1, refusedLines) << "the link on the way is refused too";
    std::set<std::string> behindLink;
    ListFiles(outside, L"", &behindLink);
    EXPECT_TRUE(behindLink.empty()) << "nothing followed the link";
    const RestoreLine* through = LineOf(report, target_ + L"\\linked\\through.txt");
    ASSERT_NE(nullptr, through);
    EXPECT_EQ(static_cast<int>(NameRefusal::kReparsePoint), static_cast<int>(through->refusal))
        << "outcome " << static_cast<int>(through->outcome) << " error " << through->error;
  } else {
    EXPECT_EQ(hostile.size(), refusedLines);
    std::cout << "[ note ] no directory link could be made here: the link case is not checked\n";
  }
}

}  // namespace

TEST_F(RestoreRunTest, EachArchiveIsOneCallAndCancelStopsBetweenItsMembers) {
  Write(folder_ + L"\\b1.txt", "there now", Day(1));
  RestorePlan plan;
  plan.folder = folder_;
  // Members of two archives interleaved with a copy, in path order as a plan has them.
  plan.files = {Archived(L"a1.txt", "a1", Day(2)),
                Archived(L"b1.txt", "b1", Day(3), kZipOk, L"2.1.2027"),
                Copy(L"c.txt", "c", Day(3)),
                Archived(L"sub\\a2.txt", "a2", Day(2)),
                Archived(L"sub\\b2.txt", "b2", Day(3), kZipOk, L"2.1.2027"),
                Archived(L"z\\a3.txt", "a3", Day(2))};
  std::vector<std::wstring> backedUp;
  RestoreOptions options{L"", false,
                         [&](const std::wstring& path) {
                           backedUp.push_back(path);
                           return true;
                         },
                         nullptr};
  const RestoreReport report = Run(plan, options);
  EXPECT_EQ(6u, report.Count(RestoreOutcome::kRestored));
  EXPECT_EQ(1, archives_.rowsCalls[store_ + L"\\1.1.2027.zip"]);
  EXPECT_EQ(1, archives_.rowsCalls[store_ + L"\\2.1.2027.zip"]);
  EXPECT_EQ(0, archives_.singleCalls) << "no member is taken out on its own";
  EXPECT_EQ("b1", Read(folder_ + L"\\b1.txt"));
  EXPECT_EQ(std::vector<std::wstring>{folder_ + L"\\b1.txt"}, backedUp) << "what was there, backed up first";
  EXPECT_EQ("a3", Read(folder_ + L"\\z\\a3.txt"));

  // Cancel after two files: the archive's call stops after its second member.
  for (int cancelAt : {1, 2, 4}) {
    const std::wstring target = target_ + std::to_wstring(cancelAt);
    RestoreOptions cancelling{target, false, nullptr,
                              [cancelAt](size_t done, size_t, uint64_t) { return static_cast<int>(done) < cancelAt; }};
    const RestoreReport cancelled = Run(plan, cancelling);
    EXPECT_TRUE(cancelled.cancelled);
    EXPECT_EQ(static_cast<size_t>(cancelAt), cancelled.Count(RestoreOutcome::kRestored));
    std::set<std::string> written;
    ListFiles(target, L"", &written);
    EXPECT_EQ(static_cast<size_t>(cancelAt), written.size()) << "whole files only, no temporary name left";
    for (const std::string& name : written) EXPECT_EQ(std::string::npos, name.find(".tmp")) << name;
  }
}

TEST_F(RestoreRunTest, AnArchiveThatDoesNotOpenFailsEachOfItsFilesAndLeavesNothing) {
  Write(folder_ + L"\\kept.txt", "there now", Day(1));
  RestorePlan plan;
  plan.folder = folder_;
  plan.files = {Archived(L"kept.txt", "version", Day(2)), Archived(L"new\\x.txt", "x", Day(2)),
                Copy(L"y.txt", "y", Day(2))};
  archives_.opens = false;
  const RestoreReport report = Run(plan, RestoreOptions{L"", true, nullptr, nullptr});
  EXPECT_EQ(1u, report.Count(RestoreOutcome::kRestored));
  EXPECT_EQ(2u, report.Count(RestoreOutcome::kFailed));
  EXPECT_EQ(kZipNoArchive, LineOf(report, folder_ + L"\\new\\x.txt")->zipStatus);
  EXPECT_EQ("there now", Read(folder_ + L"\\kept.txt"));
  std::set<std::string> left;
  ListFiles(folder_, L"", &left);
  EXPECT_EQ((std::set<std::string>{"kept.txt", "y.txt"}), left);
}

// The guard is held by another thread here as a monitor's drain would hold it from its own process:
// backing up what is there, and a drain, wait until it is given back.
TEST_F(RestoreRunTest, BackingUpWaitsWhileAnotherHoldsTheBackupTree) {
  const std::wstring root = base_ + L"\\BACKUP";
  MakeFolders(root);
  fixture::SetBackupRoot(Utf8FromWide(root).c_str());
  HistoryCount = 2;
  DatedFolders = 0;
  const std::wstring original = folder_ + L"\\there.txt";
  std::wstring copy;
  ASSERT_TRUE(BackupPathOf(BackupRootPath, original, &copy));
  struct Case {
    const char* who;
    std::function<void()> write;
  };
  const Case cases[] = {{"a restore's back-up-first", [&] { EXPECT_TRUE(BackUpBeforeRestoring(original)); }},
                        {"a drain", [] { const DrainRecords drain; }}};
  for (const Case& c : cases) {
    Write(original, std::string("there now: ") + c.who, Day(1));
    HANDLE held = CreateEventW(nullptr, TRUE, FALSE, nullptr), release = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    std::thread holder([&] {
      const BackupTreeGuard guard;
      SetEvent(held);
      WaitForSingleObject(release, INFINITE);
    });
    WaitForSingleObject(held, INFINITE);
    HANDLE finished = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    std::thread writer([&] {
      c.write();
      SetEvent(finished);
    });
    EXPECT_EQ(static_cast<DWORD>(WAIT_TIMEOUT), WaitForSingleObject(finished, 500)) << c.who << " went on";
    SetEvent(release);
    EXPECT_EQ(static_cast<DWORD>(WAIT_OBJECT_0), WaitForSingleObject(finished, 10000)) << c.who;
    holder.join();
    writer.join();
    CloseHandle(held);
    CloseHandle(release);
    CloseHandle(finished);
  }
  EXPECT_EQ("there now: a restore's back-up-first", Read(copy)) << "backed up once the guard was free";
}
