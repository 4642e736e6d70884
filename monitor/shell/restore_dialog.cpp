#include "restore_dialog.h"

#include <commctrl.h>
#include <commdlg.h>
#include <shlobj.h>

#include "engine.h"
#include "restore_ids.h"
#include "restore_library.h"
#include "restore_run.h"
#include "restore_words.h"
#include "unicode_text.h"
#include "wide_path.h"

namespace {

constexpr UINT kMsgJobDone = WM_APP + 40;   // wParam: the job
constexpr UINT kMsgProgress = WM_APP + 41;  // wParam: files done, lParam: of all
constexpr int kProgressSteps = 1000;
constexpr size_t kMomentsShown = 2000;  // the newest; older moments are typed on the command line
constexpr int kReportTabStops[] = {110};
constexpr int kFieldChars = 32768;
constexpr size_t kPlannedRowsShown = 5000;

std::unique_ptr<RestoreDlg> Current;

// "T:\BACKUP\W\Docs" or "T:\BACKUP0103\W\Docs" (a dated folder) as "W:\Docs".
bool OriginalOfBackupFolder(const std::wstring& root, const std::wstring& path, std::wstring* original) {
  if (root.empty() || path.size() <= root.size() || !SamePathIgnoringCase(path.substr(0, root.size()), root))
    return false;
  size_t at = root.size();
  if (path[at] != L'\\') {
    for (int i = 0; i < 4; ++i, ++at)
      if (at >= path.size() || path[at] < L'0' || path[at] > L'9') return false;
    if (at >= path.size() || path[at] != L'\\') return false;
  }
  ++at;
  if (at >= path.size() || !IsCharAlphaW(path[at]) || (at + 1 < path.size() && path[at + 1] != L'\\')) return false;
  *original = std::wstring(1, path[at]) + L":\\" + (at + 2 < path.size() ? path.substr(at + 2) : std::wstring());
  return true;
}

}  // namespace

RestoreDlg::RestoreDlg(const RestoreRequest& preset) : preset_(preset) { root_ = BackupRootPath; }

RestoreDlg::~RestoreDlg() {
  cancel_ = true;
  if (thread_) WaitForSingleObject(thread_.get(), INFINITE);
}

LRESULT RestoreDlg::WndProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kMsgProgress) {
    ShowProgress(static_cast<size_t>(wParam), static_cast<size_t>(lParam));
    return TRUE;
  }
  if (message == kMsgJobDone) {
    WaitForSingleObject(thread_.get(), INFINITE);
    thread_.reset();
    const Job done = job_;
    job_ = Job::kNone;
    if (done == Job::kLook) LookDone();
    if (done == Job::kRun) RunDone();
    UpdateControls();
    return TRUE;
  }
  return UnModalDialog::WndProc(message, wParam, lParam);
}

bool RestoreDlg::OnInitDialog() {
  SendItem(IDC_RESTORE_REPORT, LB_SETTABSTOPS, 1, reinterpret_cast<LPARAM>(kReportTabStops));
  SendItem(IDC_RESTORE_PROGRESS, PBM_SETRANGE32, 0, kProgressSteps);
  SetDlgItemTextW(hwnd, IDC_RESTORE_FOLDER, preset_.folder.c_str());
  SetDlgItemTextW(hwnd, IDC_RESTORE_TARGET, preset_.target.c_str());
  CheckRadioButton(hwnd, IDC_RESTORE_TO_ORIGINAL, IDC_RESTORE_TO_OTHER,
                   preset_.target.empty() ? IDC_RESTORE_TO_ORIGINAL : IDC_RESTORE_TO_OTHER);
  if (!preset_.folder.empty()) StartLook();
  UpdateControls();
  return true;
}

std::wstring RestoreDlg::ItemText(int id) const {
  std::wstring text(kFieldChars, L'\0');
  const int n = GetDlgItemTextW(hwnd, id, &text[0], kFieldChars);
  text.resize(n > 0 ? static_cast<size_t>(n) : 0);
  return text;
}

void RestoreDlg::UpdateControls() {
  const bool busy = job_ != Job::kNone;
  const bool other = IsDlgButtonChecked(hwnd, IDC_RESTORE_TO_OTHER) == BST_CHECKED;
  for (int id : {IDC_RESTORE_FOLDER, IDC_RESTORE_BROWSE, IDC_RESTORE_FROM_BACKUP, IDC_RESTORE_LOOK, IDC_RESTORE_MOMENT,
                 IDC_RESTORE_TO_ORIGINAL, IDC_RESTORE_TO_OTHER, IDC_RESTORE_REPLACE_NEWER})
    EnableItem(id, !busy);
  EnableItem(IDC_RESTORE_TARGET, !busy && other);
  EnableItem(IDC_RESTORE_TARGET_BROWSE, !busy && other);
  EnableItem(IDOK, !busy && looked_ && !plan_.files.empty());
  EnableItem(IDC_RESTORE_STOP, busy);
  EnableItem(IDC_RESTORE_SAVE_REPORT, !busy && ran_);
  EnableItem(IDCANCEL, job_ != Job::kRun);
}

void RestoreDlg::StartLook() {
  if (job_ != Job::kNone) return;
  std::wstring folder = ItemText(IDC_RESTORE_FOLDER);
  std::wstring mapped;
  // A folder picked in the backup tree stands for the folder it is a copy of.
  if (OriginalOfBackupFolder(root_, folder, &mapped)) {
    folder = mapped;
    SetDlgItemTextW(hwnd, IDC_RESTORE_FOLDER, folder.c_str());
  }
  preset_.folder = folder;
  looked_ = false;
  plan_ = RestorePlan{};
  SendItem(IDC_RESTORE_MOMENT, CB_RESETCONTENT, 0, 0);
  SetDlgItemTextW(hwnd, IDC_RESTORE_COUNTS, L"");
  SetDlgItemTextW(hwnd, IDC_RESTORE_STATE, RestoreText(IDS_RESTORE_LOOKING).c_str());
  job_ = Job::kLook;
  cancel_ = false;
  thread_.reset(CreateThread(nullptr, 0, JobThread, this, 0, nullptr));
  if (!thread_) job_ = Job::kNone;
  UpdateControls();
}

DWORD WINAPI RestoreDlg::JobThread(void* self) {
  auto* dlg = static_cast<RestoreDlg*>(self);
  LibraryRestoreArchives archives;
  if (dlg->job_ == Job::kLook) {
    if (dlg->root_.empty() || !BuildRestoreCatalog(dlg->root_, dlg->preset_.folder, RestoreVersionsLooked(HistoryCount),
                                                   archives, &dlg->catalog_))
      dlg->catalog_ = RestoreCatalog{};
  } else {
    RunRestore(dlg->catalog_, dlg->plan_, dlg->options_, archives, &dlg->report_);
  }
  PostMessageW(dlg->hwnd, kMsgJobDone, 0, 0);
  return 0;
}

void RestoreDlg::LookDone() {
  looked_ = true;
  const std::vector<FILETIME> all = RestoreMoments(catalog_);
  moments_.assign(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(std::min(all.size(), kMomentsShown)));
  SendItem(IDC_RESTORE_MOMENT, CB_RESETCONTENT, 0, 0);
  SendMessageW(Item(IDC_RESTORE_MOMENT), CB_ADDSTRING, 0,
               reinterpret_cast<LPARAM>(RestoreText(IDS_RESTORE_NEWEST).c_str()));
  int chosen = 0;
  if (preset_.atMoment) {
    // The moment the command line gave, among the others by its time.
    size_t at = 0;
    while (at < moments_.size() && CompareFileTime(&moments_[at], &preset_.at) > 0) ++at;
    if (at == moments_.size() || CompareFileTime(&moments_[at], &preset_.at) != 0)
      moments_.insert(moments_.begin() + static_cast<std::ptrdiff_t>(at), preset_.at);
    chosen = static_cast<int>(at) + 1;
    preset_.atMoment = false;
  }
  for (const FILETIME& moment : moments_)
    SendMessageW(Item(IDC_RESTORE_MOMENT), CB_ADDSTRING, 0,
                 reinterpret_cast<LPARAM>(RestoreMomentText(moment).c_str()));
  SendItem(IDC_RESTORE_MOMENT, CB_SETCURSEL, static_cast<WPARAM>(chosen), 0);
  SetDlgItemTextW(hwnd, IDC_RESTORE_STATE, root_.empty() ? RestoreText(IDS_RESTORE_NO_BACKUP).c_str() : L"");
  ShowCounts();
}

const FILETIME* RestoreDlg::ChosenMoment() const {
  const LRESULT row = SendItem(IDC_RESTORE_MOMENT, CB_GETCURSEL, 0, 0);
  if (row <= 0 || static_cast<size_t>(row) > moments_.size()) return nullptr;
  return &moments_[static_cast<size_t>(row) - 1];
}

void RestoreDlg::ShowCounts() {
  plan_ = PlanRestore(catalog_, ChosenMoment());
  const std::wstring counts =
      plan_.files.empty()
          ? RestoreText(IDS_RESTORE_NOTHING)
          : RestoreText(IDS_RESTORE_COUNTS, {RestoreCountText(plan_.files.size()), RestoreCountText(plan_.bytes)});
  SetDlgItemTextW(hwnd, IDC_RESTORE_COUNTS, counts.c_str());
  // Which files: the plan in the list, until a restore reports there.
  if (reportShown_) {
    UpdateControls();
    return;
  }
  SendItem(IDC_RESTORE_REPORT, WM_SETREDRAW, FALSE, 0);
  SendItem(IDC_RESTORE_REPORT, LB_RESETCONTENT, 0, 0);
  for (size_t i = 0; i < plan_.files.size() && i < kPlannedRowsShown; ++i)
    SendMessageW(Item(IDC_RESTORE_REPORT), LB_ADDSTRING, 0,
                 reinterpret_cast<LPARAM>(PlannedFileText(plan_.files[i]).c_str()));
  SendItem(IDC_RESTORE_REPORT, WM_SETREDRAW, TRUE, 0);
  InvalidateRect(Item(IDC_RESTORE_REPORT), nullptr, TRUE);
  UpdateControls();
}

bool RestoreDlg::OnOk() {
  if (job_ != Job::kNone || !looked_ || plan_.files.empty()) return true;
  options_ = RestoreOptions{};
  const bool other = IsDlgButtonChecked(hwnd, IDC_RESTORE_TO_OTHER) == BST_CHECKED;
  if (other) {
    RestoreRequest parsed;
    std::wstring line = L"x /restore \"" + preset_.folder + L"\" /to \"" + ItemText(IDC_RESTORE_TARGET) + L"\"";
    if (!ParseRestoreRequest(line.c_str(), &parsed) || parsed.target.empty()) {
      SetFocus(Item(IDC_RESTORE_TARGET));
      MessageBeep(MB_ICONWARNING);
      return true;
    }
    options_.target = parsed.target;
  }
  options_.replaceNewer = IsDlgButtonChecked(hwnd, IDC_RESTORE_REPLACE_NEWER) == BST_CHECKED;
  options_.backUpFirst = BackUpBeforeRestoring;
  const std::wstring target = other ? options_.target : plan_.folder;
  if (InsideBackupTree(root_, target)) {
    SetFocus(Item(other ? IDC_RESTORE_TARGET : IDC_RESTORE_FOLDER));
    MessageBeep(MB_ICONWARNING);
    return true;
  }
  const std::wstring question = RestoreText(IDS_RESTORE_CONFIRM, {RestoreCountText(plan_.files.size()), target});
  if (MessageBoxW(hwnd, question.c_str(), L"Corvana", MB_OKCANCEL | MB_ICONQUESTION) != IDOK) return true;
  HWND window = hwnd;
  options_.progress = [this, window](size_t done, size_t total, uint64_t bytes) {
    bytesDone_ = bytes;
    PostMessageW(window, kMsgProgress, done, static_cast<LPARAM>(total));
    return !cancel_;
  };
  report_ = RestoreReport{};
  const FILETIME* moment = ChosenMoment();
  report_.atMoment = moment != nullptr;
  if (moment) report_.at = *moment;
  SendItem(IDC_RESTORE_REPORT, LB_RESETCONTENT, 0, 0);
  runStartTick_ = GetTickCount64();
  bytesDone_ = 0;
  cancel_ = false;
  job_ = Job::kRun;
  thread_.reset(CreateThread(nullptr, 0, JobThread, this, 0, nullptr));
  if (!thread_) job_ = Job::kNone;
  UpdateControls();
  return true;
}

void RestoreDlg::ShowProgress(size_t done, size_t total) {
  if (job_ != Job::kRun || total == 0) return;
  SendItem(IDC_RESTORE_PROGRESS, PBM_SETPOS, static_cast<WPARAM>(done * kProgressSteps / total), 0);
  // The estimate goes by the bytes copied so far, and by the files while no byte has gone.
  const double elapsed = static_cast<double>(GetTickCount64() - runStartTick_) / 1000.0;
  const double bytes = static_cast<double>(bytesDone_.load());
  double share = plan_.bytes ? bytes / static_cast<double>(plan_.bytes) : 0;
  if (share <= 0) share = static_cast<double>(done) / static_cast<double>(total);
  const uint64_t left = share > 0 ? static_cast<uint64_t>(elapsed / share - elapsed + 0.5) : 0;
  SetDlgItemTextW(
      hwnd, IDC_RESTORE_STATE,
      RestoreText(IDS_RESTORE_PROGRESS, {RestoreCountText(done), RestoreCountText(total), RestoreCountText(left)})
          .c_str());
}

void RestoreDlg::RunDone() {
  ran_ = true;
  reportShown_ = true;
  exitCode_ = RestoreExitCode(report_);
  SendItem(IDC_RESTORE_PROGRESS, PBM_SETPOS, kProgressSteps, 0);
  const std::wstring text = RestoreReportText(report_);
  size_t at = 0;
  std::wstring first;
  while (at < text.size()) {
    size_t end = text.find(L"\r\n", at);
    if (end == std::wstring::npos) end = text.size();
    const std::wstring line = text.substr(at, end - at);
    if (first.empty()) first = line;
    if (!line.empty()) SendMessageW(Item(IDC_RESTORE_REPORT), LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line.c_str()));
    at = end + 2;
  }
  const size_t second = text.find(L"\r\n");
  SetDlgItemTextW(hwnd, IDC_RESTORE_STATE,
                  second == std::wstring::npos
                      ? L""
                      : text.substr(second + 2, text.find(L"\r\n", second + 2) - second - 2).c_str());
  // What the run changed: the counts of the next restore start from the tree as it is now.
  StartLook();
}

bool RestoreDlg::OnCancel() {
  if (job_ == Job::kRun) {
    cancel_ = true;
    return true;
  }
  End(0);
  return true;
}

bool RestoreDlg::OnCommand(int id, int notifyCode) {
  switch (id) {
    case IDC_RESTORE_LOOK:
      reportShown_ = false;
      StartLook();
      break;
    case IDC_RESTORE_BROWSE:
      Browse(IDC_RESTORE_FOLDER, false);
      break;
    case IDC_RESTORE_FROM_BACKUP:
      Browse(IDC_RESTORE_FOLDER, true);
      break;
    case IDC_RESTORE_TARGET_BROWSE:
      Browse(IDC_RESTORE_TARGET, false);
      break;
    case IDC_RESTORE_MOMENT:
      if (notifyCode == CBN_SELCHANGE) {
        reportShown_ = false;
        ShowCounts();
      }
      break;
    case IDC_RESTORE_TO_ORIGINAL:
    case IDC_RESTORE_TO_OTHER:
      UpdateControls();
      break;
    case IDC_RESTORE_STOP:
      cancel_ = true;
      break;
    case IDC_RESTORE_SAVE_REPORT:
      SaveReport();
      break;
    default:
      break;
  }
  return false;
}

void RestoreDlg::Browse(int field, bool inBackupTree) {
  const std::wstring title = RestoreText(IDS_RESTORE_PICK_FOLDER);
  BROWSEINFOW info{};
  info.hwndOwner = hwnd;
  info.lpszTitle = title.c_str();
  info.ulFlags = BIF_RETURNONLYFSDIRS | BIF_NEWDIALOGSTYLE;
  PIDLIST_ABSOLUTE root = nullptr;
  if (inBackupTree && !root_.empty() && SHParseDisplayName(root_.c_str(), nullptr, &root, 0, nullptr) == S_OK)
    info.pidlRoot = root;
  const bool comInitialised = SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
  PIDLIST_ABSOLUTE chosen = SHBrowseForFolderW(&info);
  std::wstring path(kFieldChars, L'\0');
  const bool picked = chosen && SHGetPathFromIDListEx(chosen, &path[0], kFieldChars, GPFIDL_DEFAULT);
  if (chosen) CoTaskMemFree(chosen);
  if (root) CoTaskMemFree(root);
  if (comInitialised) CoUninitialize();
  if (!picked) return;
  path.resize(wcslen(path.c_str()));
  SetDlgItemTextW(hwnd, field, path.c_str());
  if (field == IDC_RESTORE_FOLDER) {
    reportShown_ = false;
    StartLook();
  }
}

void RestoreDlg::SaveReport() {
  std::wstring filter = RestoreText(IDS_RESTORE_REPORT_FILTER);
  for (wchar_t& c : filter)
    if (c == L'#') c = L'\0';
  filter.push_back(L'\0');
  std::wstring name(kFieldChars, L'\0');
  const std::wstring preset = L"restore.log";
  std::copy(preset.begin(), preset.end(), name.begin());
  OPENFILENAMEW ofn{};
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = hwnd;
  ofn.lpstrFilter = filter.c_str();
  ofn.lpstrFile = &name[0];
  ofn.nMaxFile = kFieldChars;
  ofn.lpstrDefExt = L"log";
  ofn.Flags = OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | OFN_NOCHANGEDIR | OFN_PATHMUSTEXIST;
  if (!GetSaveFileNameW(&ofn)) return;
  name.resize(wcslen(name.c_str()));
  if (!SaveRestoreReport(report_, name))
    MessageBoxW(hwnd, RestoreText(IDS_RESTORE_SAVE_FAILED, {name}).c_str(), L"Corvana", MB_OK | MB_ICONWARNING);
}

bool ShowRestoreWindow(HWND owner, const std::wstring& folder) {
  if (!(Current && Current->hwnd && IsWindow(Current->hwnd))) {
    RestoreRequest preset;
    preset.folder = folder;
    Current = std::make_unique<RestoreDlg>(preset);
    if (!Current->Open(owner, IDD_RESTORE + LanguageOffset)) {
      Current.reset();
      return false;
    }
  } else if (!folder.empty()) {
    SetDlgItemTextW(Current->hwnd, IDC_RESTORE_FOLDER, folder.c_str());
    SendMessageW(Current->hwnd, WM_COMMAND, IDC_RESTORE_LOOK, 0);
  }
  ShowWindow(Current->hwnd, SW_SHOW);
  SetForegroundWindow(Current->hwnd);
  return true;
}

int RunRestoreWindow(const RestoreRequest& request) {
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_PROGRESS_CLASS};
  InitCommonControlsEx(&controls);
  RestoreDlg dialog(request);
  if (!dialog.Open(nullptr, IDD_RESTORE + LanguageOffset)) return kRestoreExitNothing;
  HWND window = dialog.hwnd;
  MSG msg;
  while (IsWindow(window) && GetMessageW(&msg, nullptr, 0, 0) > 0) {
    if (IsDialogMessageW(window, &msg)) continue;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  return dialog.exitCode();
}
