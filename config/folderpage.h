// The Folder page: folders that are not watched, folders watched after all, special folders.
#pragma once

#include <string>

#include "basis.h"

class TObject;
class TListBox;
class TCheckListBox;

class cFolder : public cBasis {
 public:
  void Load() override;
  void Save() override;
  void Help() override;
  void ShowSubPage(int tag);
  void AddFolder(int tag);
  void RemoveSelected(int tag);
  void ListClicked(TObject* list);

  TListBox* ExList = nullptr;
  TListBox* IncList = nullptr;
  TCheckListBox* SpecialList = nullptr;
};

// Row of the special-folder list for a "#" code, or -1 for a code that has no row.
int SpecialRowOfCode(long code);
int SpecialCodeOfRow(int row);
constexpr int kSpecialRows = 17;
// The row's label in the program's language.
std::wstring SpecialLabel(int row);
