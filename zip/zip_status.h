#pragma once
// Status values of the archive reader and writer; 0 is success, and only zero versus nonzero leaves
// an archive update.

constexpr int kZipOk = 0;
constexpr int kZipBadLayout = 3;    // the archive's structure is not as expected
constexpr int kZipShortWrite = 10;  // a write came up short, or the temporary file could not be made
constexpr int kZipShortRead = 11;   // a read came up short, a seek missed, or the archive was rejected
constexpr int kZipCopyFailed = 14;  // copying an old member or writing the directory failed
constexpr int kZipBadSource = 18;   // a file to add cannot be opened or read, or its date not taken
