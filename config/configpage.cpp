#include "configpage.h"

#include "appstate.h"
#include "autostart.h"
#include "backupfolder.h"
#include "cfgform.h"
#include "explorer_entries.h"
#include "helpcontexts.h"
#include "inifile.h"
#include "language.h"
#include "monitorstart.h"
#include "resource.h"
#include "shellutil.h"
#include "unicode_text.h"

void cConfig::Load() {
  TMainForm* f = MainForm;
  f->EditBackupPath->SetText(
      ReadWideValue(kSectionBackup, kKeyPath, WideFromAnsi(kDefaultBackupFolder).c_str(), kValueBytes));
  f->CDate->SetChecked(!ReadValue(kSectionBackup, kKeyDate, "", kValueBytes).empty());
  f->CCompress->SetChecked(!ReadValue(kSectionBackup, kKeyCompress, "", kValueBytes).empty());
  f->EHis->SetText(ReadWideValue(kSectionBackup, kKeyVersions, std::to_wstring(kDefaultVersions).c_str(), kValueBytes));
  Panel = f->PanelConfig;
  FocusControl = f->EditBackupPath;
  f->CAutostart->SetChecked(ReadAutostart());
  f->CExplorer->SetChecked(ReadValue(kSectionBackup, kKeyNoExplorer, "", kValueBytes).empty());
  // The setters above fire the change events only for values that changed.
  Explain();
}

void cConfig::Save() {
  TMainForm* f = MainForm;
  DeleteSection(kSectionBackup);
  WriteWideValue(kSectionBackup, kKeyPath, UpperCase(f->EditBackupPath->Text()));
  WriteWideValue(kSectionBackup, kKeyVersions, f->EHis->Text());
  if (f->CDate->Checked()) WriteValue(kSectionBackup, kKeyDate, "Y");
  if (f->CCompress->Checked()) WriteValue(kSectionBackup, kKeyCompress, "Y");
  if (!f->CExplorer->Checked()) WriteValue(kSectionBackup, kKeyNoExplorer, "Y");
  WriteAutostart(f->CAutostart->Checked(), IsNT);
  ApplyExplorerEntries();
}

void cConfig::ApplyExplorerEntries() {
  if (MainForm->CExplorer->Checked())
    WriteExplorerEntries(ModulePath(), IsNT);
  else
    RemoveExplorerEntries();
}

void cConfig::Help() { CallHelp(kHelpConfigPage); }

void cConfig::BrowseBackupFolder() {
  std::wstring path;
  if (!BrowseForFolder(&path)) return;
  MainForm->EditBackupPath->SetText(path);
  Modified = true;
}

namespace {

// folder with one backslash at its end, so that a name can follow: a share root has none, a drive root
// has one.
std::wstring WithBackslash(const std::wstring& folder) {
  if (folder.empty() || folder.back() == L'\\') return folder;
  return folder + L"\\";
}

}  // namespace

std::wstring cConfig::BackupFolderRefusal() const {
  std::wstring path = MainForm->EditBackupPath->Text();
  if (path.empty()) return std::wstring();
  int reason = 0;
  switch (BackupFolderFault(path)) {
    case FolderTextFault::kNone:
      return std::wstring();
    case FolderTextFault::kNotFullPath:
      reason = IDS_REFUSE_NOT_FULL_PATH;
      break;
    case FolderTextFault::kStrayColon:
      reason = IDS_REFUSE_STRAY_COLON;
      break;
    case FolderTextFault::kForbiddenCharacter:
      reason = IDS_REFUSE_CHARACTER;
      break;
    case FolderTextFault::kDeviceName:
      reason = IDS_REFUSE_DEVICE_NAME;
      break;
    case FolderTextFault::kTooLong:
      reason = IDS_REFUSE_TOO_LONG;
      break;
  }
  return Fill(LoadText(IDS_REFUSE_FOLDER), path, LoadText(reason));
}

std::wstring cConfig::BackupFolderWarning(const SYSTEMTIME& today) const {
  const std::wstring path = MainForm->EditBackupPath->Text();
  const bool dated = MainForm->CDate->Checked();
  // With a folder a day the copies go to the day's folder, apart from whatever the chosen one holds.
  const std::wstring target = dated ? TodaysBackupFolder(path, true, today) : path;
  const std::wstring canonical = CanonicalFolder(path);
  if (!canonical.empty() && IsDriveRoot(canonical)) {
    if (dated) return Fill(LoadText(IDS_WARN_DRIVE_ROOT_DAY_FOLDERS), path, WithBackslash(canonical), target);
    return Fill(LoadText(IDS_WARN_DRIVE_ROOT), path, WithBackslash(canonical));
  }
  std::wstring example;
  if (BackupFolderConcern(target, &example) != FolderConcern::kForeignContent) return std::wstring();
  if (dated) return Fill(LoadText(IDS_WARN_FOREIGN_DAY_FOLDER), target, example);
  return Fill(LoadText(IDS_WARN_FOREIGN), path, example);
}

std::wstring cConfig::BackupFolderWarning() const {
  SYSTEMTIME today;
  GetLocalTime(&today);
  return BackupFolderWarning(today);
}

void cConfig::Explain() {
  TMainForm* f = MainForm;
  SYSTEMTIME today;
  GetLocalTime(&today);
  bool dated = f->CDate->Checked(), compress = f->CCompress->Checked();
  std::wstring folder = TodaysBackupFolder(f->EditBackupPath->Text(), dated, today);
  if (folder.empty())
    f->LBackupTarget->SetText(LoadText(IDS_TARGET_NONE));
  else if (dated)
    f->LBackupTarget->SetText(Fill(LoadText(IDS_TARGET_DATED), folder));
  else
    f->LBackupTarget->SetText(Fill(LoadText(IDS_TARGET), folder));
  f->CCompress->SetEnabled(!dated);
  f->LCompressReason->SetVisible(dated);
  f->CDate->SetEnabled(!compress);
  f->LDateReason->SetVisible(compress);
}
