// The filter lists and the accept/reject decisions for a file path.
#pragma once

#include <windows.h>

#include <string>

#include "string_list.h"

// Entries are folder prefixes, matched without a folder boundary; an entry "?:\X" stands for X on
// every drive.
class cFolderFilter : public cString {
 public:
  cFolderFilter(int32_t initialCapacity, int32_t step) : cString(initialCapacity, step) {}
  bool Match(const wchar_t* path) const { return FirstMatch(path) >= 0; }
  // The slot of the first entry that matches, or -1.
  int32_t FirstMatch(const wchar_t* path) const;
};

// Entries are extension patterns, matched against the text after the last "." of the whole path.
class cTypFilter : public cFolderFilter {
 public:
  using cFolderFilter::cFolderFilter;
  bool Match(const wchar_t* path) const { return FirstMatch(path) >= 0; }
  int32_t FirstMatch(const wchar_t* path) const;
};

// Entries are file name patterns, or whole-path patterns when their second character is ":".
class cFilesFilter : public cFolderFilter {
 public:
  using cFolderFilter::cFolderFilter;
  bool Match(const wchar_t* path) const { return FirstMatch(path) >= 0; }
  int32_t FirstMatch(const wchar_t* path) const;
};

// True when the file must not be backed up: it is gone or a folder, lies in the backup tree, or the
// filters say so (included files, excluded files, excluded types, included folders, excluded folders,
// the first that applies decides). Without a usable backup folder the filters alone decide: the file
// may wait (the worker copies nothing then). Takes the filter lock; safe on any thread.
bool IsExcluded(const std::wstring& path);

// IsExcluded for a file known to exist: the backup tree and the filters alone decide.
bool FiltersExclude(const std::wstring& path);

// The file and folder rules in the order they decide: an included file wins over every exclusion, an
// excluded file or type over an included folder, an included folder over an excluded one.
enum class FilterRule { kNone, kIncludedFile, kExcludedFile, kExcludedType, kIncludedFolder, kExcludedFolder };
struct FilterVerdict {
  FilterRule rule = FilterRule::kNone;  // kNone: no rule speaks of the path
  int32_t slot = -1;                    // the entry of the rule's list that decided
};
// The first rule that applies to path; the caller holds the filter lock.
FilterVerdict DecidingFilterRule(const wchar_t* path);
bool RuleExcludes(FilterRule rule);
// The folder rules alone: an included folder wins over an excluded one. The caller holds the filter lock.
bool FolderRulesAdmit(const wchar_t* path);

// The test of the pending list before a path is queued: the folders alone decide (an included folder
// wins over an excluded one), and nothing in the backup tree is ever queued. Without a usable backup
// folder the folders alone decide, so that waiting files stay waiting. Takes the filter lock.
bool IsQueueable(const std::wstring& path);

// True for the backup folder, every dated folder beside it (the backup folder's name followed by four
// digits) and everything inside them; also true for every path while no usable backup folder is
// configured (nothing is copied or scanned then). No included folder overrides it. Reads BackupRootPath alone, which
// changes only while the worker is idle and no watcher runs, so it needs no lock.
bool IsInBackupTree(const std::wstring& path);

// The same decisions for an ANSI path, for the callers that still hold one.
FilterVerdict DecidingFilterRule(const char* path);
bool IsQueueable(const char* path);
bool IsInBackupTree(const char* path);

// The filter lock: shared for every test, exclusive while the lists are rebuilt or appended to.
// Never held while waiting for anything else.
//   SharedLock held(FilterLock());
SRWLOCK& FilterLock();
