// Writes a drive's record of a last look that saw the given files as they are now; in a file of its
// own, as the record's path hash and the pending list's share a name.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

DWORD WriteRecordOfLook(const std::wstring& recordFile, const std::vector<std::wstring>& seen, uint64_t lookTicks);

// The record file of drive letter in the configuration folder, as the monitor names it.
std::wstring RecordFileOf(const std::wstring& configFolder, wchar_t letter);
