// The Configuration page: backup folder, versions, dated folders, compression, autostart.
#pragma once

#include <windows.h>

#include <string>

#include "basis.h"

class cConfig : public cBasis {
 public:
  void Load() override;
  void Save() override;
  void Help() override;
  void BrowseBackupFolder();
  // Writes Explorer's entries when the box is ticked, removes them when not.
  void ApplyExplorerEntries();
  // Why the backup folder of the field cannot be one, for a box before saving (which then does not
  // happen), or empty when it can. An empty field is no fault: the monitor takes its default then.
  std::wstring BackupFolderRefusal() const;
  // The warning to show before the backup folder of the field is saved, or empty when it raises none:
  // about the folder the copies go to on TODAY with the page's settings (the day's folder, when there
  // is one a day).
  std::wstring BackupFolderWarning(const SYSTEMTIME& today) const;
  std::wstring BackupFolderWarning() const;  // on the day of the clock
  // Shows where copies go today and greys out the one of dated folders and compression that cannot
  // be had together with the other.
  void Explain();
};
