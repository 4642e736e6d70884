#include "versions_dialog.h"

#include <windows.h>
#include <commdlg.h>
#include <shellapi.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

#include "backup_status.h"
#include "box_text.h"
#include "backup_words.h"
#include "dialog_ids.h"
#include "engine.h"
#include "help_file.h"
#include "local_time.h"
#include "newest_copy.h"
#include "restore_dialog.h"
#include "restore_ids.h"
#include "unicode_text.h"
#include "version_names.h"
#include "version_open.h"
#include "wide_path.h"
#include "version_restore.h"

namespace {

constexpr int kTextChars = 512;
// Tab stops of the list in dialog units: the place, the time, the size.
constexpr int kListTabStops[] = {170, 280};

std::unique_ptr<VersionsDlg> Current;
bool CurrentOpen = false;

std::string Text(UINT id) { return LanguageText(id, LanguageOffset); }

std::wstring LocalTimeText(const FILETIME& written) {
  const std::string text = LocalDateTimeText(written);
  return text.empty() ? L"-" : WideFromAnsi(text);
}

std::wstring WideText(UINT id) { return WideFromAnsi(Text(id)); }

std::wstring Caption() {
  wchar_t caption[64] = L"Corvana";
  LoadStringW(Module(), 1, caption, sizeof caption / sizeof caption[0]);
  return caption;
}

std::wstring FullPathOf(const std::wstring& path) {
  const DWORD chars = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
  if (chars == 0) return path;
  std::vector<wchar_t> full(chars);
  const DWORD got = GetFullPathNameW(path.c_str(), chars, full.data(), nullptr);
  return got > 0 && got < chars ? std::wstring(full.data(), got) : path;
}

}  // namespace

bool VersionsDlg::OnInitDialog() {
  SendItem(IDC_VERSIONS_LIST, LB_SETTABSTOPS, sizeof kListTabStops / sizeof kListTabStops[0],
           reinterpret_cast<LPARAM>(kListTabStops));
  SendItem(IDC_VERSIONS_PATH, EM_LIMITTEXT, kLongestPathChars, 0);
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
      ShowRestoreWindow(hwnd, original_.empty() ? L"" : original_.substr(0, original_.rfind(L'\\')));
      break;
    default:
      break;
  }
  return false;
}

void VersionsDlg::ShowFile(const std::wstring& path) {
  SetDlgItemTextW(hwnd, IDC_VERSIONS_PATH, path.c_str());
  ListVersions();
}

std::wstring VersionsDlg::RowText(const StoredVersion& v) const {
  char where[kTextChars];
  switch (v.place) {
    case VersionPlace::kCurrent:
    case VersionPlace::kNumbered:
      snprintf(where, sizeof where, "%s", Text(IDS_VERSION_CURRENT).c_str());
      break;
    case VersionPlace::kDated:
      snprintf(where, sizeof where, Text(IDS_VERSION_DATED).c_str(), kValueMarkText);
      break;
    case VersionPlace::kArchived:
      snprintf(where, sizeof where, Text(IDS_VERSION_ARCHIVED).c_str(), kValueMarkText);
      break;
  }
  std::string row = where;
  if (v.number >= 0) {
    char numbered[kTextChars];
    snprintf(numbered, sizeof numbered, Text(IDS_VERSION_NUMBERED).c_str(), where, v.number);
    row = numbered;
  }
  const std::wstring place = WithValues(row, {v.place == VersionPlace::kDated ? v.dated : FileNameOf(v.file)});
  if (!v.readable) return place + WideText(IDS_VERSION_UNREADABLE) + L"\t-\t-";
  return place + L"\t" + LocalTimeText(v.written) + L"\t" + std::to_wstring(v.size);
}

std::wstring VersionsDlg::PathField() const {
  const int chars = GetWindowTextLengthW(Item(IDC_VERSIONS_PATH));
  if (chars <= 0) return std::wstring();
  std::vector<wchar_t> text(static_cast<size_t>(chars) + 1);
  const int got = GetDlgItemTextW(hwnd, IDC_VERSIONS_PATH, text.data(), chars + 1);
  return std::wstring(text.data(), got > 0 ? static_cast<size_t>(got) : 0);
}

void VersionsDlg::ListVersions() {
  // A path picked or pasted from the backup tree stands for the file it is a copy of.
  std::wstring original = PathField();
  std::wstring mapped;
  if (OriginalPathOf(BackupRootPath, original, mapped)) {
    original = mapped;
    SetDlgItemTextW(hwnd, IDC_VERSIONS_PATH, original.c_str());
  }
  if (!original.empty()) original = FullPathOf(original);
  original_ = original;
  versions_ = FindVersions(BackupRootPath, original_, archives_);
  SendDlgItemMessageW(hwnd, IDC_VERSIONS_LIST, LB_RESETCONTENT, 0, 0);
  for (const StoredVersion& v : versions_)
    SendDlgItemMessageW(hwnd, IDC_VERSIONS_LIST, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(RowText(v).c_str()));
  if (versions_.empty() && !original_.empty())
    SendDlgItemMessageW(hwnd, IDC_VERSIONS_LIST, LB_ADDSTRING, 0,
                        reinterpret_cast<LPARAM>(WideText(IDS_VERSIONS_NONE).c_str()));
  else if (!versions_.empty())
    SendItem(IDC_VERSIONS_LIST, LB_SETCURSEL, 0, 0);
  ShowBackupStatus();
  UpdateButtons();
}

void VersionsDlg::ShowBackupStatus() {
  const std::wstring text =
      original_.empty()
          ? std::wstring()
          : DescribeBackupStatus(BackupStatusOf(original_, NewestCopyOf(versions_, CurrentBackupFolder())),
                                 LanguageOffset);
  SetDlgItemTextW(hwnd, IDC_VERSIONS_STATUS, text.c_str());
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

int VersionsDlg::Tell(UINT textId, const std::wstring& path, UINT style) {
  char text[kTextChars];
  snprintf(text, sizeof text, Text(textId).c_str(), kValueMarkText);
  return MessageBoxW(hwnd, BoxText(WithValues(text, {path})).c_str(), Caption().c_str(), style);
}

bool VersionsDlg::Restore(bool confirm) {
  const StoredVersion* selected = Selected();
  if (!selected || !selected->readable || original_.empty()) return false;
  // The box runs a message loop: a hand-over may list another file meanwhile, and frees the rows.
  const StoredVersion chosen = *selected;
  const std::wstring original = original_;
  if (confirm &&
      (Tell(IDS_VERSIONS_CONFIRM, original_, MB_OKCANCEL | MB_ICONQUESTION) != IDOK || original_ != original))
    return false;
  bool ok = RestoreVersion(chosen, original_, archives_);
  ListVersions();
  Tell(ok ? IDS_VERSIONS_RESTORED : IDS_VERSIONS_FAILED, original_, (ok ? MB_ICONINFORMATION : MB_ICONWARNING) | MB_OK);
  return ok;
}

bool VersionsDlg::SaveAs(const std::wstring* target) {
  const StoredVersion* selected = Selected();
  if (!selected || !selected->readable) return false;
  // The file dialog runs a message loop, as the restore's box does.
  const StoredVersion chosen = *selected;
  const std::wstring original = original_;
  std::wstring name;
  if (target) {
    name = *target;
  } else {
    std::vector<wchar_t> buffer(kLongestPathChars + 1, L'\0');
    const std::wstring preset = FileNameOf(original_);
    std::copy(preset.begin(), preset.begin() + std::min(preset.size(), kLongestPathChars), buffer.begin());
    // The filter marks its NUL separators with '#'.
    std::wstring filter = WideText(IDS_VERSIONS_FILTER);
    std::replace(filter.begin(), filter.end(), L'#', L'\0');
    const std::wstring title = WideText(IDS_VERSIONS_PICK_TITLE);
    OPENFILENAMEW ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = hwnd;
    ofn.lpstrFile = buffer.data();
    ofn.nMaxFile = static_cast<DWORD>(buffer.size());
    ofn.lpstrFilter = filter.c_str();
    ofn.nFilterIndex = 1;
    ofn.lpstrTitle = title.c_str();
    ofn.Flags = OFN_HIDEREADONLY | OFN_NOCHANGEDIR | OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST;
    if (!GetSaveFileNameW(&ofn) || original_ != original) return false;
    name = buffer.data();
  }
  // Saving onto the original itself is a restore: what is there now is backed up first.
  const std::wstring full = FullPathOf(name);
  if (!original_.empty() && SamePathIgnoringCase(full, original_)) {
    bool ok = RestoreVersion(chosen, original_, archives_);
    ListVersions();
    if (!ok) Tell(IDS_VERSIONS_FAILED, name, MB_ICONWARNING | MB_OK);
    return ok;
  }
  bool ok = WriteVersionTo(chosen, full, archives_);
  if (!ok) Tell(IDS_VERSIONS_FAILED, name, MB_ICONWARNING | MB_OK);
  return ok;
}

bool VersionsDlg::OpenCopy() {
  const StoredVersion* v = Selected();
  if (!v || !v->readable) return false;
  std::wstring copy;
  const OpenResult opened = OpenVersionCopy(hwnd, *v, original_, archives_, &copy);
  if (opened != OpenResult::kOpened)
    Tell(opened == OpenResult::kNoProgram ? IDS_OPEN_NO_PROGRAM : IDS_VERSIONS_FAILED, copy, MB_ICONWARNING);
  return opened == OpenResult::kOpened;
}

void VersionsDlg::Browse(bool inBackupTree) {
  std::vector<wchar_t> name(kLongestPathChars + 1, L'\0');
  const std::wstring title = WideText(IDS_VERSIONS_PICK_TITLE);
  const std::wstring folder = inBackupTree ? BackupRootPath : std::wstring();
  OPENFILENAMEW ofn{};
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = hwnd;
  ofn.lpstrFile = name.data();
  ofn.nMaxFile = static_cast<DWORD>(name.size());
  ofn.lpstrTitle = title.c_str();
  ofn.lpstrInitialDir = folder.empty() ? nullptr : folder.c_str();
  // A file that no longer exists can be chosen only through its copy in the backup tree.
  ofn.Flags = OFN_HIDEREADONLY | OFN_NOCHANGEDIR | OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST;
  if (!GetOpenFileNameW(&ofn)) return;
  ShowFile(name.data());
}

bool ShowVersionsWindow(HWND owner, const std::wstring& path) {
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

bool ShowVersionsWindow(HWND owner, const std::string& ansiPath) {
  return ShowVersionsWindow(owner, WideFromAnsi(ansiPath));
}

VersionsDlg* OpenVersionsWindow() { return CurrentOpen ? Current.get() : nullptr; }
