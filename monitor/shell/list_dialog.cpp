#include "list_dialog.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "dialog_ids.h"
#include "engine.h"
#include "file_dialog.h"
#include "help_file.h"
#include "pending_list.h"

namespace {

// The dialog of the current or the last opening; a closed one is released at the next opening.
std::unique_ptr<ListDlg> Current;
bool CurrentOpen = false;

// A requested refill waits at least this long after the last one, and at least twice as long as that
// one took: the GUI thread then spends at most a third of its time refilling.
constexpr ULONGLONG kMinRefillPauseMs = 250;
constexpr UINT_PTR kRefillTimer = 1;

// The non-blank entries of the pending list, copied under the list lock, and the count of them.
std::vector<std::string> PendingSnapshot() {
  std::vector<std::string> entries;
  PendingListLock lock;
  for (int32_t i = 0; i < PendingFiles.count; ++i) {
    const char* entry = PendingFiles.items[i];
    if (entry && entry[0]) entries.emplace_back(entry);
  }
  return entries;
}

}  // namespace

bool ListDlg::OnInitDialog() {
  FileListDlg = hwnd;
  scrollWidth = GetSystemMetrics(SM_CXVSCROLL);
  RECT client{};
  GetClientRect(Item(IDC_FILE_LIST_BOX), &client);
  maxExtent = client.right - scrollWidth;
  dc.emplace(hwnd);
  // Lines are measured in the font the list box draws them with; the stock GUI font serves a list box
  // that has none of its own.
  HGDIOBJ font = reinterpret_cast<HGDIOBJ>(SendItem(IDC_FILE_LIST_BOX, WM_GETFONT, 0, 0));
  if (!font) font = GetStockObject(DEFAULT_GUI_FONT);
  listFont.emplace(dc->get(), font);
  Refill();
  return true;
}

bool ListDlg::OnCancel() {
  End(0);
  return true;
}

void ListDlg::OnDestroy() {
  listFont.reset();
  dc.reset();
  if (FileListDlg == hwnd) FileListDlg = nullptr;
  if (Current.get() == this) CurrentOpen = false;
  // A refill put off by the timer dies with the window: the next dialog must be able to ask again.
  FileListRefreshWaiting = false;
}

void ListDlg::OnHelp() { ShowHelpContext(HELP_CONTEXT_FILE_LIST); }

bool ListDlg::OnCommand(int id, int) {
  switch (id) {
    case IDC_FILE_LIST_SAVE:
      Save();
      break;
    case IDC_FILE_LIST_DELETE:
      DeleteList();
      break;
    default:
      break;
  }
  return false;
}

LRESULT ListDlg::WndProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_TIMER && wParam == kRefillTimer) {
    KillTimer(hwnd, kRefillTimer);
    refillTimerSet = false;
    FileListRefreshWaiting = false;
    Refill();
    return 0;
  }
  return UnModalDialog::WndProc(message, wParam, lParam);
}

void ListDlg::Refill() {
  ULONGLONG start = GetTickCount64();
  // Redrawn once at the end rather than at every line.
  SendItem(IDC_FILE_LIST_BOX, WM_SETREDRAW, FALSE, 0);
  SendItem(IDC_FILE_LIST_BOX, LB_RESETCONTENT, 0, 0);
  std::vector<std::string> entries = PendingSnapshot();
  for (const std::string& entry : entries) AddLine(entry.c_str());
  SendItem(IDC_FILE_LIST_BOX, WM_SETREDRAW, TRUE, 0);
  InvalidateRect(Item(IDC_FILE_LIST_BOX), nullptr, TRUE);
  // Entries that are not shown count too: the record is what gets saved, not what exists now.
  EnableItem(IDC_FILE_LIST_SAVE, Mode == kModeRecord && !entries.empty());
  ULONGLONG end = GetTickCount64();
  nextRefillAt = end + std::max(kMinRefillPauseMs, 2 * (end - start));
}

void ListDlg::ServeRefreshRequest() {
  if (refillTimerSet) return;  // the coming refill serves this request too; the flag stays raised
  ULONGLONG now = GetTickCount64();
  if (now < nextRefillAt && SetTimer(hwnd, kRefillTimer, static_cast<UINT>(nextRefillAt - now), nullptr)) {
    refillTimerSet = true;
    return;
  }
  FileListRefreshWaiting = false;
  Refill();
}

void ListDlg::AddLine(const char* path) {
  if (IsExcluded(path)) return;
  SIZE size{};
  if (dc && *dc && GetTextExtentPoint32A(dc->get(), path, lstrlenA(path), &size) && size.cx > maxExtent) {
    maxExtent = size.cx;
    SendItem(IDC_FILE_LIST_BOX, LB_SETHORIZONTALEXTENT, static_cast<WPARAM>(maxExtent + scrollWidth), 0);
  }
  SendItem(IDC_FILE_LIST_BOX, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(path));
}

bool ListDlg::SaveLines(const char* fileName) const {
  UniqueFile file(CreateFileA(fileName, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return false;
  LRESULT lines = SendItem(IDC_FILE_LIST_BOX, LB_GETCOUNT, 0, 0);
  std::string text;
  for (LRESULT i = 0; i < lines; ++i) {
    LRESULT len = SendItem(IDC_FILE_LIST_BOX, LB_GETTEXTLEN, static_cast<WPARAM>(i), 0);
    if (len < 0) continue;
    std::string line(static_cast<size_t>(len) + 1, '\0');
    len = SendItem(IDC_FILE_LIST_BOX, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&line[0]));
    if (len < 0) continue;
    line.resize(static_cast<size_t>(len));
    text += line;
    text += "\r\n";
  }
  DWORD written = 0;
  bool ok = text.empty() || (WriteFile(file.get(), text.data(), static_cast<DWORD>(text.size()), &written, nullptr) &&
                             written == text.size());
  return ok;
}

void ListDlg::Save() {
  FileDlg dialog(hwnd, IDS_SAVE_LIST_TITLE + LanguageOffset, false, IDS_SAVE_LIST_FILTER + LanguageOffset);
  char name[MAX_PATH] = "";
  if (dialog.Show(name) == 0) return;
  SaveLines(name);  // a file that cannot be written is not reported
}

void ListDlg::DeleteList() {
  {
    PendingListHold hold;
    PendingListLock lock;
    // Blanked, not removed: the slots are reused by the next files queued.
    for (int32_t i = 0; i < PendingFiles.count; ++i) BlankEntry(PendingFiles, i);
  }
  Refill();
}

bool ShowFileListDialog(HWND owner) {
  if (CurrentOpen && Current && Current->hwnd) {
    ShowWindow(Current->hwnd, SW_SHOW);
    return true;
  }
  Current = std::make_unique<ListDlg>();
  CurrentOpen = true;
  if (!Current->Open(owner, IDD_FILE_LIST + LanguageOffset)) {
    CurrentOpen = false;
    Current.reset();
    FileListDlg = nullptr;
    return false;
  }
  return true;
}

ListDlg* OpenFileListDialog() { return CurrentOpen ? Current.get() : nullptr; }

void RefillFileListDialog() {
  if (ListDlg* dialog = OpenFileListDialog()) dialog->Refill();
}

void ServeFileListRefreshRequest() {
  if (ListDlg* dialog = OpenFileListDialog())
    dialog->ServeRefreshRequest();
  else
    FileListRefreshWaiting = false;  // the dialog is gone: the next one asks anew
}
