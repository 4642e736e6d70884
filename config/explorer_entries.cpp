#include "explorer_entries.h"

#include <windows.h>

#include "handles.h"
#include "language.h"
#include "monitorstart.h"
#include "resource.h"

const wchar_t* const kExplorerEntryKeys[3] = {
    L"Software\\Classes\\*\\shell\\Corvana.Versions",
    L"Software\\Classes\\Directory\\shell\\Corvana.Restore",
    L"Software\\Classes\\Drive\\shell\\Corvana.Restore",
};

namespace {

struct Entry {
  const wchar_t* key;
  int text;
  const wchar_t* option;
};

const Entry kEntries[3] = {
    {kExplorerEntryKeys[0], IDS_EXPLORER_VERSIONS, L"/versions"},
    {kExplorerEntryKeys[1], IDS_EXPLORER_RESTORE, L"/restore"},
    {kExplorerEntryKeys[2], IDS_EXPLORER_RESTORE, L"/restore"},
};

bool IsFullPath(const std::wstring& p) {
  return (p.size() > 2 && p[1] == L':' && p[2] == L'\\') || (p.size() > 2 && p[0] == L'\\' && p[1] == L'\\');
}

bool SetDefault(HKEY key, const std::wstring& value) {
  return RegSetValueExW(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                        static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t))) == ERROR_SUCCESS;
}

bool WriteEntry(const Entry& entry, const std::wstring& command) {
  UniqueRegKey key, sub;
  if (RegCreateKeyExW(HKEY_CURRENT_USER, entry.key, 0, nullptr, 0, KEY_WRITE, nullptr, key.put(), nullptr) !=
      ERROR_SUCCESS)
    return false;
  if (!SetDefault(key.get(), LoadText(entry.text))) return false;
  if (RegCreateKeyExW(key.get(), L"command", 0, nullptr, 0, KEY_WRITE, nullptr, sub.put(), nullptr) != ERROR_SUCCESS)
    return false;
  return SetDefault(sub.get(), command);
}

bool Exists(const std::wstring& key) {
  UniqueRegKey k;
  return RegOpenKeyExW(HKEY_CURRENT_USER, key.c_str(), 0, KEY_READ, k.put()) == ERROR_SUCCESS;
}

// The key and its command, each only when nothing else lies below it: keys another program added
// there stay.
bool RemoveEntry(const wchar_t* key) {
  const std::wstring command = std::wstring(key) + L"\\command";
  RegDeleteKeyW(HKEY_CURRENT_USER, command.c_str());
  RegDeleteKeyW(HKEY_CURRENT_USER, key);
  return !Exists(key);
}

}  // namespace

std::wstring ExplorerCommand(const std::wstring& monitor, const wchar_t* option) {
  if (!IsFullPath(monitor) || monitor.find(L'"') != std::wstring::npos) return std::wstring();
  return L"\"" + monitor + L"\" " + option + L" \"%1\"";
}

bool WriteExplorerEntries(const std::wstring& module_path, bool is_nt) {
  const std::wstring monitor = MonitorBeside(module_path, is_nt);
  bool written = true;
  for (const Entry& entry : kEntries) {
    const std::wstring command = ExplorerCommand(monitor, entry.option);
    if (command.empty() || !WriteEntry(entry, command)) {
      written = false;
      break;
    }
  }
  if (!written) RemoveExplorerEntries();
  return written;
}

bool RemoveExplorerEntries() {
  bool gone = true;
  for (const Entry& entry : kEntries) gone = RemoveEntry(entry.key) && gone;
  return gone;
}

bool ExplorerEntriesPresent() {
  for (const Entry& entry : kEntries)
    if (!Exists(std::wstring(entry.key) + L"\\command")) return false;
  return true;
}
