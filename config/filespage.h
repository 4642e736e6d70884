// The Files page: registered and individual file types, watched and not-watched files, the two
// system data check boxes.
#pragma once

#include <string>

#include "basis.h"
#include "cstring.h"

class TCheckListBox;
class TMemo;

class cFiles : public cBasis {
 public:
  void Load() override;
  void Save() override;
  void Help() override;
  void ShowSubPage(int tag);
  void SearchFile();

  TCheckListBox* TypeList = nullptr;
  TMemo* IncMemo = nullptr;
  TMemo* ExMemo = nullptr;
  cString PendingTypes;  // TYPES entries that matched no registered type
};

// The entries of the individual types text: split at commas, spaces after a comma skipped,
// empty pieces dropped. Text is a string of any character type.
template <typename Text, typename Fn>
void SplitTypes(const Text& text, Fn each) {
  size_t i = 0;
  Text piece;
  while (i <= text.size()) {
    if (i == text.size() || text[i] == ',') {
      if (!piece.empty()) each(piece);
      piece.clear();
      if (i == text.size()) break;
      ++i;
      while (i < text.size() && text[i] == ' ') ++i;
      continue;
    }
    piece += text[i++];
  }
}
