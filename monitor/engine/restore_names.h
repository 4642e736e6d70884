// Which names a restore may write: a name taken from an archive member or a backup copy becomes a path
// below the chosen place only when it is a plain relative path there. An archive in the backup root may
// come from anywhere, so its names are never trusted.
#pragma once

#include <string>

enum class NameRefusal {
  kNone = 0,
  kParent,        // a ".." or "." part
  kRoot,          // begins at a root or a share ("\x", "\\srv\x"), or has an empty part
  kDrive,         // a drive ("C:x", "C:\x")
  kStream,        // a colon elsewhere: an alternate data stream
  kDevice,        // a device name (CON, NUL, COM1, LPT1, ...), with or without a type
  kBadCharacter,  // a character no file name may hold, or a part ending in a dot or space
  kReparsePoint   // a junction or link on the way: followed, it could lead anywhere
};

// kNone when relative ('\' or '/' between its parts) names a file below a folder and nothing else.
NameRefusal RefusalOfRelativeName(const std::wstring& relative);

// The same for one part (no separators in it).
NameRefusal RefusalOfNamePart(const std::wstring& part);

// relative with '/' turned to '\'.
std::wstring WithBackslashes(std::wstring relative);
