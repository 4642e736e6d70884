#pragma once
// What the backup folder may be, the one form in which both programs compare it, and the folder a day
// writes into. Paths are ANSI and walked by character: in a double-byte code page the second byte of a
// character can be the byte of "\".

#include <windows.h>

#include <cstddef>
#include <string>

// The longest folder the configuration file can hold (its values have 256 bytes, terminator included).
constexpr size_t kMostBackupFolderBytes = 255;

enum class FolderTextFault {
  kNone,
  kNotFullPath,         // relative ("BACKUP", "\BACKUP") or drive-relative ("C:", "C:BACKUP")
  kStrayColon,          // a colon anywhere but after the drive letter ("C:\BACKUPB:\")
  kForbiddenCharacter,  // a control character or one of * ? " < > |
  kDeviceName,          // a part named like a device (CON, NUL, COM1, LPT1, also "NUL.txt")
  kTooLong,             // more than kMostBackupFolderBytes
};

// Why text (environment variables already expanded) cannot name a backup folder, or kNone. A full
// path starts with a drive ("X:\") or a share ("\\server\share"); "/" counts as "\". Asks nothing of
// the file system.
FolderTextFault BackupFolderTextFault(const char* text);

// Brings a configured backup folder (environment variables already expanded) to its canonical form in
// out (MAX_PATH bytes): the full path, "." and ".." resolved, every separator a single backslash, short
// names replaced by long ones as far as the folder exists already (on a drive, not on a share), no
// trailing backslash (a drive root keeps its "X:\"). False, with out empty, when BackupFolderTextFault
// finds a fault or the full path does not fit.
bool CanonicalBackupFolder(const char* configured, char* out);

// The same for any text: one the ANSI code page holds goes through the rules above, byte for byte as
// before; any other is checked by its shape (every unit outside ASCII stands as a letter) and made
// canonical with the wide calls. False, with out empty, at a fault or at the platform's path limit.
FolderTextFault BackupFolderTextFault(const std::wstring& text);
bool CanonicalBackupFolder(const std::wstring& configured, std::wstring* out);

// The folder of a day when there is a folder per day: folder followed directly by the month and the
// day, two digits each ("D:\BACKUP" on 9 June: "D:\BACKUP0609", beside the folder, not in it; the
// year is not part of it). False, with out empty, when it does not fit outBytes.
bool DatedBackupFolder(const char* folder, const SYSTEMTIME& day, char* out, size_t outBytes);
