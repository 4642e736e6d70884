// The controls of the main window, built in code at their designed places. Pages are designed at
// 530 x 436 pixels; controls anchored right or bottom follow a larger window.
#include <windows.h>

#include <commctrl.h>

#include "cfgform.h"
#include "folderpage.h"
#include "glyphs.h"
#include "handles.h"
#include "language.h"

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
  box->SetBounds(left, top, text.cx + 22, 17);  // the box, its gap and the text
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
  } tools[] = {{&SpeedButton3, Tr("&Ok", "&OK"),
                Tr("Save the changes and close",
                   "\xC4nderungen \xFC"
                   "bernehmen und beenden"),
                Glyph::Ok},
               {&SpeedButton4, Tr("&Cancel", "&Abbrechen"),
                Tr("Drop the changes and close", "\xC4nderungen verwerfen und beenden"), Glyph::Cancel},
               {&HelpButton, Tr("He&lp", "Hi&lfe"), Tr("Help", "Hilfe"), Glyph::Help}};
  int x = 4;
  for (const Tool& t : tools) {
    auto* b = Make<TSpeedButton>(Toolpanel, t.caption);
    b->SetBounds(x, 3, 88, 22);
    Glyph g = t.glyph;
    b->Glyph = [g](HDC dc, const RECT& r) { DrawGlyph(dc, r, g); };
    b->SetHint(t.hint);
    *t.button = b;
    x += 90;
  }
  SpeedButton3->Default = true;  // Enter is Ok, Escape is Cancel
  SpeedButton4->Cancel = true;

  Toolbar = Make<TPanel>(this);
  Toolbar->BevelOuter = bvNone;
  Toolbar->SetColor(clAppWorkSpace);
  Toolbar->SetBounds(2, 30, 98, 400);
  TSpeedButton** pages[] = {&SpeedButton1, &SpeedButton2, &SpeedButton7, &SpeedButton10};
  const char* captions[] = {Tr("Co&nfiguration", "&Einstellungen"), Tr("&Drives", "La&ufwerke"),
                            Tr("Folde&r", "O&rdner"), Tr("F&iles", "Da&teien")};
  for (int i = 0; i < 4; ++i) {
    auto* b = Make<TSpeedButton>(Toolbar, captions[i]);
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
  PanelConfig = MakePage(static_cast<int>(Glyph::Config), Tr("   Configuration   ", "   Einstellungen   "));
  TPanel* p = PanelConfig;
  Make<TLabel>(p, Tr("In the backup folder the files are stored.",
                     "Im Sicherungsordner werden die Kopien Ihrer Dateien abgelegt."))
      ->MoveTo(kX, 56);
  Make<TLabel>(p, Tr("If this folder does not exist yet, this is created so during the backup.",
                     "Gibt es den Ordner noch nicht, wird er bei der ersten Sicherung angelegt."))
      ->MoveTo(kX, 72);
  Make<TLabel>(p, Tr("Backup folder:", "Sicherungsordner:"))->MoveTo(kX, 100);
  EditBackupPath = Make<TEdit>(p);
  EditBackupPath->SetBounds(kX, 116, 330, 21);
  EditBackupPath->Anchors = akLeft | akTop | akRight;
  BSearchPath = Make<TButton>(p, Tr("&Search folder...", "Ordner &suchen..."));
  BSearchPath->SetBounds(kX + 340, 115, 110, 23);
  BSearchPath->Anchors = akTop | akRight;
  LBackupTarget = Make<TLabel>(p, "");
  LBackupTarget->MoveTo(kX, 140);
  CDate = Make<TCheckBox>(p, Tr("Adding current date at the name of the backup folder",
                                "Jeden Tag einen eigenen Ordner anlegen (Datum am Namen)"));
  FitCheckBox(CDate, kX, 158);
  CCompress =
      Make<TCheckBox>(p, Tr("Compressing old backup files", "\xC4ltere Kopien t\xE4glich in ein Zip-Archiv packen"));
  FitCheckBox(CCompress, kX, 182);
  LDateReason = Make<TLabel>(p, Tr("(not together with compression)", "(nicht mit dem Packen)"));
  LDateReason->MoveTo(CDate->Left() + CDate->Width(), 160);
  LDateReason->SetVisible(false);
  LCompressReason = Make<TLabel>(p, Tr("(not together with a folder per day)", "(nicht mit einem Ordner pro Tag)"));
  LCompressReason->MoveTo(CCompress->Left() + CCompress->Width(), 184);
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
  auto* his = Make<TLabel>(
      p, Tr("Number of the file versions to be stored", "Anzahl der \xE4lteren Fassungen, die aufbewahrt werden"));
  his->MoveTo(kX + 52, 218);
  CAutostart = Make<TCheckBox>(p, Tr("Starting together with Windows", "Mit Windows starten"));
  CAutostart->SetBounds(kX, 256, 440, 17);
}

void TMainForm::BuildDrivePage() {
  PanelDrive = MakePage(static_cast<int>(Glyph::Drive), Tr("  Not controlled disk drives  ",
                                                           "  Nicht \xFC"
                                                           "berwachte Laufwerke  "));
  TPanel* p = PanelDrive;
  auto* a = Make<TLabel>(p, Tr("Mark the disk drives which are ", "Markieren Sie die Laufwerke, die "));
  a->MoveTo(kX, 56);
  auto* b = Make<TLabel>(p, Tr("not", "nicht"));
  TFont bold = b->Font();
  bold.Bold = true;
  bold.Color = clMaroon;
  b->SetFont(bold);
  b->SetText(Tr("not", "nicht"));
  b->MoveTo(kX + a->Width(), 56);
  auto* c = Make<TLabel>(p, Tr(" to be controlled",
                               " \xFC"
                               "berwacht werden sollen"));
  c->MoveTo(b->Left() + b->Width(), 56);
  CheckList = Make<TCheckListBox>(p);
  CheckList->SetBounds(kX, 80, 330, 200);
}

void TMainForm::BuildFolderPage() {
  FolderPanel = MakePage(-1, "");
  Panel1 = Make<TPanel>(FolderPanel);
  Panel1->SetBounds(2, 2, kPageW - 4, kStripH);
  Panel1->SetAlign(alTop);
  SpeedButton8 = Make<TSpeedButton>(Panel1, Tr("&Exclusive", "Aus&nehmen"));
  SpeedButton8->SetBounds(4, 3, 90, 24);
  SpeedButton8->GroupIndex = 1;
  SpeedButton8->Tag = 0;
  SpeedButton8->SetDown(true);
  SpeedButton9 = Make<TSpeedButton>(Panel1, Tr("Incl&uding",
                                               "E&inschlie\xDF"
                                               "en"));
  SpeedButton9->SetBounds(96, 3, 90, 24);
  SpeedButton9->GroupIndex = 1;
  SpeedButton9->Tag = 1;

  FolderEx = MakeSubPage(FolderPanel, static_cast<int>(Glyph::Folder),
                         Tr("   Not controlled folder   ",
                            "   Nicht \xFC"
                            "berwachte Ordner   "));
  FolderExList = Make<TListBox>(FolderEx, true);
  FolderExList->SetBounds(kX, 42, 330, 68);
  FolderExList->Anchors = akLeft | akTop | akRight;
  BFolderExAdd = SideButton(FolderEx, Tr("&Add...", "Hin&zuf\xFCgen..."), 42, 0);
  BFolderExDel = SideButton(FolderEx, Tr("Re&move", "Ent&fernen"), 70, 0);
  BFolderExDel->SetEnabled(false);
  Make<TLabel>(FolderEx, Tr("Specific folder:", "Besondere Ordner:"))->MoveTo(kX, 114);
  spec_list = Make<TCheckListBox>(FolderEx);
  for (int row = 0; row < kSpecialRows; ++row) spec_list->AddItem(SpecialLabel(row));
  spec_list->SetBounds(kX, 130, 330, kSpecialRows * 15 + 4);  // every row in sight
  spec_list->Anchors = akLeft | akTop | akRight | akBottom;

  FolderInkl = MakeSubPage(FolderPanel, static_cast<int>(Glyph::Folder),
                           Tr("   Controlled folder   ",
                              "   \xDC"
                              "berwachte Ordner   "));
  FolderInkl->SetVisible(false);
  FolderIncList = Make<TListBox>(FolderInkl, false);
  FolderIncList->SetBounds(kX, 44, 330, 200);
  FolderIncList->Anchors = akLeft | akTop | akRight | akBottom;
  Button1 = SideButton(FolderInkl, Tr("&Add...", "Hin&zuf\xFCgen..."), 44, 1);
  bFolderInklDel = SideButton(FolderInkl, Tr("Re&move", "Ent&fernen"), 72, 1);
  bFolderInklDel->SetEnabled(false);
}

void TMainForm::BuildFilesPage() {
  FilesPanel = MakePage(-1, "");
  ToolbarFiles = Make<TPanel>(FilesPanel);
  ToolbarFiles->SetBounds(2, 2, kPageW - 4, kStripH);
  ToolbarFiles->SetAlign(alTop);
  SpeedButton11 = Make<TSpeedButton>(ToolbarFiles, Tr("File &type", "Dateit&ypen"));
  SpeedButton13 = Make<TSpeedButton>(ToolbarFiles, Tr("&Exclusive", "Aus&nehmen"));
  SpeedButton12 = Make<TSpeedButton>(ToolbarFiles, Tr("Incl&uding",
                                                      "E&inschlie\xDF"
                                                      "en"));
  TSpeedButton* strip[] = {SpeedButton11, SpeedButton13, SpeedButton12};
  for (int i = 0; i < 3; ++i) {
    strip[i]->SetBounds(4 + i * 92, 3, 90, 24);
    strip[i]->GroupIndex = 2;
    strip[i]->Tag = i == 0 ? 0 : (strip[i] == SpeedButton13 ? 1 : 2);
  }
  SpeedButton11->SetDown(true);

  PanelTypEx = MakeSubPage(FilesPanel, static_cast<int>(Glyph::Files),
                           Tr("   Not controlled file types   ",
                              "   Nicht \xFC"
                              "berwachte Dateitypen   "));
  TPanel* t = PanelTypEx;
  Make<TLabel>(t, Tr("Registered file types:", "Bekannte Dateitypen:"))->MoveTo(kX, 44);
  TypChecklist = Make<TCheckListBox>(t);
  TypChecklist->SetBounds(kX, 60, 330, 170);
  TypChecklist->Anchors = akLeft | akTop | akRight | akBottom;
  auto* l1 = Make<TLabel>(t, Tr("Individual file types", "Eigene Dateitypen"));
  TFont bold = l1->Font();
  bold.Bold = true;
  l1->SetFont(bold);
  l1->SetText(Tr("Individual file types", "Eigene Dateitypen"));
  l1->MoveTo(kX, 238);
  auto* l2 =
      Make<TLabel>(t, Tr("Separating individual file types with a comma", "Mehrere Dateitypen mit Komma trennen"));
  l2->MoveTo(kX, 254);
  ESelf = Make<TEdit>(t);
  ESelf->SetBounds(kX, 270, 330, 21);
  CRegbank = Make<TCheckBox>(t, Tr("Windows registry", "Windows-Registrierung"));
  CRegbank->SetBounds(kX, 302, 330, 17);
  CRestore =
      Make<TCheckBox>(t, Tr("System restore (only Windows ME, XP)", "Systemwiederherstellung (nur Windows ME, XP)"));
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
  } subs[] = {
      {&PanelFileInc, &FileInkList, &BFindFiles,
       Tr("   Controlled files   ",
          "   \xDC"
          "berwachte Dateien   "),
       Tr("List of the files which are considered at the backup.", "Diese Dateien werden auf jeden Fall gesichert.")},
      {&PanelFileEx, &FileExList, &BFindFileEx,
       Tr("   Not controlled files   ",
          "   Nicht \xFC"
          "berwachte Dateien   "),
       Tr("List of the files which are not considered at the backup.", "Diese Dateien werden nie gesichert.")}};
  for (const FilesSub& s : subs) {
    TPanel* sub = MakeSubPage(FilesPanel, static_cast<int>(Glyph::Files), s.heading);
    sub->SetVisible(false);
    auto* a = Make<TLabel>(sub, s.text);
    a->MoveTo(kX, 44);
    auto* b = Make<TLabel>(sub, Tr("Wildchars, so ? and * are in the file names allowed",
                                   "Die Platzhalter ? und * sind in den Namen erlaubt."));
    b->MoveTo(kX, 60);
    TMemo* memo = Make<TMemo>(sub);
    memo->SetBounds(kX, 80, 330, 250);
    memo->Anchors = akLeft | akTop | akRight | akBottom;
    TButton* find = SideButton(sub, Tr("&Search...", "&Suchen..."), 80, 0);
    *s.panel = sub;
    *s.memo = memo;
    *s.button = find;
  }
}

void TMainForm::BuildMenu() {
  Datei1 = MainMenu1.Add(nullptr, Tr("&File", "&Datei"));
  Vorgabewerte1 = MainMenu1.Add(Datei1, Tr("&Defaults...", "&Standardwerte..."));
  Schlieen1 = MainMenu1.Add(Datei1, Tr("E&xit", "&Beenden"));
  Hilfe1 = MainMenu1.Add(nullptr, Tr("&Help", "&Hilfe"));
  Inhalt1 = MainMenu1.Add(Hilfe1, Tr("&Contents", "&Inhalt"));
  Info1 = MainMenu1.Add(Hilfe1, Tr("&About...", "In&fo..."));
  SetMenu(&MainMenu1);
}
