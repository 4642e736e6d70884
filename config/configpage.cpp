#include "configpage.h"

#include "appstate.h"
#include "autostart.h"
#include "backupfolder.h"
#include "cfgform.h"
#include "helpcontexts.h"
#include "inifile.h"
#include "shellutil.h"

void cConfig::Load() {
  TMainForm* f = MainForm;
  f->EditBackupPath->SetText(ReadValue(kSectionBackup, kKeyPath, "c:\\backup", kValueBytes));
  f->CDate->SetChecked(!ReadValue(kSectionBackup, kKeyDate, "", kValueBytes).empty());
  f->CCompress->SetChecked(!ReadValue(kSectionBackup, kKeyCompress, "", kValueBytes).empty());
  f->EHis->SetText(ReadValue(kSectionBackup, kKeyVersions, "0", kValueBytes));
  Panel = f->PanelConfig;
  FocusControl = f->EditBackupPath;
  f->CAutostart->SetChecked(ReadAutostart());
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

std::string cConfig::BackupFolderWarning() const {
  std::string path = MainForm->EditBackupPath->Text();
  std::string example;
  switch (BackupFolderConcern(path, &example)) {
    case FolderConcern::kDriveRoot:
      return "The backup folder " + path +
             " is the root of a drive.\n\nThe backup copies would lie among all the other files of the drive. "
             "A folder of its own, such as " +
             CanonicalFolder(path) + "BACKUP, keeps them apart.\n\nUse this folder anyway?";
    case FolderConcern::kForeignContent:
      return "The backup folder " + path + " already holds files or folders that are not backup copies, such as \"" +
             example +
             "\".\n\nThe backup copies would lie among them. An empty folder, or one of its own, keeps them "
             "apart.\n\nUse this folder anyway?";
    case FolderConcern::kNone:
      break;
  }
  return std::string();
}
