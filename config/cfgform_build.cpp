// The controls of the main window, built in code at their designed places. Pages are designed at
// 530 x 436 pixels; controls anchored right or bottom follow a larger window.
#include <windows.h>

#include <commctrl.h>

#include <algorithm>

#include "cfgform.h"
#include "folderpage.h"
#include "glyphs.h"
#include "handles.h"
#include "language.h"
#include "resource.h"

namespace {

constexpr int kPageW = 530, kPageH = 436;  // the page area at the templates' window size
constexpr int kStripH = 30;                // sub-page button strips of the Folder and Files pages
constexpr int kX = 52;                     // left edge of a page's content, right of its picture

TFont HeadingFont() {
  TFont f;
  f.Name = L"Arial";
  f.Height = -15;
  f.Bold = true;
  f.Color = clWhite;
  return f;
}

// The width of CAPTION in CONTROL's font, as the control draws it.
int CaptionWidth(const TControl* control, const std::wstring& caption) {
  RECT measured{0, 0, 0, 0};
  ScopedGetDC dc(control->Handle());
  ScopedSelectObject font(dc.get(), control->Font().Handle());
  DrawTextW(dc.get(), caption.c_str(), static_cast<int>(caption.size()), &measured, DT_SINGLELINE | DT_CALCRECT);
  return measured.right;
}

// A check box just wide enough for its caption, so that a note can follow it.
void FitCheckBox(TCheckBox* box, int left, int top) {
  // The box, its gap before the text, and a few pixels that a greyed text's relief takes.
  box->SetBounds(left, top, CaptionWidth(box, box->Text()) + GetSystemMetrics(SM_CXMENUCHECK) + 12, 17);
}

void PaintGlyph(TImage* image, Glyph g) {
  HDC dc = image->Canvas();
  RECT r{0, 0, image->Width(), image->Height()};
  DrawGlyph(dc, r, g);
  image->Changed();
}

}  // namespace

// A page or sub-page starts with its picture and its heading in white on grey.
void TMainForm::AddHeading(TPanel* panel, int glyph, int heading, int top) {
  auto* image = Make<TImage>(panel);
  image->Transparent = true;
  image->SetBounds(12, top - 6, 32, 32);
  PaintGlyph(image, static_cast<Glyph>(glyph));
  const std::wstring text = LoadText(heading);
  auto* label = Make<TLabel>(panel, text);
  label->Transparent = false;
  label->SetColor(clGray);
  label->SetFont(HeadingFont());
  label->SetText(text);
  label->MoveTo(kX, top);
}

// A button right of a sub-page's list, staying at the right edge.
TButton* TMainForm::SideButton(TPanel* panel, int caption, int top, int tag) {
  auto* b = Make<TButton>(panel, LoadText(caption));
  b->SetBounds(kX + 340, top, 100, 23);
  b->Anchors = akTop | akRight;
  b->Tag = tag;
  return b;
}

TPanel* TMainForm::MakePage(int glyph, int heading) {
  auto* page = Make<TPanel>(this);
  page->BevelInner = bvRaised;
  page->BevelOuter = bvLowered;
  page->SetBounds(100, 26, kPageW, kPageH);
  page->SetVisible(false);
  if (glyph >= 0) AddHeading(page, glyph, heading, 16);
  return page;
}

TPanel* TMainForm::MakeSubPage(TPanel* page, int glyph, int heading) {
  auto* sub = Make<TPanel>(page);
  sub->BevelOuter = bvNone;
  sub->SetBounds(2, 2 + kStripH, kPageW - 4, kPageH - 4 - kStripH);
  AddHeading(sub, glyph, heading, 14);
  return sub;
}

void TMainForm::BuildTools() {
  Toolpanel = Make<TPanel>(this);
  Toolpanel->BevelInner = bvRaised;
  Toolpanel->BevelOuter = bvLowered;
  Toolpanel->SetBounds(0, 0, 630, 28);
  Toolpanel->SetAlign(alTop);
  struct Tool {
    TSpeedButton** button;
    int caption;
    int hint;
    Glyph glyph;
  } tools[] = {{&SpeedButton3, IDS_OK, IDS_OK_HINT, Glyph::Ok},
               {&SpeedButton4, IDS_CANCEL, IDS_CANCEL_HINT, Glyph::Cancel},
               {&HelpButton, IDS_HELP, IDS_HELP_HINT, Glyph::Help}};
  int x = 4;
  for (const Tool& t : tools) {
    auto* b = Make<TSpeedButton>(Toolpanel, LoadText(t.caption));
    // As wide as the designed 88 pixels, or as its glyph, caption and edges need.
    const int width = std::max(88, b->GlyphSize + 4 + CaptionWidth(b, b->Text()) + 16);
    b->SetBounds(x, 3, width, 22);
    Glyph g = t.glyph;
    b->Glyph = [g](HDC dc, const RECT& r) { DrawGlyph(dc, r, g); };
    b->SetHint(LoadText(t.hint));
    *t.button = b;
    x += width + 2;
  }
  SpeedButton3->Default = true;  // Enter is Ok, Escape is Cancel
  SpeedButton4->Cancel = true;

  Toolbar = Make<TPanel>(this);
  Toolbar->BevelOuter = bvNone;
  Toolbar->SetColor(clAppWorkSpace);
  Toolbar->SetBounds(2, 30, 98, 400);
  TSpeedButton** pages[] = {&SpeedButton1, &SpeedButton2, &SpeedButton7, &SpeedButton10};
  const int captions[] = {IDS_PAGE_CONFIG, IDS_PAGE_DRIVES, IDS_PAGE_FOLDER, IDS_PAGE_FILES};
  for (int i = 0; i < 4; ++i) {
    auto* b = Make<TSpeedButton>(Toolbar, LoadText(captions[i]));
    TFont f = b->Font();
    f.Color = clWhite;
    b->SetFont(f);
    b->SetBounds(0, 4 + i * 61, 97, 57);
    b->Tag = i;
    b->GlyphTop = true;
    b->GroupIndex = 3;  // the open page's button stays down
    b->GlyphSize = 32;
    Glyph g = static_cast<Glyph>(i);
    b->Glyph = [g](HDC dc, const RECT& r) { DrawGlyph(dc, r, g); };
    *pages[i] = b;
  }
}

void TMainForm::BuildConfigPage() {
  PanelConfig = MakePage(static_cast<int>(Glyph::Config), IDS_CONFIG_HEADING);
  TPanel* p = PanelConfig;
  Make<TLabel>(p, LoadText(IDS_CONFIG_INTRO))->MoveTo(kX, 56);
  Make<TLabel>(p, LoadText(IDS_CONFIG_INTRO_CREATED))->MoveTo(kX, 72);
  Make<TLabel>(p, LoadText(IDS_BACKUP_FOLDER))->MoveTo(kX, 100);
  EditBackupPath = Make<TEdit>(p);
  EditBackupPath->SetBounds(kX, 116, 330, 21);
  EditBackupPath->Anchors = akLeft | akTop | akRight;
  BSearchPath = Make<TButton>(p, LoadText(IDS_SEARCH_FOLDER));
  BSearchPath->SetBounds(kX + 340, 115, 110, 23);
  BSearchPath->Anchors = akTop | akRight;
  LBackupTarget = Make<TLabel>(p, L"");
  LBackupTarget->MoveTo(kX, 140);
  CDate = Make<TCheckBox>(p, LoadText(IDS_DATED));
  FitCheckBox(CDate, kX, 158);
  CCompress = Make<TCheckBox>(p, LoadText(IDS_COMPRESS));
  FitCheckBox(CCompress, kX, 182);
  LDateReason = Make<TLabel>(p, LoadText(IDS_DATED_REASON));
  LDateReason->MoveTo(CDate->Left() + CDate->Width(), 160);
  LDateReason->SetVisible(false);
  LCompressReason = Make<TLabel>(p, LoadText(IDS_COMPRESS_REASON));
  LCompressReason->MoveTo(CCompress->Left() + CCompress->Width(), 184);
  LCompressReason->SetVisible(false);
  EHis = Make<TEdit>(p);
  EHis->SetBounds(kX, 214, 42, 21);
  EHis->SetReadOnly(true);
  EHis->SetText(L"0");
  UpDown1 = Make<TUpDown>(p);
  UpDown1->SetRange(0, 9);
  UpDown1->SetWrap(false);
  UpDown1->SetAssociate(EHis);
  UpDown1->SetPosition(0);
  auto* his = Make<TLabel>(p, LoadText(IDS_VERSIONS));
  his->MoveTo(kX + 52, 218);
  CAutostart = Make<TCheckBox>(p, LoadText(IDS_AUTOSTART));
  CAutostart->SetBounds(kX, 256, 440, 17);
  CExplorer = Make<TCheckBox>(p, LoadText(IDS_EXPLORER));
  FitCheckBox(CExplorer, kX, 280);
}

void TMainForm::BuildDrivePage() {
  PanelDrive = MakePage(static_cast<int>(Glyph::Drive), IDS_DRIVES_HEADING);
  TPanel* p = PanelDrive;
  auto* a = Make<TLabel>(p, LoadText(IDS_DRIVES_MARK));
  a->MoveTo(kX, 56);
  auto* b = Make<TLabel>(p, LoadText(IDS_DRIVES_NOT));
  TFont bold = b->Font();
  bold.Bold = true;
  bold.Color = clMaroon;
  b->SetFont(bold);
  b->SetText(LoadText(IDS_DRIVES_NOT));
  b->MoveTo(kX + a->Width(), 56);
  auto* c = Make<TLabel>(p, LoadText(IDS_DRIVES_WATCHED));
  c->MoveTo(b->Left() + b->Width(), 56);
  CheckList = Make<TCheckListBox>(p);
  CheckList->SetBounds(kX, 80, 330, 200);
}

void TMainForm::BuildFolderPage() {
  FolderPanel = MakePage(-1, 0);
  Panel1 = Make<TPanel>(FolderPanel);
  Panel1->SetBounds(2, 2, kPageW - 4, kStripH);
  Panel1->SetAlign(alTop);
  SpeedButton8 = Make<TSpeedButton>(Panel1, LoadText(IDS_EXCLUDING));
  SpeedButton8->SetBounds(4, 3, 90, 24);
  SpeedButton8->GroupIndex = 1;
  SpeedButton8->Tag = 0;
  SpeedButton8->SetDown(true);
  SpeedButton9 = Make<TSpeedButton>(Panel1, LoadText(IDS_INCLUDING));
  SpeedButton9->SetBounds(96, 3, 90, 24);
  SpeedButton9->GroupIndex = 1;
  SpeedButton9->Tag = 1;

  FolderEx = MakeSubPage(FolderPanel, static_cast<int>(Glyph::Folder), IDS_FOLDERS_EX_HEADING);
  FolderExList = Make<TListBox>(FolderEx, true);
  FolderExList->SetBounds(kX, 42, 330, 68);
  FolderExList->Anchors = akLeft | akTop | akRight;
  BFolderExAdd = SideButton(FolderEx, IDS_ADD, 42, 0);
  BFolderExDel = SideButton(FolderEx, IDS_REMOVE, 70, 0);
  BFolderExDel->SetEnabled(false);
  Make<TLabel>(FolderEx, LoadText(IDS_SPECIAL_FOLDERS))->MoveTo(kX, 114);
  spec_list = Make<TCheckListBox>(FolderEx);
  for (int row = 0; row < kSpecialRows; ++row) spec_list->AddItem(SpecialLabel(row));
  spec_list->SetBounds(kX, 130, 330, kSpecialRows * 15 + 4);  // every row in sight
  spec_list->Anchors = akLeft | akTop | akRight | akBottom;

  FolderInkl = MakeSubPage(FolderPanel, static_cast<int>(Glyph::Folder), IDS_FOLDERS_INC_HEADING);
  FolderInkl->SetVisible(false);
  FolderIncList = Make<TListBox>(FolderInkl, false);
  FolderIncList->SetBounds(kX, 44, 330, 200);
  FolderIncList->Anchors = akLeft | akTop | akRight | akBottom;
  Button1 = SideButton(FolderInkl, IDS_ADD, 44, 1);
  bFolderInklDel = SideButton(FolderInkl, IDS_REMOVE, 72, 1);
  bFolderInklDel->SetEnabled(false);
}

void TMainForm::BuildFilesPage() {
  FilesPanel = MakePage(-1, 0);
  ToolbarFiles = Make<TPanel>(FilesPanel);
  ToolbarFiles->SetBounds(2, 2, kPageW - 4, kStripH);
  ToolbarFiles->SetAlign(alTop);
  SpeedButton11 = Make<TSpeedButton>(ToolbarFiles, LoadText(IDS_FILE_TYPES));
  SpeedButton13 = Make<TSpeedButton>(ToolbarFiles, LoadText(IDS_EXCLUDING));
  SpeedButton12 = Make<TSpeedButton>(ToolbarFiles, LoadText(IDS_INCLUDING));
  TSpeedButton* strip[] = {SpeedButton11, SpeedButton13, SpeedButton12};
  for (int i = 0; i < 3; ++i) {
    strip[i]->SetBounds(4 + i * 92, 3, 90, 24);
    strip[i]->GroupIndex = 2;
    strip[i]->Tag = i == 0 ? 0 : (strip[i] == SpeedButton13 ? 1 : 2);
  }
  SpeedButton11->SetDown(true);

  PanelTypEx = MakeSubPage(FilesPanel, static_cast<int>(Glyph::Files), IDS_TYPES_HEADING);
  TPanel* t = PanelTypEx;
  Make<TLabel>(t, LoadText(IDS_REGISTERED_TYPES))->MoveTo(kX, 44);
  TypChecklist = Make<TCheckListBox>(t);
  TypChecklist->SetBounds(kX, 60, 330, 170);
  TypChecklist->Anchors = akLeft | akTop | akRight | akBottom;
  auto* l1 = Make<TLabel>(t, LoadText(IDS_OWN_TYPES));
  TFont bold = l1->Font();
  bold.Bold = true;
  l1->SetFont(bold);
  l1->SetText(LoadText(IDS_OWN_TYPES));
  l1->MoveTo(kX, 238);
  auto* l2 = Make<TLabel>(t, LoadText(IDS_OWN_TYPES_HOW));
  l2->MoveTo(kX, 254);
  ESelf = Make<TEdit>(t);
  ESelf->SetBounds(kX, 270, 330, 21);
  CRegbank = Make<TCheckBox>(t, LoadText(IDS_REGISTRY));
  CRegbank->SetBounds(kX, 302, 330, 17);
  CRestore = Make<TCheckBox>(t, LoadText(IDS_SYSTEM_RESTORE));
  CRestore->SetBounds(kX, 324, 330, 17);
  for (TControl* c : {static_cast<TControl*>(l1), static_cast<TControl*>(l2), static_cast<TControl*>(ESelf),
                      static_cast<TControl*>(CRegbank), static_cast<TControl*>(CRestore)})
    c->Anchors = akLeft | akBottom;
  ESelf->Anchors = akLeft | akRight | akBottom;

  struct FilesSub {
    TPanel** panel;
    TMemo** memo;
    TButton** button;
    int heading;
    int text;
  } subs[] = {{&PanelFileInc, &FileInkList, &BFindFiles, IDS_FILES_INC_HEADING, IDS_FILES_INC_TEXT},
              {&PanelFileEx, &FileExList, &BFindFileEx, IDS_FILES_EX_HEADING, IDS_FILES_EX_TEXT}};
  for (const FilesSub& s : subs) {
    TPanel* sub = MakeSubPage(FilesPanel, static_cast<int>(Glyph::Files), s.heading);
    sub->SetVisible(false);
    auto* a = Make<TLabel>(sub, LoadText(s.text));
    a->MoveTo(kX, 44);
    auto* b = Make<TLabel>(sub, LoadText(IDS_WILDCARDS));
    b->MoveTo(kX, 60);
    TMemo* memo = Make<TMemo>(sub);
    memo->SetBounds(kX, 80, 330, 250);
    memo->Anchors = akLeft | akTop | akRight | akBottom;
    TButton* find = SideButton(sub, IDS_SEARCH, 80, 0);
    *s.panel = sub;
    *s.memo = memo;
    *s.button = find;
  }
}

void TMainForm::BuildMenu() {
  Datei1 = MainMenu1.Add(nullptr, LoadText(IDS_MENU_FILE));
  Vorgabewerte1 = MainMenu1.Add(Datei1, LoadText(IDS_MENU_DEFAULTS));
  Schlieen1 = MainMenu1.Add(Datei1, LoadText(IDS_MENU_EXIT));
  Hilfe1 = MainMenu1.Add(nullptr, LoadText(IDS_MENU_HELP));
  Inhalt1 = MainMenu1.Add(Hilfe1, LoadText(IDS_MENU_CONTENTS));
  Info1 = MainMenu1.Add(Hilfe1, LoadText(IDS_MENU_ABOUT));
  SetMenu(&MainMenu1);
}
