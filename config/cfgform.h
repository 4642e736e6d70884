// The main window of the configuration program: four pages, change tracking, saving and closing
// with their questions, defaults, help, and the reload message to a running monitor.
#pragma once

#include <memory>
#include <utility>
#include <vector>

#include "forms.h"

class cBasis;

class TMainForm : public TForm {
 public:
  TMainForm();
  ~TMainForm() override;

  // Handlers, under the names the form binds them by.
  void FormShow(TObject* sender);
  void FormResize(TObject* sender);
  void FormCloseQuery(TObject* sender, bool& can_close);
  void FormClose(TObject* sender, TCloseAction& action);
  void FormShortCut(WORD key, bool& handled);
  void SpeedButton1Click(TObject* sender);
  void SpeedButton3Click(TObject* sender);
  void SpeedButton4Click(TObject* sender);
  void HelpButtonClick(TObject* sender);
  void BSearchPathClick(TObject* sender);
  void EditBackupPathChange(TObject* sender);
  void SpeedButton8Click(TObject* sender);
  void BFolderExAddClick(TObject* sender);
  void FolderExListClick(TObject* sender);
  void BFolderExDelClick(TObject* sender);
  void SpeedButton11Click(TObject* sender);
  void BFindFileExClick(TObject* sender);
  void Vorgabewerte1Click(TObject* sender);  // sender null: from the start, without question
  void Inhalt1Click(TObject* sender);
  void Info1Click(TObject* sender);

  void ShowPage(int index);
  TSpeedButton* PageButton(int index) const;  // the page's button in the page column
  void SaveAll();
  int Ask(int id);
  // Before a save with changes: false when the backup folder cannot be one (the user is told why), or
  // when the user, warned about it, goes back.
  bool ConfirmBackupFolder();
  // After Ok: when no monitor runs, asks whether to start the one beside this program.
  // True when it started the monitor.
  bool OfferMonitorStart();
  // Once, after the Ok that started the monitor (the first Ok of a setup): offers "Back up everything now".
  void OfferFullBackupOnce();

  cBasis* ActivePage = nullptr;

  // Controls, under their form names.
  TPanel* Toolpanel;
  TSpeedButton *SpeedButton3, *SpeedButton4, *HelpButton;
  TPanel* Toolbar;
  TSpeedButton *SpeedButton1, *SpeedButton2, *SpeedButton7, *SpeedButton10;

  TPanel* PanelConfig;
  TEdit* EditBackupPath;
  TButton* BSearchPath;
  TLabel* LBackupTarget;  // where copies go today
  TCheckBox *CDate, *CCompress, *CAutostart, *CExplorer;
  TLabel *LDateReason, *LCompressReason;  // why a greyed-out box cannot be ticked
  TEdit* EHis;
  TUpDown* UpDown1;

  TPanel* PanelDrive;
  TCheckListBox* CheckList;

  TPanel* FolderPanel;
  TPanel* Panel1;
  TSpeedButton *SpeedButton8, *SpeedButton9;
  TPanel* FolderEx;
  TListBox* FolderExList;
  TButton *BFolderExAdd, *BFolderExDel;
  TCheckListBox* spec_list;
  TPanel* FolderInkl;
  TListBox* FolderIncList;
  TButton *Button1, *bFolderInklDel;

  TPanel* FilesPanel;
  TPanel* ToolbarFiles;
  TSpeedButton *SpeedButton11, *SpeedButton12, *SpeedButton13;
  TPanel* PanelTypEx;
  TCheckListBox* TypChecklist;
  TEdit* ESelf;
  TCheckBox *CRegbank, *CRestore;
  TPanel* PanelFileInc;
  TMemo* FileInkList;
  TButton* BFindFiles;
  TPanel* PanelFileEx;
  TMemo* FileExList;
  TButton* BFindFileEx;

  TMainMenu MainMenu1;
  TMenuItem *Datei1, *Vorgabewerte1, *Schlieen1, *Hilfe1, *Inhalt1, *Info1;

 private:
  template <typename T, typename... Args>
  T* Make(Args&&... args) {
    owned_.push_back(std::make_unique<T>(std::forward<Args>(args)...));
    return static_cast<T*>(owned_.back().get());
  }
  void AddHeading(TPanel* panel, int glyph, int heading, int top);  // heading: a text's number
  TPanel* MakePage(int glyph, int heading);
  TButton* SideButton(TPanel* panel, int caption, int top, int tag);
  TPanel* MakeSubPage(TPanel* page, int glyph, int heading);
  void BuildTools();
  void BuildConfigPage();
  void BuildDrivePage();
  void BuildFolderPage();
  void BuildFilesPage();
  void BuildMenu();
  void BindEvents();

  std::vector<std::unique_ptr<TControl>> owned_;  // in creation order; freed children first
};

extern TMainForm* MainForm;
