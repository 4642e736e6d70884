// The pending list kept across restarts in "files.log" beside the configuration file.
#pragma once

#include <windows.h>

#include <string>

#include "seam.h"

// The full name of the file name in the folder of IniPath (where "files.log" and the monitor's other
// records lie) into out (260 bytes); false when IniPath is empty or the name does not fit.
bool ConfigFolderFile(const char* name, char* out);

// The full name of "files.log" (in the folder of IniPath) into out (260 bytes); false when IniPath is
// empty or the name does not fit.
bool FileListLogPath(char* out);

// Marks the pending list changed since "files.log" was last written: an entry queued or blanked, or
// the filters reloaded. Any thread; never waits.
void NotePendingListChanged();

// Writes "files.log" from the pending list as it is now when it changed since the last write; true
// when it wrote. Reads the list under the pending-list lock alone (the worker only blanks entries), so
// it never waits for a drain. Writes are made one at a time, each from a newer look at the list than
// the one before. Any thread but a watcher.
bool SaveListIfChanged();

// Set (auto-reset) by the first change after ListChangeSeen, so that the autosave sleeps while nothing
// changes. The autosave calls ListChangeSeen before it looks at the list.
HANDLE ListChangedEvent();
void ListChangeSeen();

// Puts the text of "files.log" in place (an empty text deletes the file). The real one writes a
// temporary file beside it, flushes it and then replaces the old file with it, so that a crash or a
// power loss leaves the old list or the new one, never part of one. A seam, so that tests see the
// writes; a replacement is called with the write lock held.
class FileListStore {
 public:
  virtual ~FileListStore() = default;
  virtual void Put(const char* name, const std::string& text) = 0;

  static FileListStore& Real();
};
