#include "cfgform.h"

#include <cstring>

#include "appstate.h"
#include "help_files.h"
#include "helpcontexts.h"
#include "info.h"
#include "inifile.h"
#include "language.h"
#include "monitor_window.h"
#include "monitorstart.h"
#include "pages.h"
#include "resource.h"
#include "shellutil.h"
#include "unicode_text.h"

TMainForm* MainForm = nullptr;

namespace {

int TagOf(TObject* sender) {
  auto* c = dynamic_cast<TControl*>(sender);
  return c ? c->Tag : 0;
}

}  // namespace

TMainForm::TMainForm() : TForm(nullptr, bsSizeable, biSystemMenu | biMinimize) {
  MainForm = this;
  SetCaption(LoadText(IDS_WINDOW_CAPTION));
  SetColor(clAppWorkSpace);  // the workspace of a frame window that never opens a child
  KeyPreview = true;
  ShowHint = true;
  if (HICON icon = LoadIconW(GetModuleHandleW(nullptr), L"MAINICON")) {
    SendMessageW(handle_, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon));
    SendMessageW(handle_, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon));
  }
  BuildMenu();
  SetBounds(121, 107, 0, 0);
  SetClientSize(1087, 815);  // the designed placement, kept when the file has no pos
  BuildTools();
  BuildConfigPage();
  BuildDrivePage();
  BuildFolderPage();
  BuildFilesPage();
  BindEvents();
}

TMainForm::~TMainForm() {
  while (!owned_.empty()) owned_.pop_back();  // children before their parents
  if (MainForm == this) MainForm = nullptr;
}

void TMainForm::BindEvents() {
  using namespace std::placeholders;
  OnShow = [this](TObject* s) { FormShow(s); };
  OnResize = [this](TObject* s) { FormResize(s); };
  OnCloseQuery = [this](TObject* s, bool& can) { FormCloseQuery(s, can); };
  OnClose = [this](TObject* s, TCloseAction& a) { FormClose(s, a); };
  OnShortCut = [this](WORD key, bool& handled) { FormShortCut(key, handled); };
  auto bind = [this](void (TMainForm::*handler)(TObject*)) {
    return [this, handler](TObject* s) { (this->*handler)(s); };
  };
  for (TSpeedButton* b : {SpeedButton1, SpeedButton2, SpeedButton7, SpeedButton10})
    b->OnClick = bind(&TMainForm::SpeedButton1Click);
  SpeedButton3->OnClick = bind(&TMainForm::SpeedButton3Click);
  SpeedButton4->OnClick = bind(&TMainForm::SpeedButton4Click);
  Schlieen1->OnClick = bind(&TMainForm::SpeedButton4Click);
  HelpButton->OnClick = bind(&TMainForm::HelpButtonClick);
  BSearchPath->OnClick = bind(&TMainForm::BSearchPathClick);
  auto change = bind(&TMainForm::EditBackupPathChange);
  for (TEdit* e : {EditBackupPath, EHis, ESelf, static_cast<TEdit*>(FileInkList), static_cast<TEdit*>(FileExList)})
    e->OnChange = change;
  for (TCheckBox* c : {CDate, CCompress, CAutostart, CExplorer, CRegbank, CRestore}) c->OnClick = change;
  TypChecklist->OnClick = change;
  spec_list->OnClick = change;
  CheckList->OnClickCheck = change;
  SpeedButton8->OnClick = bind(&TMainForm::SpeedButton8Click);
  SpeedButton9->OnClick = bind(&TMainForm::SpeedButton8Click);
  BFolderExAdd->OnClick = bind(&TMainForm::BFolderExAddClick);
  Button1->OnClick = bind(&TMainForm::BFolderExAddClick);
  FolderExList->OnClick = bind(&TMainForm::FolderExListClick);
  FolderIncList->OnClick = bind(&TMainForm::FolderExListClick);
  BFolderExDel->OnClick = bind(&TMainForm::BFolderExDelClick);
  bFolderInklDel->OnClick = bind(&TMainForm::BFolderExDelClick);
  for (TSpeedButton* b : {SpeedButton11, SpeedButton12, SpeedButton13})
    b->OnClick = bind(&TMainForm::SpeedButton11Click);
  BFindFiles->OnClick = bind(&TMainForm::BFindFileExClick);
  BFindFileEx->OnClick = bind(&TMainForm::BFindFileExClick);
  Vorgabewerte1->OnClick = bind(&TMainForm::Vorgabewerte1Click);
  Inhalt1->OnClick = bind(&TMainForm::Inhalt1Click);
  Info1->OnClick = bind(&TMainForm::Info1Click);
}

void TMainForm::FormShow(TObject*) {
  Application.Title = Caption();
  IsNT = RunningOnNT();
  MakeIniPath(IsNT);
  CreateFolders(IniPath);
  Modified = false;
  if (GetFileAttributesA(IniPath) == INVALID_FILE_ATTRIBUTES) Vorgabewerte1Click(nullptr);
  char module[kPathBytes] = "";
  GetModuleFileNameA(nullptr, module, sizeof module);
  if (char* slash = strrchr(module, '\\')) *slash = '\0';
  // The help of the program's language beside it.
  std::string help = HelpFileIn(std::string(module) + "\\", German);
  if (help.size() < sizeof HelpFile) strcpy(HelpFile, help.c_str());
  const std::string pos = ReadValue(kSectionBackup, kKeyPos, "", kPosBytes);
  int place[4];
  if (!pos.empty() && ParsePos(pos, place)) SetBounds(place[0], place[1], place[2], place[3]);
  ToolHeight = Toolpanel->Height();
  PageLeft = 100;
  for (cBasis* page : Pages) page->Load();
  ShowPage(0);
  Modified = false;
}

void TMainForm::FormResize(TObject*) {
  if (ActivePage) ActivePage->Place();
  Toolbar->SetBounds(2, ToolHeight + 2, PageLeft - 2, ClientHeight() - ToolHeight - 3);
}

void TMainForm::FormCloseQuery(TObject*, bool& can_close) {
  can_close = true;
  if (!Modified) return;
  switch (Ask(IDS_ASK_SAVE)) {
    case IDYES:
      if (!ConfirmBackupFolder()) {
        can_close = false;
        return;
      }
      SaveAll();
      break;
    case IDNO:
      break;
    default:
      can_close = false;
      break;
  }
}

void TMainForm::FormClose(TObject*, TCloseAction&) {
  RECT r{};
  WINDOWPLACEMENT wp{};
  wp.length = sizeof wp;
  // A minimized or maximized window comes back at its normal place, not at the icon's.
  if ((IsIconic(handle_) || IsZoomed(handle_)) && GetWindowPlacement(handle_, &wp))
    r = wp.rcNormalPosition;
  else
    GetWindowRect(handle_, &r);
  WriteValue(kSectionBackup, kKeyPos, FormatPos(r.left, r.top, r.right - r.left, r.bottom - r.top));
}

void TMainForm::FormShortCut(WORD key, bool& handled) {
  if (key == VK_TAB && GetKeyState(VK_CONTROL) < 0) {
    // Ctrl+Tab and Ctrl+Shift+Tab step through the pages, and the focus follows to the page's button.
    int active = 0;
    while (active < 3 && Pages[active] != ActivePage) ++active;
    int next = (active + (GetKeyState(VK_SHIFT) < 0 ? 3 : 1)) % 4;
    ShowPage(next);
    PageButton(next)->SetFocus();
    handled = true;
    return;
  }
  if (key != VK_F1) return;
  if (ActivePage) ActivePage->Help();
  handled = true;
}

TSpeedButton* TMainForm::PageButton(int index) const {
  TSpeedButton* const buttons[4] = {SpeedButton1, SpeedButton2, SpeedButton7, SpeedButton10};
  return buttons[index];
}

void TMainForm::SpeedButton1Click(TObject* sender) { ShowPage(TagOf(sender)); }

void TMainForm::SpeedButton3Click(TObject*) {
  if (!ConfirmBackupFolder()) return;
  SaveAll();
  // On by default: the entries of a first start, or of a program moved to another folder, follow Ok
  // even when nothing was changed.
  ConfigPage.ApplyExplorerEntries();
  if (OfferMonitorStart()) OfferFullBackupOnce();  // the setup's first Ok starts the monitor
  Close();
}

void TMainForm::SpeedButton4Click(TObject*) { Close(); }

void TMainForm::HelpButtonClick(TObject*) {
  if (ActivePage) ActivePage->Help();
}

void TMainForm::BSearchPathClick(TObject*) { ConfigPage.BrowseBackupFolder(); }

void TMainForm::EditBackupPathChange(TObject* sender) {
  if (sender == CDate || sender == CCompress) {
    if (CDate->Checked()) CCompress->SetChecked(false);
    if (CCompress->Checked()) CDate->SetChecked(false);
  }
  if (sender == EditBackupPath || sender == CDate || sender == CCompress) ConfigPage.Explain();
  Modified = true;
}

void TMainForm::SpeedButton8Click(TObject* sender) { FolderPage.ShowSubPage(TagOf(sender)); }
void TMainForm::BFolderExAddClick(TObject* sender) { FolderPage.AddFolder(TagOf(sender)); }
void TMainForm::FolderExListClick(TObject* sender) { FolderPage.ListClicked(sender); }
void TMainForm::BFolderExDelClick(TObject* sender) { FolderPage.RemoveSelected(TagOf(sender)); }
void TMainForm::SpeedButton11Click(TObject* sender) { FilesPage.ShowSubPage(TagOf(sender)); }
void TMainForm::BFindFileExClick(TObject*) { FilesPage.SearchFile(); }

void TMainForm::Vorgabewerte1Click(TObject* sender) {
  if (sender && Ask(IDS_ASK_DEFAULTS) != IDYES) return;
  if (!WriteTemplate(IniPath, IsNT)) return;
  for (cBasis* page : Pages) page->Load();
  Modified = false;
}

void TMainForm::Inhalt1Click(TObject*) { CallHelp(kHelpContents); }

void TMainForm::Info1Click(TObject*) {
  TInfoForm info(this);
  info.ShowModal();
}

void TMainForm::ShowPage(int index) {
  if (index < 0 || index > 3) return;
  cBasis* page = Pages[index];
  if (page == ActivePage) return;
  page->Show();
  if (ActivePage) ActivePage->Hide();
  ActivePage = page;
  PageButton(index)->SetDown(true);  // the page column shows the open page
}

void TMainForm::SaveAll() {
  if (Modified) {
    for (cBasis* page : Pages) page->Save();
    if (HWND monitor = FindWindowA(kMonitorWindowClass, nullptr)) PostMessageA(monitor, kReloadMessage, 0, 0);
  }
  Modified = false;
}

int TMainForm::Ask(int id) {
  return MessageBoxW(handle_, LoadText(id).c_str(), LoadText(id + 1).c_str(), MB_ICONQUESTION | MB_YESNOCANCEL);
}

bool TMainForm::ConfirmBackupFolder() {
  if (!Modified) return true;
  const std::wstring refusal = ConfigPage.BackupFolderRefusal();
  if (!refusal.empty()) {
    MessageBoxW(handle_, refusal.c_str(), LoadText(IDS_FOLDER_WARNING_CAPTION).c_str(), MB_ICONERROR | MB_OK);
    return false;
  }
  const std::wstring warning = ConfigPage.BackupFolderWarning();
  if (warning.empty()) return true;
  return MessageBoxW(handle_, warning.c_str(), LoadText(IDS_FOLDER_WARNING_CAPTION).c_str(),
                     MB_ICONWARNING | MB_YESNO | MB_DEFBUTTON2) == IDYES;
}

void TMainForm::OfferFullBackupOnce() {
  std::wstring folder = WideFromAnsi(IniPath);  // the configuration file is found in the code page
  const size_t slash = folder.rfind(L'\\');
  if (slash == std::wstring::npos) return;
  folder.resize(slash);
  const std::wstring offered = folder + L"\\" + kFullBackupOfferedName;
  if (GetFileAttributesW(offered.c_str()) != INVALID_FILE_ATTRIBUTES) return;
  // Offered whatever the answer: a no is not asked again at every Ok.
  HANDLE made = CreateFileW(offered.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (made == INVALID_HANDLE_VALUE) return;  // it could not be kept: better never asked than asked each time
  CloseHandle(made);
  if (MessageBoxW(handle_, LoadText(IDS_OFFER_BACKUP_ALL).c_str(), LoadText(IDS_OFFER_BACKUP_ALL + 1).c_str(),
                  MB_ICONQUESTION | MB_YESNO) != IDYES)
    return;
  // The marker starts the run at the monitor's next start; a running monitor is told at once.
  HANDLE marker = CreateFileW((folder + L"\\" + kFullBackupMarkerName).c_str(), GENERIC_WRITE, 0, nullptr,
                              CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (marker == INVALID_HANDLE_VALUE) return;
  DWORD put = 0;
  WriteFile(marker, "0 0\r\n", 5, &put, nullptr);
  CloseHandle(marker);
  if (HWND monitor = FindWindowA(kMonitorWindowClass, nullptr)) PostMessageA(monitor, kFullBackupMessage, 0, 0);
}

bool TMainForm::OfferMonitorStart() {
  if (FindWindowA(kMonitorWindowClass, nullptr)) return false;
  const std::wstring monitor = MonitorToStart(IsNT);
  if (monitor.empty()) return false;
  if (MessageBoxW(handle_, LoadText(IDS_OFFER_START).c_str(), LoadText(IDS_START_CAPTION).c_str(),
                  MB_ICONQUESTION | MB_YESNO) != IDYES)
    return false;
  if (StartMonitor(monitor)) return true;
  // Without a word the user would take the monitor for started, and no copies would be made.
  const DWORD error = GetLastError();
  wchar_t reason[256] = L"";
  FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error, 0, reason,
                 sizeof reason / sizeof reason[0], nullptr);
  std::wstring text = LoadText(IDS_START_FAILED) + L"\n" + monitor + L"\n\n" + reason;
  MessageBoxW(handle_, text.c_str(), LoadText(IDS_START_CAPTION).c_str(), MB_ICONWARNING | MB_OK);
  return false;
}
