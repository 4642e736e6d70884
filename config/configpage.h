// The Configuration page: backup folder, versions, dated folders, compression, autostart.
#pragma once

#include "basis.h"

class cConfig : public cBasis {
 public:
  void Load() override;
  void Save() override;
  void Help() override;
  void BrowseBackupFolder();
};
