#include "folderpage.h"

#include <cwchar>

#include "appstate.h"
#include "cfgform.h"
#include "helpcontexts.h"
#include "inifile.h"
#include "language.h"
#include "resource.h"
#include "shellutil.h"

std::wstring SpecialLabel(int row) {
  if (row < 0 || row >= kSpecialRows) return std::wstring();
  return LoadText(IDS_SPECIAL_FOLDER_FIRST + row);
}

namespace {
const int kFirstRowCodes[4] = {65, 66, 67, 64};
}

int SpecialRowOfCode(long code) {
  for (int r = 0; r < 4; ++r)
    if (code == kFirstRowCodes[r]) return r;
  if (code >= 0 && code <= kSpecialRows - 5) return static_cast<int>(code) + 4;
  return -1;  // no such special folder: the entry is skipped
}

int SpecialCodeOfRow(int row) { return row < 4 ? kFirstRowCodes[row] : row - 4; }

void cFolder::Load() {
  TMainForm* f = MainForm;
  Panel = f->FolderPanel;
  ExList = f->FolderExList;
  IncList = f->FolderIncList;
  SpecialList = f->spec_list;
  ExList->Clear();
  IncList->Clear();
  for (int r = 0; r < SpecialList->Count(); ++r) SpecialList->SetChecked(r, false);
  f->FolderEx->SetAlign(alClient);
  f->FolderInkl->SetAlign(alClient);
  ShowSubPage(0);
  ReadList(kSectionFolders, kValueBytes, [&](const std::wstring& v) {
    if (v[0] == L'#') {
      int row = SpecialRowOfCode(wcstol(v.c_str() + 1, nullptr, 10));
      if (row >= 0) SpecialList->SetChecked(row, true);
    } else if (v[0] == L'+') {
      IncList->Add(v.substr(1));
    } else {
      ExList->Add(v);
    }
  });
}

void cFolder::Save() {
  int n = 0;
  auto put = [&](const std::wstring& value) { WriteWideValue(kSectionFolders, ListKey(n++).c_str(), value); };
  DeleteSection(kSectionFolders);
  for (int r = 0; r < SpecialList->Count(); ++r)
    if (SpecialList->Checked(r)) {
      put(L"#" + std::to_wstring(SpecialCodeOfRow(r)));
    }
  for (int i = 0; i < ExList->Count(); ++i) put(UpperCase(ExList->Item(i)));
  for (int i = 0; i < IncList->Count(); ++i) put(L"+" + UpperCase(IncList->Item(i)));
}

void cFolder::Help() { CallHelp(kHelpFolderPage); }

void cFolder::ShowSubPage(int tag) {
  TMainForm* f = MainForm;
  bool ex = tag == 0;
  f->FolderEx->SetVisible(ex);
  f->FolderEx->SetEnabled(ex);
  f->FolderInkl->SetVisible(!ex);
  f->FolderInkl->SetEnabled(!ex);
  // The strip's buttons show the sub-page also when it was chosen by a load.
  (ex ? f->SpeedButton8 : f->SpeedButton9)->SetDown(true);
}

void cFolder::AddFolder(int tag) {
  std::wstring path;
  if (!BrowseForFolder(&path)) return;
  (tag == 0 ? ExList : IncList)->Add(path);
  Modified = true;
}

void cFolder::RemoveSelected(int tag) {
  TListBox* list = tag == 0 ? ExList : IncList;
  TControl* button = tag == 0 ? static_cast<TControl*>(MainForm->BFolderExDel) : MainForm->bFolderInklDel;
  bool deleted = false;
  for (int i = list->Count() - 1; i >= 0; --i)
    if (list->Selected(i)) {
      list->Delete(i);
      deleted = true;
    }
  if (deleted) Modified = true;
  bool any = false;
  for (int i = 0; i < list->Count() && !any; ++i) any = list->Selected(i);
  button->SetEnabled(any);
}

void cFolder::ListClicked(TObject* list) {
  if (list == ExList)
    MainForm->BFolderExDel->SetEnabled(true);
  else
    MainForm->bFolderInklDel->SetEnabled(true);
}
