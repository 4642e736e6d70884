// What a folder restore did, file by file: restored, skipped (already so, or a newer file kept), failed
// with the reason, refused names; and its counts. Codes and values only: the shell words and saves it.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "restore_names.h"

enum class RestoreOutcome {
  kRestored,
  kSame,        // the file there holds that content already
  kKeptNewer,   // the file there is newer, and newer files are kept
  kFailed,      // error (the platform's code) or zipStatus says why
  kRefused,     // refusal says why; nothing was written for it
  kUnreadable,  // an archive that could not be read to its end: what it holds further is missing
  kNotBackedUp  // at the original place, what was there could not be backed up first: left as it was
};

struct RestoreLine {
  RestoreOutcome outcome = RestoreOutcome::kRestored;
  std::wstring path;   // the file written (or meant); for kRefused and kUnreadable the name found
  std::wstring where;  // the copy or archive it came from, or where a refused name was found
  DWORD error = 0;
  int zipStatus = 0;
  NameRefusal refusal = NameRefusal::kNone;
};

struct RestoreReport {
  std::wstring folder;  // the chosen folder
  std::wstring target;  // where it went
  bool atMoment = false;
  FILETIME at{};  // the chosen moment, UTC, when atMoment
  std::vector<RestoreLine> lines;
  size_t planned = 0;  // files in the plan
  uint64_t bytesRestored = 0;
  bool cancelled = false;

  size_t Count(RestoreOutcome outcome) const;
  // Failed, refused, unreadable or not backed up first.
  size_t Problems() const;
};
