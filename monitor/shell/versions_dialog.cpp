#include "versions_dialog.h"

#include <windows.h>
#include <commdlg.h>
#include <shellapi.h>

#include <cstdio>
#include <memory>

#include "backup_status.h"
#include "backup_words.h"
#include "dialog_ids.h"
#include "engine.h"
#include "file_dialog.h"
#include "help_file.h"
#include "local_time.h"
#include "restore_dialog.h"
#include "restore_ids.h"
#include "unicode_text.h"
#include "version_open.h"
#include "version_restore.h"

namespace {

constexpr int kTextChars = 512;
// Tab stops of the list in dialog units: the place, the time, the size.
constexpr int kListTabStops[] = {170, 280};

std::unique_ptr<VersionsDlg> Current;
bool CurrentOpen = false;

std::string Text(UINT id) { return LanguageText(id, LanguageOffset); }

std::string LocalTimeText(const FILETIME& written) {
  const std::string text = LocalDateTimeText(written);
  return text.empty() ? "-" : text;
}

}  // namespace

bool VersionsDlg::OnInitDialog() {
  SendItem(IDC_VERSIONS_LIST, LB_SETTABSTOPS, sizeof kListTabStops / sizeof kListTabStops[0],
           reinterpret_cast<LPARAM>(kListTabStops));
  SendItem(IDC_VERSIONS_PATH, EM_LIMITTEXT, kPathBytes - 1, 0);
  UpdateButtons();
  return true;
}

bool VersionsDlg::OnOk() {
  ListVersions();
  return true;
}

bool VersionsDlg::OnCancel() {
  End(0);
  return true;
}

void VersionsDlg::OnHelp() { ShowHelpContext(HELP_CONTEXT_VERSIONS); }

void VersionsDlg::OnDestroy() {
  if (Current.get() == this) CurrentOpen = false;
}

bool VersionsDlg::OnCommand(int id, int notifyCode) {
  switch (id) {
    case IDC_VERSIONS_BROWSE:
      Browse(false);
      break;
    case IDC_VERSIONS_FROM_BACKUP:
      Browse(true);
      break;
    case IDC_VERSIONS_LIST:
      if (notifyCode == LBN_SELCHANGE) UpdateButtons();
      if (notifyCode == LBN_DBLCLK) OpenCopy();
      break;
    case IDC_VERSIONS_RESTORE:
      Restore();
      break;
    case IDC_VERSIONS_SAVE_AS:
      SaveAs();
      break;
    case IDC_VERSIONS_OPEN:
      OpenCopy();
      break;
    case IDC_VERSIONS_RESTORE_FOLDER:
      // merge: wide (the chosen file's path is ANSI here until then)
      ShowRestoreWindow(hwnd, original_.empty() ? L"" : WideFromAnsi(original_.substr(0, original_.rfind('\\'))));
      break;
    default:
      break;
  }
  return false;
}

void VersionsDlg::ShowFile(const std::string& path) {
  SetDlgItemTextA(hwnd, IDC_VERSIONS_PATH, path.c_str());
  ListVersions();
}

std::string VersionsDlg::RowText(const StoredVersion& v) const {
  char where[kTextChars];
  switch (v.place) {
    case VersionPlace::kCurrent:
    case VersionPlace::kNumbered:
      snprintf(where, sizeof where, "%s", Text(IDS_VERSION_CURRENT).c_str());
      break;
    case VersionPlace::kDated:
      snprintf(where, sizeof where, Text(IDS_VERSION_DATED).c_str(), v.dated.c_str());
      break;
    case VersionPlace::kArchived:
      snprintf(where, sizeof where, Text(IDS_VERSION_ARCHIVED).c_str(), FileNameOf(v.file).c_str());
      break;
  }
  std::string row = where;
  if (v.number >= 0) {
    char numbered[kTextChars];
    snprintf(numbered, sizeof numbered, Text(IDS_VERSION_NUMBERED).c_str(), where, v.number);
    row = numbered;
  }
  if (!v.readable) return row + Text(IDS_VERSION_UNREADABLE) + "\t-\t-";
  char size[32];
  snprintf(size, sizeof size, "%llu", static_cast<unsigned long long>(v.size));
  return row + "\t" + LocalTimeText(v.written) + "\t" + size;
}

void VersionsDlg::ListVersions() {
  char path[kPathBytes] = "";
  GetDlgItemTextA(hwnd, IDC_VERSIONS_PATH, path, sizeof path);
  // A path picked or pasted from the backup tree stands for the file it is a copy of.
  std::string original = path;
  std::string mapped;
  if (BackupRoot && OriginalPathOf(BackupRoot, path, mapped)) {
    original = mapped;
    SetDlgItemTextA(hwnd, IDC_VERSIONS_PATH, original.c_str());
  }
  if (!original.empty()) {
    char full[kPathBytes];
    DWORD n = GetFullPathNameA(original.c_str(), sizeof full, full, nullptr);
    if (n > 0 && n < sizeof full) original = full;
  }
  original_ = original;
  versions_ = FindVersions(BackupRoot, original_.c_str(), archives_);
  SendItem(IDC_VERSIONS_LIST, LB_RESETCONTENT, 0, 0);
  for (const StoredVersion& v : versions_)
    SendItem(IDC_VERSIONS_LIST, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(RowText(v).c_str()));
  if (versions_.empty() && !original_.empty())
    SendItem(IDC_VERSIONS_LIST, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Text(IDS_VERSIONS_NONE).c_str()));
  else if (!versions_.empty())
    SendItem(IDC_VERSIONS_LIST, LB_SETCURSEL, 0, 0);
  ShowBackupStatus();
  UpdateButtons();
}

void VersionsDlg::ShowBackupStatus() {
  char text[2 * kPathBytes + 160] = "";
  if (!original_.empty()) DescribeBackupStatus(BackupStatusOf(original_.c_str()), LanguageOffset, text, sizeof text);
  SetDlgItemTextA(hwnd, IDC_VERSIONS_STATUS, text);
}

const StoredVersion* VersionsDlg::Selected() const {
  LRESULT i = SendItem(IDC_VERSIONS_LIST, LB_GETCURSEL, 0, 0);
  if (i < 0 || static_cast<size_t>(i) >= versions_.size()) return nullptr;
  return &versions_[static_cast<size_t>(i)];
}

void VersionsDlg::UpdateButtons() {
  const StoredVersion* v = Selected();
  bool usable = v && v->readable;
  EnableItem(IDC_VERSIONS_RESTORE, usable);
  EnableItem(IDC_VERSIONS_SAVE_AS, usable);
  EnableItem(IDC_VERSIONS_OPEN, usable);
}

void VersionsDlg::Tell(UINT textId, const std::string& path, UINT icon) {
  char text[kTextChars + kPathBytes];
  snprintf(text, sizeof text, Text(textId).c_str(), path.c_str());
  char caption[64] = "Corvana";
  LoadText(1, caption, sizeof caption);
  MessageBoxA(hwnd, text, caption, icon | MB_OK);
}

bool VersionsDlg::Restore(bool confirm) {
  const StoredVersion* selected = Selected();
  if (!selected || !selected->readable || original_.empty()) return false;
  // The box runs a message loop: a hand-over may list another file meanwhile, and frees the rows.
  const StoredVersion chosen = *selected;
  const std::string original = original_;
  if (confirm) {
    char text[kTextChars + kPathBytes];
    snprintf(text, sizeof text, Text(IDS_VERSIONS_CONFIRM).c_str(), original_.c_str());
    char caption[64] = "Corvana";
    LoadText(1, caption, sizeof caption);
    if (MessageBoxA(hwnd, text, caption, MB_OKCANCEL | MB_ICONQUESTION) != IDOK || original_ != original) return false;
  }
  bool ok = RestoreVersion(chosen, original_.c_str(), archives_);
  ListVersions();
  Tell(ok ? IDS_VERSIONS_RESTORED : IDS_VERSIONS_FAILED, original_, ok ? MB_ICONINFORMATION : MB_ICONWARNING);
  return ok;
}

bool VersionsDlg::SaveAs(const char* target) {
  const StoredVersion* selected = Selected();
  if (!selected || !selected->readable) return false;
  // The file dialog runs a message loop, as the restore's box does.
  const StoredVersion chosen = *selected;
  const std::string original = original_;
  char name[kPathBytes];
  if (target) {
    lstrcpynA(name, target, sizeof name);
  } else {
    // With a filter: the dialog's answer is the chosen filter's index, and 0 means cancelled.
    FileDlg dialog(hwnd, IDS_VERSIONS_PICK_TITLE + LanguageOffset, false, IDS_VERSIONS_FILTER + LanguageOffset);
    lstrcpynA(name, FileNameOf(original_).c_str(), sizeof name);
    if (dialog.Show(name) == 0 || original_ != original) return false;
  }
  // Saving onto the original itself is a restore: what is there now is backed up first.
  char full[kPathBytes];
  DWORD n = GetFullPathNameA(name, sizeof full, full, nullptr);
  if (n > 0 && n < sizeof full && !original_.empty() && lstrcmpiA(full, original_.c_str()) == 0) {
    bool ok = RestoreVersion(chosen, original_.c_str(), archives_);
    ListVersions();
    if (!ok) Tell(IDS_VERSIONS_FAILED, name, MB_ICONWARNING);
    return ok;
  }
  bool ok = WriteVersionTo(chosen, name, archives_);
  if (!ok) Tell(IDS_VERSIONS_FAILED, name, MB_ICONWARNING);
  return ok;
}

bool VersionsDlg::OpenCopy() {
  const StoredVersion* v = Selected();
  if (!v || !v->readable) return false;
  std::string copy;
  const OpenResult opened = OpenVersionCopy(hwnd, *v, original_, archives_, &copy);
  if (opened != OpenResult::kOpened)
    Tell(opened == OpenResult::kNoProgram ? IDS_OPEN_NO_PROGRAM : IDS_VERSIONS_FAILED, copy, MB_ICONWARNING);
  return opened == OpenResult::kOpened;
}

void VersionsDlg::Browse(bool inBackupTree) {
  char name[kPathBytes] = "";
  char title[96] = "";
  LoadText(IDS_VERSIONS_PICK_TITLE + LanguageOffset, title, sizeof title);
  char folder[kPathBytes] = "";
  if (inBackupTree && BackupRoot) lstrcpynA(folder, BackupRoot, sizeof folder);
  OPENFILENAMEA ofn{};
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = hwnd;
  ofn.lpstrFile = name;
  ofn.nMaxFile = sizeof name;
  ofn.lpstrTitle = title;
  ofn.lpstrInitialDir = folder[0] ? folder : nullptr;
  // A file that no longer exists can be chosen only through its copy in the backup tree.
  ofn.Flags = OFN_HIDEREADONLY | OFN_NOCHANGEDIR | OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST;
  if (!GetOpenFileNameA(&ofn)) return;
  ShowFile(name);
}

bool ShowVersionsWindow(HWND owner, const std::string& path) {
  if (!(CurrentOpen && Current && Current->hwnd)) {
    Current = std::make_unique<VersionsDlg>(LibraryArchiveReader());
    CurrentOpen = true;
    if (!Current->Open(owner, IDD_VERSIONS + LanguageOffset)) {
      CurrentOpen = false;
      Current.reset();
      return false;
    }
  }
  ShowWindow(Current->hwnd, SW_SHOW);
  SetForegroundWindow(Current->hwnd);
  if (!path.empty()) Current->ShowFile(path);
  return true;
}

VersionsDlg* OpenVersionsWindow() { return CurrentOpen ? Current.get() : nullptr; }
