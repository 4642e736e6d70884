// The Windows side of the idle-monitor benchmark (idle_monitor_bench.py drives it).
//   idle_monitor_bench read CLASS     finds the top-level window of CLASS, opens its process and prints
//                                     one line: pid, CPU seconds, private MB, working set MB, threads
//   idle_monitor_bench window CLASS   a stand-in idle program for the comparison: a hidden window of
//                                     CLASS and a message loop, until the window is closed
// Exit code 0, or 1 when no such window or process is there.
#include <windows.h>
#include <tlhelp32.h>

#include <cstdio>
#include <cstring>

#include "../common/handles.h"
#include "bench_measure.h"

namespace {

int ThreadsOf(DWORD pid) {
  UniqueFile snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0));
  if (!snapshot) return -1;
  THREADENTRY32 entry = {};
  entry.dwSize = sizeof entry;
  int n = 0;
  for (BOOL more = Thread32First(snapshot.get(), &entry); more; more = Thread32Next(snapshot.get(), &entry)) {
    if (entry.th32OwnerProcessID == pid) ++n;
  }
  snapshot.reset();
  return n;
}

int Read(const char* windowClass) {
  HWND window = FindWindowA(windowClass, nullptr);
  if (!window) {
    std::printf("no window of class %s\n", windowClass);
    return 1;
  }
  DWORD pid = 0;
  GetWindowThreadProcessId(window, &pid);
  UniqueHandle process(OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, pid));
  if (!process) {
    std::printf("cannot open process %lu (%lu)\n", pid, GetLastError());
    return 1;
  }
  const bench::ProcessFigures f = bench::FiguresOf(process.get());
  process.reset();
  if (!f.ok) {
    std::printf("no figures for process %lu (%lu)\n", pid, GetLastError());
    return 1;
  }
  std::printf("pid %lu cpu_s %.6f private_mb %.3f working_set_mb %.3f threads %d\n", pid, f.cpuSeconds, f.privateMB,
              f.workingSetMB, ThreadsOf(pid));
  return 0;
}

LRESULT CALLBACK StandInProc(HWND window, UINT message, WPARAM w, LPARAM l) {
  if (message == WM_DESTROY) {
    PostQuitMessage(0);
    return 0;
  }
  return DefWindowProcA(window, message, w, l);
}

int StandIn(const char* windowClass) {
  WNDCLASSA wc = {};
  wc.lpfnWndProc = StandInProc;
  wc.hInstance = GetModuleHandleA(nullptr);
  wc.lpszClassName = windowClass;
  if (!RegisterClassA(&wc)) return 1;
  if (!CreateWindowA(windowClass, "", WS_OVERLAPPED, 0, 0, 0, 0, nullptr, nullptr, wc.hInstance, nullptr)) return 1;
  MSG msg;
  while (GetMessageA(&msg, nullptr, 0, 0) > 0) DispatchMessageA(&msg);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "read") == 0) return Read(argv[2]);
  if (argc == 3 && std::strcmp(argv[1], "window") == 0) return StandIn(argv[2]);
  std::fprintf(stderr, "usage: idle_monitor_bench read CLASS | window CLASS\n");
  return 2;
}
