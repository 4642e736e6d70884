// Test stand-in for the monitor: a hidden window of the monitor's class that appends one line
// "1035 W L" to the file named on its command line (or, without one, to its own path with ".log" added)
// for every reload message, and ends on WM_CLOSE.
#include <windows.h>

#include <cstdio>

namespace {

const char* g_log = nullptr;

LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_USER + 11) {
    if (FILE* f = fopen(g_log, "a")) {
      fprintf(f, "%u %llu %lld\n", msg, static_cast<unsigned long long>(wp), static_cast<long long>(lp));
      fclose(f);
    }
    return 0;
  }
  if (msg == WM_DESTROY) {
    PostQuitMessage(0);
    return 0;
  }
  return DefWindowProcA(hwnd, msg, wp, lp);
}

}  // namespace

int main(int argc, char** argv) {
  static char own_log[MAX_PATH + 4] = "";
  GetModuleFileNameA(nullptr, own_log, MAX_PATH);
  lstrcatA(own_log, ".log");
  g_log = argc >= 2 ? argv[1] : own_log;
  WNDCLASSA wc{};
  wc.lpfnWndProc = Proc;
  wc.hInstance = GetModuleHandleA(nullptr);
  wc.lpszClassName = "_CORVMON_WND";
  if (!RegisterClassA(&wc)) return 1;
  if (!CreateWindowA("_CORVMON_WND", "", WS_OVERLAPPED, 0, 0, 0, 0, nullptr, nullptr, wc.hInstance, nullptr)) return 1;
  printf("ready\n");
  fflush(stdout);
  MSG m;
  while (GetMessageA(&m, nullptr, 0, 0) > 0) DispatchMessageA(&m);
  return 0;
}
