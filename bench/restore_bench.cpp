// Folder restore benchmark: the monitor's folder restore (catalog, plan and run, into another folder)
// of a folder whose files lie in one daily archive, and of one whose files are current copies in the
// backup tree, each against a bare CopyFileW loop over the same files, in turn in the same run.
//   restore_bench FOLDER [FILES] [ROUNDS]
// FOLDER is a drive's folder (U:\Restore): FOLDER\arch and FOLDER\tree hold FILES files of 1 to 64 KB
// of text-like bytes (made once); FOLDER\BACKUP is the backup root, with the arch files packed by the
// archive writer into one archive (made anew) and the tree files copied to their backup places. Each
// round times the CopyFileW loop into a fresh folder, the restore of FOLDER\arch and that of
// FOLDER\tree into others, and for comparison that of FOLDER\arch with a call of the library per row;
// the folders are emptied between rounds, untimed. Prints the medians with their spread and the ratios
// copy / restore (1.0: the restore as fast as copying). zip.dll is loaded from beside the program, as
// the monitor loads it. The originals stay where they are: they tell the restore that names such as
// f00001.txt are files of their own, not versions of f000.txt.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "archive_writer.h"
#include "bench_measure.h"
#include "code_pages.h"
#include "handles.h"
#include "restore_library.h"
#include "restore_plan.h"
#include "restore_run.h"
#include "unicode_text.h"

namespace {

std::vector<std::string> g_sources;  // UTF-8 paths (ASCII here)
std::vector<std::string> g_names;
size_t g_next = 0;

bool next_source(const char** path, const char** name) {
  if (g_next >= g_sources.size()) return false;
  *path = g_sources[g_next].c_str();
  *name = g_names[g_next].c_str();
  ++g_next;
  return true;
}
void keep_source(const char*) {}

std::string FileText(size_t bytes, uint32_t seed) {
  static const char* const kWords[] = {"backup ", "copy ",     "the ",  "folder ",  "of ",
                                       "report ", "2027 ",     "and ",  "version ", "drive\r\n",
                                       "a ",      "restored ", "file ", "time ",    "zip "};
  std::string out;
  uint32_t x = seed * 2654435761u + 1;
  while (out.size() < bytes) {
    x = x * 1103515245u + 12345u;
    out += kWords[(x >> 16) % 15];
  }
  out.resize(bytes);
  return out;
}

bool WriteWhole(const std::string& path, const std::string& data) {
  UniqueFile f(CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  DWORD done = 0;
  return f && WriteFile(f.get(), data.data(), static_cast<DWORD>(data.size()), &done, nullptr) && done == data.size();
}

void MakeFolders(const std::string& path) {
  for (size_t i = 3; i <= path.size(); ++i)
    if (i == path.size() || path[i] == '\\') CreateDirectoryA(path.substr(0, i).c_str(), nullptr);
}

void RemoveTree(const std::string& folder) {
  WIN32_FIND_DATAA found;
  UniqueFind search(FindFirstFileA((folder + "\\*").c_str(), &found));
  if (search) {
    do {
      const std::string name = found.cFileName;
      if (name == "." || name == "..") continue;
      if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
        RemoveTree(folder + "\\" + name);
      else
        DeleteFileA((folder + "\\" + name).c_str());
    } while (FindNextFileA(search.get(), &found));
  }
  search.reset();
  RemoveDirectoryA(folder.c_str());
}

// FILES files in folder, written once and kept between runs.
bool MakeFiles(const std::string& folder, int files, std::vector<std::string>* names, uint64_t* bytes) {
  MakeFolders(folder);
  for (int i = 0; i < files; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "f%05d.txt", i);
    const size_t size = 1024 + (static_cast<size_t>(i) * 7919u) % (63 * 1024);
    *bytes += size;
    names->push_back(name);
    const std::string path = folder + "\\" + name;
    if (GetFileAttributesA(path.c_str()) == INVALID_FILE_ATTRIBUTES &&
        !WriteWhole(path, FileText(size, static_cast<uint32_t>(i))))
      return false;
  }
  return true;
}

// The restore of folder into target as the command line runs it; false when a file was not restored.
// As before the archive's rows went out in one call: a call of the library per row.
class RowByRowArchives : public LibraryRestoreArchives {
 public:
  void ExtractRows(const std::wstring& archive, std::vector<Row>& rows,
                   const std::function<bool(size_t index)>& done) override {
    RestoreArchives::ExtractRows(archive, rows, done);
  }
};

// catalogSeconds: the part that finds the versions and plans.
bool Restore(const std::wstring& root, const std::wstring& folder, const std::wstring& target, size_t files,
             std::vector<double>* catalogSeconds, bool rowByRow = false) {
  const double t0 = bench::Now();
  LibraryRestoreArchives calls;
  RowByRowArchives rows;
  LibraryRestoreArchives& archives = rowByRow ? rows : calls;
  RestoreCatalog catalog;
  if (!BuildRestoreCatalog(root, folder, RestoreVersionsLooked(1), archives, &catalog)) return false;
  const RestorePlan plan = PlanRestore(catalog, nullptr);
  catalogSeconds->push_back(bench::Now() - t0);
  RestoreOptions options;
  options.target = target;
  RestoreReport report;
  RunRestore(catalog, plan, options, archives, &report);
  if (report.Count(RestoreOutcome::kRestored) != files || report.Problems() != 0) {
    std::fprintf(stderr, "restore of %s: %zu of %zu restored, %zu problems\n", Utf8FromWide(folder).c_str(),
                 report.Count(RestoreOutcome::kRestored), files, report.Problems());
    for (const RestoreLine& line : report.lines)
      if (line.outcome != RestoreOutcome::kRestored)
        std::fprintf(stderr, "  %d %s %s zip %d error %lu\n", static_cast<int>(line.outcome),
                     Utf8FromWide(line.path).c_str(), Utf8FromWide(line.where).c_str(), line.zipStatus, line.error);
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || std::strlen(argv[1]) < 4 || argv[1][1] != ':') {
    std::fprintf(stderr, "usage: restore_bench DRIVE:\\FOLDER [FILES] [ROUNDS]\n");
    return 2;
  }
  const std::string base = argv[1];
  const int files = argc > 2 ? std::max(1, std::atoi(argv[2])) : 1015;
  const int rounds = argc > 3 ? std::max(1, std::atoi(argv[3])) : 5;
  const std::string arch = base + "\\arch", tree = base + "\\tree", root = base + "\\BACKUP";
  // The backup places of both folders: the drive's letter, then the path below it.
  const std::string below = std::string(1, base[0]) + base.substr(2);
  std::vector<std::string> names;
  uint64_t bytes = 0;
  if (!MakeFiles(arch, files, &names, &bytes)) return 1;
  std::vector<std::string> treeNames;
  uint64_t treeBytes = 0;
  if (!MakeFiles(tree, files, &treeNames, &treeBytes)) return 1;

  RemoveTree(root);
  MakeFolders(root + "\\" + below + "\\tree");
  for (const std::string& name : treeNames)
    if (!CopyFileA((tree + "\\" + name).c_str(), (root + "\\" + below + "\\tree\\" + name).c_str(), FALSE)) return 1;
  const std::string archive = root + "\\1.1.2027.zip";
  for (const std::string& name : names) {
    g_sources.push_back(arch + "\\" + name);
    g_names.push_back(below + "\\arch\\" + name);
  }
  writer_reset(g_writer);
  ansi_to_wide(archive.c_str(), g_writer.archive_name, MAX_PATH);
  UniqueHFile out(_lcreat(archive.c_str(), 0));
  const member_source source = {next_source, keep_source};
  if (!out || archive_update(g_writer, out, source) != kZipOk) {
    std::fprintf(stderr, "cannot write the archive %s\n", archive.c_str());
    return 1;
  }
  out.reset();
  const std::string copies = base + "\\copies";
  std::vector<double> copyRuns, archiveRuns, treeRuns, archiveCatalogs, treeCatalogs, rowRuns, rowCatalogs;
  for (int r = 0; r < rounds; ++r) {
    RemoveTree(copies);
    RemoveTree(base + "\\from-arch");
    RemoveTree(base + "\\from-tree");
    CreateDirectoryA(copies.c_str(), nullptr);
    double t0 = bench::Now();
    for (const std::string& name : names) {
      const std::wstring from = WideFromUtf8(arch + "\\" + name), to = WideFromUtf8(copies + "\\" + name);
      if (!CopyFileW(from.c_str(), to.c_str(), FALSE)) return 1;
    }
    copyRuns.push_back(bench::Now() - t0);
    t0 = bench::Now();
    if (!Restore(WideFromUtf8(root), WideFromUtf8(arch), WideFromUtf8(base + "\\from-arch"), names.size(),
                 &archiveCatalogs))
      return 1;
    archiveRuns.push_back(bench::Now() - t0);
    t0 = bench::Now();
    if (!Restore(WideFromUtf8(root), WideFromUtf8(tree), WideFromUtf8(base + "\\from-tree"), treeNames.size(),
                 &treeCatalogs))
      return 1;
    treeRuns.push_back(bench::Now() - t0);
    RemoveTree(base + "\\from-arch");
    t0 = bench::Now();
    if (!Restore(WideFromUtf8(root), WideFromUtf8(arch), WideFromUtf8(base + "\\from-arch"), names.size(), &rowCatalogs,
                 true))
      return 1;
    rowRuns.push_back(bench::Now() - t0);
  }
  RemoveTree(copies);
  RemoveTree(base + "\\from-arch");
  RemoveTree(base + "\\from-tree");
  const bench::Spread copy = bench::SpreadOf(copyRuns), fromArchive = bench::SpreadOf(archiveRuns),
                      fromTree = bench::SpreadOf(treeRuns);
  std::printf("%d files, %.1f MB, %d rounds\n", files, static_cast<double>(bytes) / 1e6, rounds);
  bench::PrintSpread("CopyFileW loop", copy, "s", 3);
  bench::PrintSpread("folder restore from an archive", fromArchive, "s", 3);
  bench::PrintSpread("folder restore from the tree", fromTree, "s", 3);
  bench::PrintSpread("the same, a library call per row", bench::SpreadOf(rowRuns), "s", 3);
  bench::PrintSpread("  of it, catalog and plan (archive)", bench::SpreadOf(archiveCatalogs), "s", 3);
  bench::PrintSpread("  of it, catalog and plan (tree)", bench::SpreadOf(treeCatalogs), "s", 3);
  std::printf("%-34s %.2f (target >= 0.8)\n", "copy / restore, archive", copy.median / fromArchive.median);
  std::printf("%-34s %.2f\n", "copy / restore, tree", copy.median / fromTree.median);
  return 0;
}
