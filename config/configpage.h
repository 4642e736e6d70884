// The Configuration page: backup folder, versions, dated folders, compression, autostart.
#pragma once

#include <string>

#include "basis.h"

class cConfig : public cBasis {
 public:
  void Load() override;
  void Save() override;
  void Help() override;
  void BrowseBackupFolder();
  // Why the backup folder of the field cannot be one, for a box before saving (which then does not
  // happen), or empty when it can. An empty field is no fault: the monitor takes its default then.
  std::string BackupFolderRefusal() const;
  // The warning to show before the backup folder of the field is saved, or empty when it raises none.
  std::string BackupFolderWarning() const;
  // Shows where copies go today and greys out the one of dated folders and compression that cannot
  // be had together with the other.
  void Explain();
};
