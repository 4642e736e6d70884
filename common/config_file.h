#pragma once
// The configuration file as both programs see it: where it lies, its sections, keys and the values a
// missing key stands for. The configuration program writes the keys in the spelling given here; the
// profile functions read them in any letter case.

#include <cstddef>

// Below the user's application data folder: the folder and the file of each family.
constexpr char kConfigFolderName[] = "corvan";
constexpr char kConfigFileNT[] = "corvand.ini";
constexpr char kConfigFile9x[] = "corvan.ini";

constexpr char kSectionBackup[] = "BACKUP";
constexpr char kSectionFolders[] = "FOLDERS";
constexpr char kSectionTypes[] = "TYPES";
constexpr char kSectionFiles[] = "FILES";

// [BACKUP]
constexpr char kKeyPath[] = "path";          // the backup folder; environment variables allowed
constexpr char kKeyVersions[] = "his";       // older versions kept of each file
constexpr char kKeyDate[] = "DATE";          // any text: a folder per day
constexpr char kKeyCompress[] = "COMPRESS";  // any text: old copies go into daily archives
constexpr char kKeyDisks[] = "DISKS";        // the letters of the drives that are not watched
constexpr char kKeyPos[] = "pos";            // the configuration window's placement
// Read by the configuration program alone: any text, no entries in Explorer's menus (on by default).
constexpr char kKeyNoExplorer[] = "NOEXPLORER";
// Not shown by the configuration program: seconds between retries of pending files, and minutes
// between catch-ups of every watched drive.
constexpr char kKeyRetry[] = "RETRY";
constexpr char kKeyScan[] = "SCAN";
// The entries of a list section: F0, F1, ... up to the first missing or empty one.
constexpr char kListKeyFormat[] = "F%d";

// What a missing or empty value stands for.
constexpr char kDefaultBackupFolder[] = "c:\\backup";
constexpr int kDefaultVersions = 0;

// The full name of the family's configuration file in out: the application data folder, the folder
// and the file name. False, with out empty, when that folder is unknown or the name does not fit.
bool ConfigFilePath(bool ntFamily, char* out, size_t outBytes);
