#include "version_open.h"

#include <shellapi.h>
#include <shlobj.h>
#include <shlwapi.h>

#include <atomic>

#include "unicode_text.h"
#include "version_restore.h"
#include "wide_path.h"

namespace {

constexpr int kMostFolderTries = 1000;

std::atomic<unsigned> OpenCount{0};

bool HasProgram(const std::wstring& path) {
  const size_t dot = path.rfind(L'.');
  const size_t slash = path.rfind(L'\\');
  if (dot == std::wstring::npos || (slash != std::wstring::npos && dot < slash)) return false;
  wchar_t command[MAX_PATH * 2];
  DWORD chars = sizeof command / sizeof command[0];
  return SUCCEEDED(AssocQueryStringW(ASSOCF_INIT_IGNOREUNKNOWN | ASSOCF_NOTRUNCATE, ASSOCSTR_COMMAND,
                                     path.substr(dot).c_str(), L"open", command, &chars));
}

bool ShellOpen(HWND owner, const std::wstring& path, const wchar_t* verb, DWORD* error) {
  SHELLEXECUTEINFOW info{};
  info.cbSize = sizeof info;
  info.fMask = SEE_MASK_FLAG_NO_UI;
  info.hwnd = owner;
  info.lpVerb = verb;
  info.lpFile = path.c_str();
  info.nShow = SW_SHOWNORMAL;
  if (ShellExecuteExW(&info)) return true;
  *error = GetLastError();
  return false;
}

// The "Open with" choice of the platform: its dialog where the system has it, else the verb.
bool OpenWithChoice(HWND owner, const std::wstring& path, DWORD* error) {
  using OpenWithDialogFn = HRESULT(WINAPI*)(HWND, const OPENASINFO*);
  if (HMODULE shell = GetModuleHandleW(L"shell32.dll")) {
    auto dialog =
        reinterpret_cast<OpenWithDialogFn>(reinterpret_cast<void*>(GetProcAddress(shell, "SHOpenWithDialog")));
    OPENASINFO info{};
    info.pcszFile = path.c_str();
    info.oaifInFlags = static_cast<OPEN_AS_INFO_FLAGS>(OAIF_ALLOW_REGISTRATION | OAIF_EXEC);
    if (dialog) {
      const HRESULT result = dialog(owner, &info);
      if (SUCCEEDED(result)) return true;
      if (result == HRESULT_FROM_WIN32(ERROR_CANCELLED)) return true;  // the user chose not to
    }
  }
  return ShellOpen(owner, path, L"openas", error);
}

}  // namespace

bool FreshTemporaryPath(const std::wstring& fileName, std::wstring* path) {
  wchar_t temp[MAX_PATH + 1];
  const DWORD n = GetTempPathW(MAX_PATH + 1, temp);
  if (n == 0 || n > MAX_PATH) return false;
  const std::wstring base = std::wstring(temp) + L"Corvana";
  CreateDirectoryW(base.c_str(), nullptr);
  for (int tries = 0; tries < kMostFolderTries; ++tries) {
    wchar_t name[64];
    swprintf(name, sizeof name / sizeof name[0], L"\\open-%lx-%u", GetCurrentProcessId(), OpenCount.fetch_add(1));
    const std::wstring folder = base + name;
    if (CreateDirectoryW(WidePath(folder).ForPlatform(kPlainFolderChars).c_str(), nullptr)) {
      *path = folder + L"\\" + fileName;
      return true;
    }
    if (GetLastError() != ERROR_ALREADY_EXISTS) return false;
  }
  return false;
}

bool OpenWithItsProgram(HWND owner, const std::wstring& path, DWORD* error) {
  *error = 0;
  if (HasProgram(path) && ShellOpen(owner, path, L"open", error)) return true;
  return OpenWithChoice(owner, path, error);
}

OpenResult OpenVersionCopy(HWND owner, const StoredVersion& version, const std::wstring& original,
                           ArchiveReader& archives, std::wstring* copy) {
  const std::wstring name = FileNameOf(original.empty() ? std::wstring(L"version") : original);
  std::wstring path;
  if (!FreshTemporaryPath(name, &path)) {
    *copy = name;
    return OpenResult::kNotWritten;
  }
  *copy = path;
  if (!WriteVersionTo(version, path, archives)) return OpenResult::kNotWritten;
  DWORD error = 0;
  if (OpenWithItsProgram(owner, path, &error)) return OpenResult::kOpened;
  SetLastError(error);
  return OpenResult::kNoProgram;
}
