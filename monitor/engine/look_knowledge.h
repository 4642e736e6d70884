// What a drive's record of its last look says of one file as it is now: seen so, not seen (the next
// look hands it over), or no usable record.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

#include "status_judgement.h"

// path: a full path on a drive, its long form. The record lies in the configuration file's folder.
// nowTicks: the clock (UTC), against which a record from the future is refused.
LookKnowledge LookKnowledgeOf(const std::wstring& path, const FILETIME& written, const FILETIME& created, uint64_t size,
                              uint64_t nowTicks);

// The same against the record file at recordFile.
LookKnowledge LookKnowledgeIn(const std::wstring& recordFile, const std::wstring& path, const FILETIME& written,
                              const FILETIME& created, uint64_t size, uint64_t nowTicks);
