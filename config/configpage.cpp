#include "configpage.h"

#include "appstate.h"
#include "autostart.h"
#include "backupfolder.h"
#include "cfgform.h"
#include "helpcontexts.h"
#include "inifile.h"
#include "language.h"
#include "resource.h"
#include "shellutil.h"

void cConfig::Load() {
  TMainForm* f = MainForm;
  f->EditBackupPath->SetText(ReadValue(kSectionBackup, kKeyPath, kDefaultBackupFolder, kValueBytes));
  f->CDate->SetChecked(!ReadValue(kSectionBackup, kKeyDate, "", kValueBytes).empty());
  f->CCompress->SetChecked(!ReadValue(kSectionBackup, kKeyCompress, "", kValueBytes).empty());
  f->EHis->SetText(ReadValue(kSectionBackup, kKeyVersions, std::to_string(kDefaultVersions).c_str(), kValueBytes));
  Panel = f->PanelConfig;
  FocusControl = f->EditBackupPath;
  f->CAutostart->SetChecked(ReadAutostart());
  // The setters above fire the change events only for values that changed.
  Explain();
}

void cConfig::Save() {
  TMainForm* f = MainForm;
  DeleteSection(kSectionBackup);
  WriteValue(kSectionBackup, kKeyPath, UpperCase(f->EditBackupPath->Text()));
  WriteValue(kSectionBackup, kKeyVersions, f->EHis->Text());
  if (f->CDate->Checked()) WriteValue(kSectionBackup, kKeyDate, "Y");
  if (f->CCompress->Checked()) WriteValue(kSectionBackup, kKeyCompress, "Y");
  WriteAutostart(f->CAutostart->Checked(), IsNT);
}

void cConfig::Help() { CallHelp(kHelpConfigPage); }

void cConfig::BrowseBackupFolder() {
  char path[kPathBytes];
  if (!BrowseForFolder(path)) return;
  MainForm->EditBackupPath->SetText(path);
  Modified = true;
}

namespace {

// folder with one backslash at its end, so that a name can follow: a share root has none, a drive root
// has one. Walked by character, since a double-byte character may end in the byte of a backslash.
std::string WithBackslash(const std::string& folder) {
  if (folder.empty()) return folder;
  const char* end = folder.c_str() + folder.size();
  const char* last = CharPrevA(folder.c_str(), end);
  return last + 1 == end && *last == '\\' ? folder : folder + "\\";
}

}  // namespace

std::string cConfig::BackupFolderRefusal() const {
  std::string path = MainForm->EditBackupPath->Text();
  if (path.empty()) return std::string();
  int reason = 0;
  switch (BackupFolderFault(path)) {
    case FolderTextFault::kNone:
      return std::string();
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

std::string cConfig::BackupFolderWarning(const SYSTEMTIME& today) const {
  const std::string path = MainForm->EditBackupPath->Text();
  const bool dated = MainForm->CDate->Checked();
  // With a folder a day the copies go to the day's folder, apart from whatever the chosen one holds.
  const std::string target = dated ? TodaysBackupFolder(path, true, today) : path;
  const std::string canonical = CanonicalFolder(path);
  if (!canonical.empty() && IsDriveRoot(canonical)) {
    if (dated) return Fill(LoadText(IDS_WARN_DRIVE_ROOT_DAY_FOLDERS), path, WithBackslash(canonical), target);
    return Fill(LoadText(IDS_WARN_DRIVE_ROOT), path, WithBackslash(canonical));
  }
  std::string example;
  if (BackupFolderConcern(target, &example) != FolderConcern::kForeignContent) return std::string();
  if (dated) return Fill(LoadText(IDS_WARN_FOREIGN_DAY_FOLDER), target, example);
  return Fill(LoadText(IDS_WARN_FOREIGN), path, example);
}

std::string cConfig::BackupFolderWarning() const {
  SYSTEMTIME today;
  GetLocalTime(&today);
  return BackupFolderWarning(today);
}

void cConfig::Explain() {
  TMainForm* f = MainForm;
  SYSTEMTIME today;
  GetLocalTime(&today);
  bool dated = f->CDate->Checked(), compress = f->CCompress->Checked();
  std::string folder = TodaysBackupFolder(f->EditBackupPath->Text(), dated, today);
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
