// The newest of a file's kept versions, as the "why" answer compares the file with it.
#pragma once

#include <string>
#include <vector>

#include "status_judgement.h"
#include "version_list.h"

// The version with the latest last-write time among versions (FindVersions' rows; unreadable archive
// rows left out); kNone when there is none. todayFolder: the folder the drains write into now (the
// backup folder, or today's dated folder), whose copies count as today's.
NewestCopy NewestCopyOf(const std::vector<StoredVersion>& versions, const std::wstring& todayFolder);
