// The controls of the main window, built in code at their designed places. Pages are designed at
// 530 x 436 pixels; controls anchored right or bottom follow a larger window.
#include <windows.h>

#include <commctrl.h>

#include "cfgform.h"
#include "folderpage.h"
#include "glyphs.h"
#include "handles.h"

namespace {

constexpr int kPageW = 530, kPageH = 436;  // the page area at the templates' window size
constexpr int kStripH = 30;                // sub-page button strips of the Folder and Files pages
constexpr int kX = 52;                     // left edge of a page's content, right of its picture

TFont HeadingFont() {
  TFont f;
  f.Name = "Arial";
  f.Height = -15;
  f.Bold = true;
  f.Color = clWhite;
  return f;
}

// A check box just wide enough for its caption, so that a note can follow it.
void FitCheckBox(TCheckBox* box, int left, int top) {
  SIZE text{};
  {
    ScopedGetDC dc(box->Handle());
    ScopedSelectObject font(dc.get(), box->Font().Handle());
    std::string caption = box->Text();
    GetTextExtentPoint32A(dc.get(), caption.c_str(), static_cast<int>(caption.size()), &text);
  }
  box->SetBounds(left, top, text.cx + 28, 17);  // the box, its gap and the text
}

void PaintGlyph(TImage* image, Glyph g) {
  HDC dc = image->Canvas();
  RECT r{0, 0, image->Width(), image->Height()};
  DrawGlyph(dc, r, g);
  image->Changed();
}

}  // namespace

// A page or sub-page starts with its picture and its heading in white on grey.
void TMainForm::AddHeading(TPanel* panel, int glyph, const char* heading, int top) {
  auto* image = Make<TImage>(panel);
  image->Transparent = true;
  image->SetBounds(12, top - 6, 32, 32);
  PaintGlyph(image, static_cast<Glyph>(glyph));
  auto* label = Make<TLabel>(panel, heading);
  label->Transparent = false;
  label->SetColor(clGray);
  label->SetFont(HeadingFont());
  label->SetText(heading);
  label->MoveTo(kX, top);
}

// A button right of a sub-page's list, staying at the right edge.
TButton* TMainForm::SideButton(TPanel* panel, const char* caption, int top, int tag) {
  auto* b = Make<TButton>(panel, caption);
  b->SetBounds(kX + 340, top, 100, 23);
  b->Anchors = akTop | akRight;
  b->Tag = tag;
  return b;
}

TPanel* TMainForm::MakePage(int glyph, const char* heading) {
  auto* page = Make<TPanel>(this);
  page->BevelInner = bvRaised;
  page->BevelOuter = bvLowered;
  page->SetBounds(100, 26, kPageW, kPageH);
  page->SetVisible(false);
  if (glyph >= 0) AddHeading(page, glyph, heading, 16);
  return page;
}

TPanel* TMainForm::MakeSubPage(TPanel* page, int glyph, const char* heading) {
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
    const char* caption;
    const char* hint;
    Glyph glyph;
  } tools[] = {{&SpeedButton3, "Ok",
                "\xC4nderungen \xFC"
                "bernehmen und beenden",
                Glyph::Ok},
               {&SpeedButton4, "Cancel", "\xC4nderungen verwerfen und beenden", Glyph::Cancel},
               {&HelpButton, "Help", "Hilfe", Glyph::Help}};
  int x = 4;
  for (const Tool& t : tools) {
    auto* b = Make<TSpeedButton>(Toolpanel, t.caption);
    b->SetBounds(x, 3, 78, 22);
    Glyph g = t.glyph;
    b->Glyph = [g](HDC dc, const RECT& r) { DrawGlyph(dc, r, g); };
    b->SetHint(t.hint);
    *t.button = b;
    x += 80;
  }

  Toolbar = Make<TPanel>(this);
  Toolbar->BevelOuter = bvNone;
  Toolbar->SetColor(clAppWorkSpace);
  Toolbar->SetBounds(2, 30, 98, 400);
  TSpeedButton** pages[] = {&SpeedButton1, &SpeedButton2, &SpeedButton7, &SpeedButton10};
  const char* captions[] = {"Configuration", "Drives", "Folder", "Files"};
  for (int i = 0; i < 4; ++i) {
    auto* b = Make<TSpeedButton>(Toolbar, captions[i]);
    TFont f = b->Font();
    f.Color = clWhite;
    b->SetFont(f);
    b->SetBounds(0, 4 + i * 61, 97, 57);
    b->Tag = i;
    b->GlyphTop = true;
    b->GlyphSize = 32;
    Glyph g = static_cast<Glyph>(i);
    b->Glyph = [g](HDC dc, const RECT& r) { DrawGlyph(dc, r, g); };
    *pages[i] = b;
  }
}

void TMainForm::BuildConfigPage() {
  PanelConfig = MakePage(static_cast<int>(Glyph::Config), "   Configuration   ");
  TPanel* p = PanelConfig;
  Make<TLabel>(p, "In the backup folder the files are stored.")->MoveTo(kX, 56);
  Make<TLabel>(p, "If this folder does not exist yet, this is created so during the backup.")->MoveTo(kX, 72);
  Make<TLabel>(p, "Backup folder:")->MoveTo(kX, 100);
  EditBackupPath = Make<TEdit>(p);
  EditBackupPath->SetBounds(kX, 116, 330, 21);
  EditBackupPath->Anchors = akLeft | akTop | akRight;
  BSearchPath = Make<TButton>(p, "Search folder...");
  BSearchPath->SetBounds(kX + 340, 115, 110, 23);
  BSearchPath->Anchors = akTop | akRight;
  LBackupTarget = Make<TLabel>(p, "");
  LBackupTarget->MoveTo(kX, 140);
  CDate = Make<TCheckBox>(p, "Adding current date at the name of the backup folder");
  FitCheckBox(CDate, kX, 158);
  CCompress = Make<TCheckBox>(p, "Compressing old backup files");
  FitCheckBox(CCompress, kX, 182);
  LDateReason = Make<TLabel>(p, "(not together with compression)");
  LDateReason->MoveTo(CDate->Left() + CDate->Width() + 4, 160);
  LDateReason->SetVisible(false);
  LCompressReason = Make<TLabel>(p, "(not together with a folder per day)");
  LCompressReason->MoveTo(CCompress->Left() + CCompress->Width() + 4, 184);
  LCompressReason->SetVisible(false);
  EHis = Make<TEdit>(p);
  EHis->SetBounds(kX, 214, 42, 21);
  EHis->SetReadOnly(true);
  EHis->SetText("0");
  UpDown1 = Make<TUpDown>(p);
  UpDown1->SetRange(0, 9);
  UpDown1->SetWrap(false);
  UpDown1->SetAssociate(EHis);
  UpDown1->SetPosition(0);
  auto* his = Make<TLabel>(p, "Number of the file versions to be stored");
  his->MoveTo(kX + 52, 218);
  CAutostart = Make<TCheckBox>(p, "Starting together with Windows");
  CAutostart->SetBounds(kX, 256, 440, 17);
}

void TMainForm::BuildDrivePage() {
  PanelDrive = MakePage(static_cast<int>(Glyph::Drive), "  Not controlled disk drives  ");
  TPanel* p = PanelDrive;
  auto* a = Make<TLabel>(p, "Mark the disk drives which are ");
  a->MoveTo(kX, 56);
  auto* b = Make<TLabel>(p, "not");
  TFont bold = b->Font();
  bold.Bold = true;
  bold.Color = clMaroon;
  b->SetFont(bold);
  b->SetText("not");
  b->MoveTo(kX + a->Width(), 56);
  auto* c = Make<TLabel>(p, " to be controlled");
  c->MoveTo(b->Left() + b->Width(), 56);
  CheckList = Make<TCheckListBox>(p);
  CheckList->SetBounds(kX, 80, 330, 200);
}

void TMainForm::BuildFolderPage() {
  FolderPanel = MakePage(-1, "");
  Panel1 = Make<TPanel>(FolderPanel);
  Panel1->SetBounds(2, 2, kPageW - 4, kStripH);
  Panel1->SetAlign(alTop);
  SpeedButton8 = Make<TSpeedButton>(Panel1, "Exclusive");
  SpeedButton8->SetBounds(4, 3, 90, 24);
  SpeedButton8->GroupIndex = 1;
  SpeedButton8->Tag = 0;
  SpeedButton8->SetDown(true);
  SpeedButton9 = Make<TSpeedButton>(Panel1, "Including");
  SpeedButton9->SetBounds(96, 3, 90, 24);
  SpeedButton9->GroupIndex = 1;
  SpeedButton9->Tag = 1;

  FolderEx = MakeSubPage(FolderPanel, static_cast<int>(Glyph::Folder), "   Not controlled folder   ");
  FolderExList = Make<TListBox>(FolderEx, true);
  FolderExList->SetBounds(kX, 42, 330, 68);
  FolderExList->Anchors = akLeft | akTop | akRight;
  BFolderExAdd = SideButton(FolderEx, "Add...", 42, 0);
  BFolderExDel = SideButton(FolderEx, "Remove", 70, 0);
  BFolderExDel->SetEnabled(false);
  Make<TLabel>(FolderEx, "Specific folder:")->MoveTo(kX, 114);
  spec_list = Make<TCheckListBox>(FolderEx);
  for (const char* label : kSpecialLabels) spec_list->AddItem(label);
  spec_list->SetBounds(kX, 130, 330, kSpecialRows * 15 + 4);  // every row in sight
  spec_list->Anchors = akLeft | akTop | akRight | akBottom;

  FolderInkl = MakeSubPage(FolderPanel, static_cast<int>(Glyph::Folder), "   Controlled folder   ");
  FolderInkl->SetVisible(false);
  FolderIncList = Make<TListBox>(FolderInkl, false);
  FolderIncList->SetBounds(kX, 44, 330, 200);
  FolderIncList->Anchors = akLeft | akTop | akRight | akBottom;
  Button1 = SideButton(FolderInkl, "Add...", 44, 1);
  bFolderInklDel = SideButton(FolderInkl, "Remove", 72, 1);
  bFolderInklDel->SetEnabled(false);
}

void TMainForm::BuildFilesPage() {
  FilesPanel = MakePage(-1, "");
  ToolbarFiles = Make<TPanel>(FilesPanel);
  ToolbarFiles->SetBounds(2, 2, kPageW - 4, kStripH);
  ToolbarFiles->SetAlign(alTop);
  SpeedButton11 = Make<TSpeedButton>(ToolbarFiles, "File type");
  SpeedButton13 = Make<TSpeedButton>(ToolbarFiles, "Exclusive");
  SpeedButton12 = Make<TSpeedButton>(ToolbarFiles, "Including");
  TSpeedButton* strip[] = {SpeedButton11, SpeedButton13, SpeedButton12};
  for (int i = 0; i < 3; ++i) {
    strip[i]->SetBounds(4 + i * 92, 3, 90, 24);
    strip[i]->GroupIndex = 2;
    strip[i]->Tag = i == 0 ? 0 : (strip[i] == SpeedButton13 ? 1 : 2);
  }
  SpeedButton11->SetDown(true);

  PanelTypEx = MakeSubPage(FilesPanel, static_cast<int>(Glyph::Files), "   Not controlled file types   ");
  TPanel* t = PanelTypEx;
  Make<TLabel>(t, "Registered file types:")->MoveTo(kX, 44);
  TypChecklist = Make<TCheckListBox>(t);
  TypChecklist->SetBounds(kX, 60, 330, 170);
  TypChecklist->Anchors = akLeft | akTop | akRight | akBottom;
  auto* l1 = Make<TLabel>(t, "Individual file types");
  TFont bold = l1->Font();
  bold.Bold = true;
  l1->SetFont(bold);
  l1->SetText("Individual file types");
  l1->MoveTo(kX, 238);
  auto* l2 = Make<TLabel>(t, "Separating individual file types with a comma");
  l2->MoveTo(kX, 254);
  ESelf = Make<TEdit>(t);
  ESelf->SetBounds(kX, 270, 330, 21);
  CRegbank = Make<TCheckBox>(t, "Windows registry");
  CRegbank->SetBounds(kX, 302, 330, 17);
  CRestore = Make<TCheckBox>(t, "System restore (only Windows ME, XP)");
  CRestore->SetBounds(kX, 324, 330, 17);
  for (TControl* c : {static_cast<TControl*>(l1), static_cast<TControl*>(l2), static_cast<TControl*>(ESelf),
                      static_cast<TControl*>(CRegbank), static_cast<TControl*>(CRestore)})
    c->Anchors = akLeft | akBottom;
  ESelf->Anchors = akLeft | akRight | akBottom;

  struct FilesSub {
    TPanel** panel;
    TMemo** memo;
    TButton** button;
    const char* heading;
    const char* text;
  } subs[] = {{&PanelFileInc, &FileInkList, &BFindFiles, "   Controlled files   ",
               "List of the files which are considered at the backup."},
              {&PanelFileEx, &FileExList, &BFindFileEx, "   Not controlled files   ",
               "List of the files which are not considered at the backup."}};
  for (const FilesSub& s : subs) {
    TPanel* sub = MakeSubPage(FilesPanel, static_cast<int>(Glyph::Files), s.heading);
    sub->SetVisible(false);
    auto* a = Make<TLabel>(sub, s.text);
    a->MoveTo(kX, 44);
    auto* b = Make<TLabel>(sub, "Wildchars, so ? and * are in the file names allowed");
    b->MoveTo(kX, 60);
    TMemo* memo = Make<TMemo>(sub);
    memo->SetBounds(kX, 80, 330, 250);
    memo->Anchors = akLeft | akTop | akRight | akBottom;
    TButton* find = SideButton(sub, "Search...", 80, 0);
    *s.panel = sub;
    *s.memo = memo;
    *s.button = find;
  }
}

void TMainForm::BuildMenu() {
  Datei1 = MainMenu1.Add(nullptr, "File");
  Vorgabewerte1 = MainMenu1.Add(Datei1, "Defaults...");
  Schlieen1 = MainMenu1.Add(Datei1, "Exit");
  Hilfe1 = MainMenu1.Add(nullptr, "Help");
  Inhalt1 = MainMenu1.Add(Hilfe1, "Contents");
  Info1 = MainMenu1.Add(Hilfe1, "About...");
  SetMenu(&MainMenu1);
}
