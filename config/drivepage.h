// The Drives page: the drives that are not watched.
#pragma once

#include "basis.h"

class cDrive : public cBasis {
 public:
  void Load() override;
  void Save() override;
  void Help() override;

  char Letters[32] = {};  // the drive letter of each row
};
