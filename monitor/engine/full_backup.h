// "Back up everything now", the plan: every file in scope on the watched drives that has no copy
// with its time and size in the backup folder, with their count and bytes. Plain walking and judging,
// with scope and the clock of stopping the caller's, so that a test feeds it any tree.
#pragma once

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// True when file (a full path) is in scope of the backup; folders are always entered, except the
// backup tree and links (the walk's own rule), since an included folder may lie below an excluded one.
using FullBackupScope = std::function<bool(const std::wstring& file)>;
// True when folder (a full path) is to be entered.
using FullBackupFolders = std::function<bool(const std::wstring& folder)>;

struct FullBackupPlan {
  std::vector<std::wstring> files;  // without a copy with their time and size, in the order met
  uint64_t bytes = 0;               // their sizes together
  uint64_t filesMet = 0;            // files in scope met, with a copy or without
  bool complete = false;            // walked to the end without a stop
};

// True when the copy of source below backupFolder has last-write time written and size: the writer
// keeps both, so the copy holds this content.
bool HasCopyWithTimeAndSize(const std::wstring& backupFolder, const std::wstring& source, const FILETIME& written,
                            uint64_t size);

// Walks each root ("X:\" or a folder) and plans the files in scope that have no copy with their time
// and size below backupFolder. stop: asked between files; progress: files met so far, every few
// hundred.
FullBackupPlan PlanFullBackup(const std::vector<std::wstring>& roots, const std::wstring& backupFolder,
                              const FullBackupScope& inScope, const FullBackupFolders& enter,
                              const std::atomic<bool>& stop, const std::function<void(uint64_t)>& progress);
