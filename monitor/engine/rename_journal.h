// The moves of one backup attempt in the backup tree, so that a failed attempt can put every file
// back where it was.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

class RenameJournal {
 public:
  // Moves from to `to`, which must not exist, and records the move; 0 or the platform's error code.
  DWORD Move(const std::wstring& from, const std::wstring& to);
  // Records a move made by the caller.
  void Record(const std::wstring& from, const std::wstring& to);
  // The same for ANSI paths, for the callers that still hold them.
  DWORD Move(const char* from, const char* to);
  void Record(const char* from, const char* to);
  // Moves every recorded file back, the last move first, and forgets them. A file that cannot go back
  // stays where the move left it: nothing is deleted.
  void RollBack();

 private:
  struct Rename {
    std::wstring from;
    std::wstring to;
  };
  std::vector<Rename> renames_;
};
