// Test helper run inside a Wine prefix: finds windows, sends or posts them messages, presses dialog
// buttons, reads popup menus and holds files locked, so that tests can act on the real programs from
// outside. Every command prints its findings on stdout and exits 0 on success, 1 when nothing matched.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "../../common/handles.h"

namespace {

struct Found {
  std::vector<HWND> windows;
  const char* cls;
  const char* caption;
};

BOOL CALLBACK CollectTop(HWND hwnd, LPARAM lp) {
  auto* f = reinterpret_cast<Found*>(lp);
  char cls[256] = "", text[512] = "";
  GetClassNameA(hwnd, cls, sizeof cls);
  GetWindowTextA(hwnd, text, sizeof text);
  if ((!f->cls || !*f->cls || strcmp(f->cls, "-") == 0 || lstrcmpiA(f->cls, cls) == 0) &&
      (!f->caption || strcmp(text, f->caption) == 0))
    f->windows.push_back(hwnd);
  return TRUE;
}

std::vector<HWND> FindTop(const char* cls, const char* caption) {
  Found f{{}, cls, caption};
  EnumWindows(CollectTop, reinterpret_cast<LPARAM>(&f));
  return f.windows;
}

// A window argument is a handle in decimal or hex, or "class:NAME", or "caption:TEXT".
HWND ParseWindow(const char* arg) {
  if (strncmp(arg, "class:", 6) == 0) return FindWindowA(arg + 6, nullptr);
  if (strncmp(arg, "caption:", 8) == 0) return FindWindowA(nullptr, arg + 8);
  return reinterpret_cast<HWND>(static_cast<uintptr_t>(strtoull(arg, nullptr, 0)));
}

void PrintWindow(HWND hwnd) {
  char cls[256] = "", text[512] = "";
  GetClassNameA(hwnd, cls, sizeof cls);
  GetWindowTextA(hwnd, text, sizeof text);
  RECT r{};
  GetWindowRect(hwnd, &r);
  printf("%llu\t%s\t%s\t%d\t%ld,%ld,%ld,%ld\t%d\n", static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(hwnd)),
         cls, text, IsWindowVisible(hwnd) ? 1 : 0, r.left, r.top, r.right, r.bottom, IsWindowEnabled(hwnd) ? 1 : 0);
}

BOOL CALLBACK PrintChild(HWND hwnd, LPARAM) {
  printf("%d\t", GetDlgCtrlID(hwnd));
  PrintWindow(hwnd);
  return TRUE;
}

// Under any other name than its own the helper stands in for a program that a test wants to see started:
// it appends its command line to NAME.calls beside itself and ends.
bool RecordCallAsStandIn() {
  char module[MAX_PATH];
  DWORD n = GetModuleFileNameA(nullptr, module, MAX_PATH);
  if (n == 0 || n >= MAX_PATH - 8) return false;
  const char* base = strrchr(module, '\\');
  base = base ? base + 1 : module;
  if (lstrcmpiA(base, "winmsg.exe") == 0) return false;
  lstrcatA(module, ".calls");
  UniqueFile f(
      CreateFileA(module, FILE_APPEND_DATA, FILE_SHARE_READ, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!f) return true;
  std::string line = std::string(GetCommandLineA()) + "\r\n";
  DWORD written = 0;
  WriteFile(f.get(), line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
  return true;
}

// Reads the open popup menu of another process by loading menuprobe.dll (beside this program) into it;
// prints what the probe wrote. The probe unloads itself when done.
int MenuFromInside(HWND popup) {
  DWORD pid = 0;
  GetWindowThreadProcessId(popup, &pid);
  char dll[MAX_PATH] = "";
  DWORD len = GetModuleFileNameA(nullptr, dll, sizeof dll);
  char* slash = strrchr(dll, '\\');
  if (!len || !slash) return 1;
  strcpy(slash + 1, "menuprobe.dll");
  char temp[MAX_PATH] = "", out[MAX_PATH] = "", copy[MAX_PATH] = "";
  GetTempPathA(sizeof temp, temp);
  snprintf(out, sizeof out, "%scorvana-menuprobe-%lu.txt", temp, pid);
  DeleteFileA(out);
  // The other program may not reach this folder by its name (Wine's unix paths): load a copy on C:.
  snprintf(copy, sizeof copy, "%scorvana-menuprobe-%lu.dll", temp, GetCurrentProcessId());
  char source[MAX_PATH + 4] = "";
  // Wine names a program started by its Linux path "unix\..." here, without the "\\?\" it needs.
  snprintf(source, sizeof source, "%s%s", strncmp(dll, "unix\\", 5) == 0 ? "\\\\?\\" : "", dll);
  if (!CopyFileA(source, copy, FALSE)) return 1;
  strcpy(dll, copy);

  UniqueHandle proc(OpenProcess(
      PROCESS_CREATE_THREAD | PROCESS_QUERY_INFORMATION | PROCESS_VM_OPERATION | PROCESS_VM_WRITE | PROCESS_VM_READ,
      FALSE, pid));
  if (!proc) return 1;
  SIZE_T bytes = strlen(dll) + 1;
  void* remote = VirtualAllocEx(proc.get(), nullptr, bytes, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
  bool started = false;
  if (remote && WriteProcessMemory(proc.get(), remote, dll, bytes, nullptr)) {
    // kernel32 lies at the same address in every process of a session.
    auto load = reinterpret_cast<LPTHREAD_START_ROUTINE>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("kernel32.dll"), "LoadLibraryA")));
    UniqueHandle t(CreateRemoteThread(proc.get(), nullptr, 0, load, remote, 0, nullptr));
    if (t) {
      WaitForSingleObject(t.get(), 10000);
      t.reset();
      started = true;
    }
  }
  FILE* f = nullptr;
  for (int i = 0; started && i < 100 && !f; ++i) {
    f = fopen(out, "rb");
    if (!f) Sleep(50);
  }
  if (remote) VirtualFreeEx(proc.get(), remote, 0, MEM_RELEASE);
  proc.reset();
  DeleteFileA(copy);  // fails while the probe is still loaded; the temporary folder keeps it then
  if (!f) return 1;
  char line[512];
  bool any = false;
  while (fgets(line, sizeof line, f)) {
    if (strcmp(line, "-\n") == 0) break;
    fputs(line, stdout);
    any = true;
  }
  fclose(f);
  DeleteFileA(out);
  return any ? 0 : 1;
}

int Usage() {
  fputs(
      "winmsg find CLASS|- [CAPTION]      list top-level windows: hwnd class caption visible rect enabled\n"
      "winmsg children WINDOW             list child windows: id hwnd class text visible rect enabled\n"
      "winmsg post WINDOW MSG [W [L]]     PostMessageA (MSG: a number or register:NAME)\n"
      "winmsg send WINDOW MSG [W [L]]     SendMessageA, prints the result\n"
      "winmsg focus WINDOW                the window that has the keyboard focus in WINDOW's thread\n"
      "winmsg text WINDOW                 the window's text in UTF-8, whatever the code page\n"
      "winmsg click CAPTION BUTTON        presses a button (id or text) of the top-level window CAPTION\n"
      "winmsg items WINDOW                list box items of WINDOW, one a line\n"
      "winmsg menu                        items of the open popup menu: id flags text\n"
      "winmsg lock PATH SECONDS           holds PATH open with share mode 0\n"
      "winmsg attrib PATH                 prints the file attributes in hex\n"
      "winmsg shortname PATH              prints the short (8.3) form of PATH\n"
      "winmsg today                       prints the local date and time: YYYY MM DD hh mm ss\n"
      "winmsg date [YYYY MM DD]           prints the user's short date of that day (default today)\n"
      "Copied under another name, it appends its command line to NAME.calls beside itself.\n",
      stderr);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (RecordCallAsStandIn()) return 0;
  if (argc < 2) return Usage();
  std::string cmd = argv[1];
  if (cmd == "find" && argc >= 3) {
    auto list = FindTop(argv[2], argc >= 4 ? argv[3] : nullptr);
    for (HWND h : list) PrintWindow(h);
    return list.empty() ? 1 : 0;
  }
  if (cmd == "children" && argc >= 3) {
    HWND h = ParseWindow(argv[2]);
    if (!h) return 1;
    EnumChildWindows(h, PrintChild, 0);
    return 0;
  }
  if ((cmd == "post" || cmd == "send") && argc >= 4) {
    HWND h = ParseWindow(argv[2]);
    if (!h) return 1;
    // A message is a number, or "register:NAME" for a registered message such as TaskbarCreated.
    UINT msg = strncmp(argv[3], "register:", 9) == 0 ? RegisterWindowMessageA(argv[3] + 9)
                                                     : static_cast<UINT>(strtoul(argv[3], nullptr, 0));
    WPARAM w = argc >= 5 ? static_cast<WPARAM>(strtoull(argv[4], nullptr, 0)) : 0;
    LPARAM l = argc >= 6 ? static_cast<LPARAM>(strtoll(argv[5], nullptr, 0)) : 0;
    if (cmd == "post") return PostMessageA(h, msg, w, l) ? 0 : 1;
    DWORD_PTR result = 0;
    if (!SendMessageTimeoutA(h, msg, w, l, SMTO_NORMAL, 10000, &result)) return 1;
    printf("%lld\n", static_cast<long long>(result));
    return 0;
  }
  // A property of a window (a number), or with "propatom" the global atom it holds, read as text.
  if ((cmd == "prop" || cmd == "propatom") && argc >= 4) {
    HWND h = ParseWindow(argv[2]);
    if (!h) return 1;
    const auto value = reinterpret_cast<uintptr_t>(GetPropA(h, argv[3]));
    if (cmd == "prop") {
      printf("%llu\n", static_cast<unsigned long long>(value));
      return 0;
    }
    char text[256] = "";
    if (!value || !GlobalGetAtomNameA(static_cast<ATOM>(value), text, sizeof text)) return 1;
    printf("%s\n", text);
    return 0;
  }
  if (cmd == "text" && argc >= 3) {
    HWND h = ParseWindow(argv[2]);
    if (!h) return 1;
    // Asked of the window itself: the text of another process's edit is not what GetWindowText keeps.
    DWORD_PTR length = 0, got = 0;
    if (!SendMessageTimeoutW(h, WM_GETTEXTLENGTH, 0, 0, SMTO_NORMAL, 10000, &length)) return 1;
    std::wstring wide(length + 1, L'\0');
    if (!SendMessageTimeoutW(h, WM_GETTEXT, wide.size(), reinterpret_cast<LPARAM>(&wide[0]), SMTO_NORMAL, 10000, &got))
      return 1;
    wide.resize(got);
    std::string utf8(wide.size() * 4 + 1, '\0');
    const int n = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), &utf8[0],
                                      static_cast<int>(utf8.size()), nullptr, nullptr);
    utf8.resize(n > 0 ? static_cast<size_t>(n) : 0);
    fwrite(utf8.data(), 1, utf8.size(), stdout);
    return 0;
  }
  if (cmd == "focus" && argc >= 3) {
    HWND h = ParseWindow(argv[2]);
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    if (!h || !GetGUIThreadInfo(GetWindowThreadProcessId(h, nullptr), &info)) return 1;
    printf("%llu\n", static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(info.hwndFocus)));
    return 0;
  }
  if (cmd == "click" && argc >= 4) {
    HWND top = FindWindowA(nullptr, argv[2]);
    if (!top) return 1;
    char* end = nullptr;
    long id = strtol(argv[3], &end, 0);
    HWND button = (*end == 0) ? GetDlgItem(top, static_cast<int>(id)) : FindWindowExA(top, nullptr, "Button", argv[3]);
    if (!button) return 1;
    PostMessageA(button, BM_CLICK, 0, 0);
    return 0;
  }
  if (cmd == "items" && argc >= 3) {
    HWND h = ParseWindow(argv[2]);
    if (!h) return 1;
    LRESULT n = SendMessageA(h, LB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < n; ++i) {
      // Wide, then converted here: Wine hands an ANSI LB_GETTEXT from another process the wide text.
      LRESULT len = SendMessageW(h, LB_GETTEXTLEN, i, 0);
      std::wstring wide(static_cast<size_t>(len > 0 ? len : 0) + 1, L'\0');
      SendMessageW(h, LB_GETTEXT, i, reinterpret_cast<LPARAM>(&wide[0]));
      char text[1024] = "";
      WideCharToMultiByte(CP_ACP, 0, wide.c_str(), -1, text, sizeof text, nullptr, nullptr);
      printf("%s\n", text);
    }
    return 0;
  }
  if (cmd == "menu") {
    HWND popup = FindWindowA("#32768", nullptr);
    if (!popup) return 1;
    HMENU menu = reinterpret_cast<HMENU>(SendMessageA(popup, MN_GETHMENU, 0, 0));
    if (!menu) return 1;
    int n = GetMenuItemCount(menu);
    if (n < 0) return MenuFromInside(popup);  // Wine: the menu of another process is not readable here
    for (int i = 0; i < n; ++i) {
      char text[256] = "";
      MENUITEMINFOA mi{};
      mi.cbSize = sizeof mi;
      mi.fMask = MIIM_ID | MIIM_STATE | MIIM_FTYPE | MIIM_STRING;
      mi.dwTypeData = text;
      mi.cch = sizeof text;
      GetMenuItemInfoA(menu, static_cast<UINT>(i), TRUE, &mi);
      printf("%u\t0x%x\t0x%x\t%s\n", mi.wID, mi.fType, mi.fState, text);
    }
    return 0;
  }
  if (cmd == "lock" && argc >= 4) {
    UniqueFile f(CreateFileA(argv[2], GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr));
    if (!f) return 1;
    printf("locked\n");
    fflush(stdout);
    Sleep(static_cast<DWORD>(atoi(argv[3])) * 1000);
    f.reset();
    return 0;
  }
  if (cmd == "attrib" && argc >= 3) {
    DWORD a = GetFileAttributesA(argv[2]);
    if (a == INVALID_FILE_ATTRIBUTES) return 1;
    printf("0x%lx\n", a);
    return 0;
  }
  if (cmd == "shortname" && argc >= 3) {
    char name[MAX_PATH];
    DWORD n = GetShortPathNameA(argv[2], name, sizeof name);
    if (n == 0 || n >= sizeof name) return 1;
    printf("%s\n", name);
    return 0;
  }
  if (cmd == "today") {
    SYSTEMTIME now;
    GetLocalTime(&now);
    printf("%04u %02u %02u %02u %02u %02u\n", now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond);
    return 0;
  }
  // The text a program gets from the platform for a day, so that a test never formats a date itself.
  if (cmd == "date" && (argc == 2 || argc == 5)) {
    SYSTEMTIME day;
    GetLocalTime(&day);
    if (argc == 5) {
      day = SYSTEMTIME{};
      day.wYear = static_cast<WORD>(atoi(argv[2]));
      day.wMonth = static_cast<WORD>(atoi(argv[3]));
      day.wDay = static_cast<WORD>(atoi(argv[4]));
    }
    char text[128];
    if (GetDateFormatA(LOCALE_USER_DEFAULT, 0, &day, nullptr, text, sizeof text) == 0) return 1;
    printf("%s\n", text);
    return 0;
  }
  return Usage();
}
