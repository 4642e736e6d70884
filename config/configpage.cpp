#include "configpage.h"

#include "appstate.h"
#include "autostart.h"
#include "cfgform.h"
#include "inifile.h"
#include "shellutil.h"

void cConfig::Load() {
  TMainForm* f = MainForm;
  f->EditBackupPath->SetText(ReadValue("BACKUP", "path", "c:\\backup", 256));
  f->CDate->SetChecked(!ReadValue("BACKUP", "DATE", "", 256).empty());
  f->CCompress->SetChecked(!ReadValue("BACKUP", "COMPRESS", "", 256).empty());
  f->EHis->SetText(ReadValue("BACKUP", "his", "0", 256));
  Panel = f->PanelConfig;
  FocusControl = f->EditBackupPath;
  f->CAutostart->SetChecked(ReadAutostart());
}

void cConfig::Save() {
  TMainForm* f = MainForm;
  DeleteSection("BACKUP");
  WriteValue("BACKUP", "path", UpperCase(f->EditBackupPath->Text()));
  WriteValue("BACKUP", "his", f->EHis->Text());
  if (f->CDate->Checked()) WriteValue("BACKUP", "DATE", "Y");
  if (f->CCompress->Checked()) WriteValue("BACKUP", "COMPRESS", "Y");
  WriteAutostart(f->CAutostart->Checked(), IsNT);
}

void cConfig::Help() { CallHelp(10); }

void cConfig::BrowseBackupFolder() {
  char path[MAX_PATH];
  if (!BrowseForFolder(path)) return;
  MainForm->EditBackupPath->SetText(path);
  Modified = true;
}
