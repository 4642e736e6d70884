#include "drivepage.h"

#include <windows.h>

#include <shellapi.h>

#include <cstring>

#include "cfgform.h"
#include "helpcontexts.h"
#include "inifile.h"
#include "shellutil.h"

void cDrive::Load() {
  TCheckListBox* list = MainForm->CheckList;
  Panel = MainForm->PanelDrive;
  std::string disks = ReadValue(kSectionBackup, kKeyDisks, "", kDisksBytes);
  char roots[256] = "";
  DWORD n = GetLogicalDriveStringsA(sizeof roots, roots);
  if (n >= sizeof roots) n = 0;
  list->Clear();
  memset(Letters, 0, sizeof Letters);
  for (const char* root = roots; *root && root < roots + n; root += strlen(root) + 1) {
    SHFILEINFOA info{};
    if (!SHGetFileInfoA(root, 0, &info, sizeof info, SHGFI_DISPLAYNAME)) continue;
    if (GetDriveTypeA(root) == DRIVE_REMOTE) continue;
    int row = list->AddItem(info.szDisplayName);
    if (row < 0 || row >= static_cast<int>(sizeof Letters)) continue;
    char letter = UpperCase(std::string(1, root[0]))[0];
    if (disks.find(letter) != std::string::npos) list->SetChecked(row, true);
    Letters[row] = letter;
  }
}

void cDrive::Save() {
  TCheckListBox* list = MainForm->CheckList;
  std::string disks;
  for (int i = 0; i < list->Count() && i < static_cast<int>(sizeof Letters); ++i)
    if (list->Checked(i) && Letters[i]) disks += Letters[i];
  WriteValue(kSectionBackup, kKeyDisks, disks);
}

void cDrive::Help() { CallHelp(kHelpDrivePage); }
