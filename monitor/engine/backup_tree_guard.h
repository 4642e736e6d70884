// One writer of the backup tree's versions at a time across the user's programs: the monitor's drain
// and a restore's backing up of what is there (also from the command line, in a process of its own)
// both shift the versions of the same names, and a drain keeps the records of versions in memory.
// Others may use: BackupTreeGuard.
#pragma once

#include <windows.h>

// Held from construction to destruction by the thread that made it; waits while another holds it. A
// holder that ended without giving it back leaves it free. Where the guard cannot be made, nothing waits.
class BackupTreeGuard {
 public:
  BackupTreeGuard();
  ~BackupTreeGuard();
  BackupTreeGuard(const BackupTreeGuard&) = delete;
  BackupTreeGuard& operator=(const BackupTreeGuard&) = delete;

 private:
  HANDLE mutex_ = nullptr;
  bool held_ = false;
};
