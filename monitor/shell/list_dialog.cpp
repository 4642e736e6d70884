#include "list_dialog.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "dialog_ids.h"
#include "engine.h"
#include "file_dialog.h"
#include "help_file.h"
#include "locks.h"
#include "number_text.h"
#include "pending_list.h"
#include "stored_text.h"
#include "unicode_text.h"

// One fill of the list box: the entries of the list when it began, sorted out on a thread of its own,
// since IsExcluded asks the file system about each (seconds for tens of thousands under Wine). The
// thread hands over the lines to show and posts kMsgFillMore; the dialog takes them on its own thread.
// A fill the dialog gives up (closed, or refilled) is only marked: its thread ends at the next entry,
// and the last of the two owners frees it.
struct ListFill {
  HWND dialog = nullptr;
  std::vector<std::wstring> entries;  // read by the thread alone once it runs
  std::atomic<bool> cancelled{false};
  std::atomic<bool> notified{false};  // a kMsgFillMore is on its way
  SRWLOCK lock = SRWLOCK_INIT;
  std::vector<std::wstring> ready;  // under lock: lines sorted out and not yet taken
  bool finished = false;            // under lock: every entry has been looked at
};

namespace {

// The dialog of the current or the last opening; a closed one is released at the next opening.
std::unique_ptr<ListDlg> Current;
bool CurrentOpen = false;

// A requested refill waits at least this long after the last one, and at least twice as long as that
// one took: the GUI thread then spends at most a third of its time refilling.
constexpr ULONGLONG kMinRefillPauseMs = 250;
constexpr UINT_PTR kRefillTimer = 1;

// Posted by a fill's thread (and by the dialog to itself): lines are ready. lParam names the fill, so
// that a message of a fill given up is known as such.
constexpr UINT kMsgFillMore = WM_APP + 1;
// The fill's thread posts at most this often; the dialog adds lines for at most this long a message,
// so that the window answers the user in between.
constexpr ULONGLONG kFillPostMs = 50;
constexpr ULONGLONG kFillSliceMs = 40;

void NotifyFill(ListFill& fill) {
  if (!fill.notified.exchange(true)) PostMessageA(fill.dialog, kMsgFillMore, 0, reinterpret_cast<LPARAM>(&fill));
}

DWORD WINAPI FillThread(LPVOID parameter) {
  std::unique_ptr<std::shared_ptr<ListFill>> owner(static_cast<std::shared_ptr<ListFill>*>(parameter));
  ListFill& fill = **owner;
  ULONGLONG postedAt = GetTickCount64();
  for (std::wstring& entry : fill.entries) {
    if (fill.cancelled.load()) return 0;
    if (!IsExcluded(entry)) {
      ExclusiveLock held(fill.lock);
      fill.ready.push_back(std::move(entry));
    }
    const ULONGLONG now = GetTickCount64();
    if (now - postedAt >= kFillPostMs) {
      postedAt = now;
      NotifyFill(fill);
    }
  }
  {
    ExclusiveLock held(fill.lock);
    fill.finished = true;
  }
  NotifyFill(fill);
  return 0;
}

// "47,244 files" in the user's language and number format.
std::string CountText(size_t count) {
  char format[64] = "";
  const UINT id = (count == 1 ? IDS_FILE_LIST_COUNT_ONE : IDS_FILE_LIST_COUNT) + static_cast<UINT>(LanguageOffset);
  if (LoadStringA(GetModuleHandleA(nullptr), id, format, sizeof format) <= 0) return LocaleCount(count);
  char text[96];
  std::snprintf(text, sizeof text, format, LocaleCount(count).c_str());
  return text;
}

// The non-blank entries of the pending list, copied under the list lock, and the count of them.
std::vector<std::wstring> PendingSnapshot() {
  std::vector<std::wstring> entries;
  PendingListLock lock;
  for (int32_t i = 0; i < PendingFiles.count; ++i) {
    const wchar_t* entry = PendingFiles.items[i];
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
  if (fill) fill->cancelled = true;
  fill.reset();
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
  if (message == kMsgFillMore) {
    if (fill && reinterpret_cast<ListFill*>(lParam) == fill.get()) TakeFromFill();
    return 0;  // a message of a fill given up
  }
  return UnModalDialog::WndProc(message, wParam, lParam);
}

void ListDlg::Refill() {
  if (fill) fill->cancelled = true;
  fill.reset();
  batch.clear();
  batchNext = 0;
  fillGuiMs = 0;
  SendItem(IDC_FILE_LIST_BOX, LB_RESETCONTENT, 0, 0);
  std::vector<std::wstring> entries = PendingSnapshot();
  SetDlgItemTextA(hwnd, IDC_FILE_LIST_COUNT, CountText(entries.size()).c_str());
  // Entries that are not shown count too: the record is what gets saved, not what exists now. Saving
  // waits for the whole list, though: it writes the lines shown.
  anyEntries = !entries.empty();
  EnableItem(IDC_FILE_LIST_SAVE, false);
  if (entries.empty()) {
    EndFill();
    return;
  }
  auto started = std::make_shared<ListFill>();
  started->dialog = hwnd;
  started->entries = std::move(entries);
  auto* threadOwner = new std::shared_ptr<ListFill>(started);
  HANDLE thread = CreateThread(nullptr, 0, FillThread, threadOwner, 0, nullptr);
  if (!thread) {
    // No thread: the entries are sorted out here, as one batch.
    delete threadOwner;
    for (std::wstring& entry : started->entries) {
      if (!IsExcluded(entry)) started->ready.push_back(std::move(entry));
    }
    started->finished = true;
    fill = started;
    NotifyFill(*fill);
    return;
  }
  CloseHandle(thread);
  fill = started;
}

void ListDlg::TakeFromFill() {
  fill->notified = false;  // lines handed over from now on are announced again
  const ULONGLONG start = GetTickCount64();
  bool finished = false;
  bool more = false;  // the slice is over with lines left: the next message goes on
  for (;;) {
    if (batchNext == batch.size()) {
      batch.clear();
      batchNext = 0;
      {
        ExclusiveLock held(fill->lock);
        batch.swap(fill->ready);
        finished = fill->finished;
      }
      if (batch.empty()) break;
    }
    // Redrawn once a slice rather than at every line.
    SendItem(IDC_FILE_LIST_BOX, WM_SETREDRAW, FALSE, 0);
    while (batchNext < batch.size() && GetTickCount64() - start < kFillSliceMs) AddLine(batch[batchNext++]);
    SendItem(IDC_FILE_LIST_BOX, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(Item(IDC_FILE_LIST_BOX), nullptr, TRUE);
    if (GetTickCount64() - start >= kFillSliceMs) {
      more = true;
      break;
    }
  }
  fillGuiMs += GetTickCount64() - start;
  if (more)
    NotifyFill(*fill);  // after the messages that wait meanwhile
  else if (finished)
    EndFill();
  // Otherwise the thread has more to sort out, and says so when it has.
}

void ListDlg::EndFill() {
  fill.reset();
  batch.clear();
  batchNext = 0;
  EnableItem(IDC_FILE_LIST_SAVE, Mode == kModeRecord && anyEntries);
  nextRefillAt = GetTickCount64() + std::max(kMinRefillPauseMs, 2 * fillGuiMs);
  if (refreshWanted) {
    refreshWanted = false;
    ServeRefreshRequest();
  }
}

void ListDlg::ServeRefreshRequest() {
  if (refillTimerSet) return;  // the coming refill serves this request too; the flag stays raised
  if (fill) {
    refreshWanted = true;  // served when this fill is complete; the flag stays raised until then
    return;
  }
  ULONGLONG now = GetTickCount64();
  if (now < nextRefillAt && SetTimer(hwnd, kRefillTimer, static_cast<UINT>(nextRefillAt - now), nullptr)) {
    refillTimerSet = true;
    return;
  }
  FileListRefreshWaiting = false;
  Refill();
}

void ListDlg::AddLine(const std::wstring& path) {
  SIZE size{};
  if (dc && *dc && GetTextExtentPoint32W(dc->get(), path.c_str(), static_cast<int>(path.size()), &size) &&
      size.cx > maxExtent) {
    maxExtent = size.cx;
    SendItem(IDC_FILE_LIST_BOX, LB_SETHORIZONTALEXTENT, static_cast<WPARAM>(maxExtent + scrollWidth), 0);
  }
  SendDlgItemMessageW(hwnd, IDC_FILE_LIST_BOX, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(path.c_str()));
}

std::wstring ListDlg::Line(int index) const {
  const LRESULT length = SendDlgItemMessageW(hwnd, IDC_FILE_LIST_BOX, LB_GETTEXTLEN, static_cast<WPARAM>(index), 0);
  if (length < 0) return std::wstring();
  std::wstring line(static_cast<size_t>(length) + 1, L'\0');
  const LRESULT got = SendDlgItemMessageW(hwnd, IDC_FILE_LIST_BOX, LB_GETTEXT, static_cast<WPARAM>(index),
                                          reinterpret_cast<LPARAM>(&line[0]));
  line.resize(got < 0 ? 0 : static_cast<size_t>(got));
  return line;
}

bool ListDlg::SaveLines(const char* fileName) const {
  UniqueFile file(CreateFileA(fileName, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return false;
  const LRESULT lines = SendItem(IDC_FILE_LIST_BOX, LB_GETCOUNT, 0, 0);
  std::wstring text;
  for (LRESULT i = 0; i < lines; ++i) {
    text += Line(static_cast<int>(i));
    text += L"\r\n";
  }
  // In the code page as always while it holds every name; else in UTF-8 behind its mark.
  std::string bytes;
  if (!AnsiFromWide(text, &bytes)) bytes = StoredTextBytes(text);
  DWORD written = 0;
  bool ok =
      bytes.empty() || (WriteFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
                        written == bytes.size());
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
