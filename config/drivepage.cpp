#include "drivepage.h"

#include <windows.h>

#include <shellapi.h>

#include <cstring>
#include <cwchar>

#include "cfgform.h"
#include "helpcontexts.h"
#include "inifile.h"
#include "shellutil.h"

void cDrive::Load() {
  TCheckListBox* list = MainForm->CheckList;
  Panel = MainForm->PanelDrive;
  std::string disks = ReadValue(kSectionBackup, kKeyDisks, "", kDisksBytes);
  wchar_t roots[256] = L"";
  DWORD n = GetLogicalDriveStringsW(sizeof roots / sizeof roots[0], roots);
  if (n >= sizeof roots / sizeof roots[0]) n = 0;
  list->Clear();
  memset(Letters, 0, sizeof Letters);
  for (const wchar_t* root = roots; *root && root < roots + n; root += wcslen(root) + 1) {
    SHFILEINFOW info{};
    if (!SHGetFileInfoW(root, 0, &info, sizeof info, SHGFI_DISPLAYNAME)) continue;
    if (GetDriveTypeW(root) == DRIVE_REMOTE) continue;
    int row = list->AddItem(info.szDisplayName);
    if (row < 0 || row >= static_cast<int>(sizeof Letters)) continue;
    // Drive letters are A to Z.
    const wchar_t drive = root[0];
    char letter = static_cast<char>(drive >= L'a' && drive <= L'z' ? drive - L'a' + L'A' : drive);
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
