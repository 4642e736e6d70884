// File list benchmark: the file list dialog opened over a pending list of 47,000 existing files, under
// the default configuration's filters, as the monitor's GUI thread runs it.
//   file_list_bench SOURCE_ROOT BACKUP_FOLDER [REPEATS]
// SOURCE_ROOT holds the queueing benchmark's files (make_bench_files.py queue). Reports, as medians of
// the repeats with their spread: how long the opening takes until the dialog shows with its count, how
// long until every line is shown, and the longest single message the GUI thread served meanwhile (the
// longest the window did not answer the user).
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "bench_config.h"
#include "bench_measure.h"
#include "dialog_ids.h"
#include "engine.h"
#include "list_dialog.h"
#include "pending_list.h"
#include "window.h"

namespace {

constexpr int kEntries = 47000;
constexpr int kFilesPerFolder = 100;

struct Run {
  double openMs = 0;
  double filledMs = 0;
  double longestMessageMs = 0;
  long long lines = 0;
};

// Without a window manager Wine waits for one at every closing of a managed window.
void UseUnmanagedWindows() {
  HKEY key = nullptr;
  if (RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Wine\\X11 Driver", 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key,
                      nullptr) == ERROR_SUCCESS) {
    RegSetValueExA(key, "Managed", 0, REG_SZ, reinterpret_cast<const BYTE*>("N"), 2);
    RegCloseKey(key);
  }
}

Run OpenAndFill(HWND owner) {
  Run run;
  const double start = bench::Now();
  if (!ShowFileListDialog(owner)) return run;
  run.openMs = (bench::Now() - start) * 1000;
  ListDlg* dialog = OpenFileListDialog();
  while (dialog && dialog->Filling()) {
    MSG msg;
    if (!PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      MsgWaitForMultipleObjects(0, nullptr, FALSE, 100, QS_ALLINPUT);
      continue;
    }
    const double before = bench::Now();
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
    run.longestMessageMs = std::max(run.longestMessageMs, (bench::Now() - before) * 1000);
  }
  run.filledMs = (bench::Now() - start) * 1000;
  run.lines = dialog ? dialog->SendItem(IDC_FILE_LIST_BOX, LB_GETCOUNT, 0, 0) : -1;
  if (dialog) DestroyWindow(dialog->hwnd);
  return run;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: file_list_bench SOURCE_ROOT BACKUP_FOLDER [REPEATS]\n");
    return 2;
  }
  const char* sourceRoot = argv[1];
  const int repeats = argc > 3 ? std::max(1, std::atoi(argv[3])) : 5;
  if (!bench::LoadBenchConfiguration(argv[2])) {
    std::fprintf(stderr, "no usable configuration\n");
    return 1;
  }
  ListBusy = false;  // no worker runs: a hold has nothing to wait for
  if (!WorkerIdle) WorkerIdle = CreateEventA(nullptr, TRUE, TRUE, nullptr);
  LanguageOffset = 1000;
  UseUnmanagedWindows();
  AppInstance = GetModuleHandleA(nullptr);
  char path[kPathBytes];
  for (int i = 0; i < kEntries; ++i) {
    wsprintfA(path, "%s\\P%04d\\Report %06d.docx", sourceRoot, i / kFilesPerFolder, i);
    if (i == 0 && GetFileAttributesA(path) == INVALID_FILE_ATTRIBUTES) {
      std::fprintf(stderr, "missing source files (%s)\n", path);
      return 1;
    }
    PendingFiles.AddFile(path);
  }
  HWND owner = CreateWindowExA(0, "STATIC", "owner", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  std::vector<double> open, filled, longest;
  for (int r = 0; r < repeats; ++r) {
    const Run run = OpenAndFill(owner);
    if (run.lines != kEntries) {
      std::fprintf(stderr, "run %d: %lld lines shown, %d expected\n", r + 1, run.lines, kEntries);
      return 1;
    }
    open.push_back(run.openMs);
    filled.push_back(run.filledMs);
    longest.push_back(run.longestMessageMs);
    std::printf("run %d: open %.1f ms, filled %.0f ms, longest message %.1f ms\n", r + 1, run.openMs, run.filledMs,
                run.longestMessageMs);
  }
  std::printf("\nfile list of %d files\n", kEntries);
  bench::PrintSpread("  shown with its count after", bench::SpreadOf(open), "ms", 1);
  bench::PrintSpread("  every line shown after", bench::SpreadOf(filled), "ms", 0);
  bench::PrintSpread("  longest message meanwhile", bench::SpreadOf(longest), "ms", 1);
  return 0;
}
