#include "filespage.h"

#include <windows.h>

#include <commdlg.h>

#include <cwchar>

#include "appstate.h"
#include "cfgform.h"
#include "filetypes.h"
#include "helpcontexts.h"
#include "inifile.h"
#include "language.h"
#include "resource.h"
#include "shellutil.h"

void cFiles::Load() {
  TMainForm* f = MainForm;
  Panel = f->FilesPanel;
  f->PanelTypEx->SetAlign(alClient);
  f->PanelFileInc->SetAlign(alClient);
  f->PanelFileEx->SetAlign(alClient);
  TypeList = f->TypChecklist;
  IncMemo = f->FileInkList;
  ExMemo = f->FileExList;
  IncMemo->Clear();
  ExMemo->Clear();
  PendingTypes.Clear();
  ReadList(kSectionTypes, kListValueBytes, [&](const std::wstring& v) { PendingTypes.Append(v.c_str()); });
  ShowSubPage(0);
  TypeList->Clear();
  for (const RegisteredType& t : RegisteredTypes()) {
    int row = TypeList->AddItem(t.description + L" (*" + t.extension + L")", t.extension);
    int i = PendingTypes.IndexOf(t.extension.c_str() + 1);
    if (i >= 0 && row >= 0) {
      PendingTypes.RemoveAt(i);
      TypeList->SetChecked(row, true);
    }
  }
  // The whole list is shown, however long; a save splits all of it again.
  std::wstring self;
  for (int i = 0; i < PendingTypes.Count; ++i) {
    if (i) self += L", ";
    self += PendingTypes.Items[i];
  }
  f->ESelf->SetText(self);
  f->CRegbank->SetChecked(false);
  f->CRestore->SetChecked(false);
  ReadList(kSectionFiles, kListValueBytes, [&](const std::wstring& v) {
    if (v[0] == L'#') {
      long code = wcstol(v.c_str() + 1, nullptr, 10);
      if (code == 0) f->CRegbank->SetChecked(true);
      if (code == 1) f->CRestore->SetChecked(true);
    } else if (v[0] == L'+') {
      IncMemo->AddLine(v.substr(1));
    } else {
      ExMemo->AddLine(v);
    }
  });
}

void cFiles::Save() {
  TMainForm* f = MainForm;
  DeleteSection(kSectionTypes);
  DeleteSection(kSectionFiles);
  int n = 0;
  for (int r = 0; r < TypeList->Count(); ++r)
    if (TypeList->Checked(r)) WriteWideValue(kSectionTypes, ListKey(n++).c_str(), TypeList->Object(r).substr(1));
  SplitTypes(UpperCase(f->ESelf->Text()),
             [&](const std::wstring& piece) { WriteWideValue(kSectionTypes, ListKey(n++).c_str(), piece); });
  n = 0;
  auto put = [&](const std::wstring& value) { WriteWideValue(kSectionFiles, ListKey(n++).c_str(), value); };
  if (f->CRegbank->Checked()) put(L"#0");
  if (f->CRestore->Checked()) put(L"#1");
  for (const std::wstring& line : IncMemo->Lines())
    if (!line.empty()) put(L"+" + UpperCase(line));
  for (const std::wstring& line : ExMemo->Lines())
    if (!line.empty()) put(UpperCase(line));
}

void cFiles::Help() { CallHelp(kHelpFilesPage); }

void cFiles::ShowSubPage(int tag) {
  TMainForm* f = MainForm;
  if (tag < 0 || tag > 2) return;
  f->PanelTypEx->SetVisible(tag == 0);
  f->PanelFileEx->SetVisible(tag == 1);
  f->PanelFileInc->SetVisible(tag == 2);
  TSpeedButton* buttons[3] = {f->SpeedButton11, f->SpeedButton13, f->SpeedButton12};
  buttons[tag]->SetDown(true);
}

void cFiles::SearchFile() {
  // Room for a path as long as the wide calls take.
  std::wstring file(32768, L'\0');
  const std::wstring title = LoadText(IDS_SEARCH_FILES);
  OPENFILENAMEW ofn{};
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = MainForm->Handle();
  ofn.lpstrFile = &file[0];
  ofn.nMaxFile = static_cast<DWORD>(file.size());
  ofn.lpstrTitle = title.c_str();
  ofn.Flags = OFN_NONETWORKBUTTON | OFN_FILEMUSTEXIST | OFN_HIDEREADONLY;
  if (!GetOpenFileNameW(&ofn)) return;
  file.resize(wcsnlen(file.c_str(), file.size()));
  (MainForm->PanelFileInc->Visible() ? IncMemo : ExMemo)->AddLine(file);
}
