// Explorer's entries for the current user: "Corvana versions…" on every file, "Restore with Corvana…" on
// folders and drives, each starting the monitor beside this program with /versions or /restore and the
// chosen item. They live under HKEY_CURRENT_USER\Software\Classes alone: nothing is written for other
// users or for the machine.
#pragma once

#include <string>

// The command an entry runs: the monitor's full path in double quotes, the option, and the item Explorer
// names, in double quotes. Empty when the path cannot stand safely between quotes (it holds a quote or
// is no full path): the entry would then start another program or none.
std::wstring ExplorerCommand(const std::wstring& monitor, const wchar_t* option);

// Writes the three entries, their menu texts in the program's language, for the monitor beside
// module_path (this program's own path). False when the path gives no safe command or a key cannot be
// written; the entries are then removed again, never left half.
bool WriteExplorerEntries(const std::wstring& module_path, bool is_nt);
// Removes the three entries (only the keys this program makes); true when none is left.
bool RemoveExplorerEntries();
// True when all three entries are registered.
bool ExplorerEntriesPresent();

// The keys below HKEY_CURRENT_USER, for tests and the uninstall: file entry, folder entry, drive entry.
extern const wchar_t* const kExplorerEntryKeys[3];
