// The text of the files the programs keep for themselves (the pending list, the moments, the logs):
// written as UTF-8 behind a byte-order mark, so that any name survives; read back by that mark, and
// without it in the ANSI code page, as every earlier version wrote them.
#pragma once

#include <cstdint>
#include <string>

extern const char kUtf8Mark[];  // EF BB BF
constexpr size_t kUtf8MarkBytes = 3;

bool StartsWithUtf8Mark(const std::string& bytes);

// The bytes to write for text: the mark, then the text in UTF-8.
std::string StoredTextBytes(const std::wstring& text);

// The text of a file's bytes: UTF-8 after the mark, else the ANSI code page.
std::wstring TextOfStoredBytes(const std::string& bytes);

// The bytes of a file of at most mostBytes, read in one piece (the programs' own small files). False
// when it is missing (GetLastError then tells ERROR_FILE_NOT_FOUND), larger or unreadable.
bool ReadSmallFile(const std::wstring& path, uint64_t mostBytes, std::string* bytes);
