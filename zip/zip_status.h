#pragma once
// Status values of the archive reader and writer; 0 is success, and only zero versus nonzero leaves
// an archive update.

constexpr int kZipOk = 0;
constexpr int kZipBadLayout = 3;    // the archive's structure is not as expected
constexpr int kZipShortWrite = 10;  // a write came up short, or the temporary file could not be made
constexpr int kZipShortRead = 11;   // a read came up short, a seek missed, or the archive was rejected
constexpr int kZipCopyFailed = 14;  // copying an old member or writing the directory failed
constexpr int kZipBadSource = 18;   // a file to add cannot be opened or read, or its date not taken
// Reading members back (listing, extraction, verification).
constexpr int kZipNoArchive = 20;          // the archive cannot be opened
constexpr int kZipNotFound = 21;           // no member of that name
constexpr int kZipDamaged = 22;            // member data that does not decode, or not to its CRC-32 and size
constexpr int kZipUnsupportedMethod = 23;  // neither stored nor Deflate, or encrypted
constexpr int kZipTargetFailed = 24;       // the extracted file cannot be written or put in place
