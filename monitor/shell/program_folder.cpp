#include "program_folder.h"

#include <windows.h>

#include <cstring>

#include "engine.h"
#include "path_chars.h"

bool FileBesideProgram(const char* programPath, const char* name, char* out, size_t outBytes) {
  if (outBytes == 0) return false;
  out[0] = '\0';
  // Wine names a program started by its Linux path "unix\...": relative, so it is refused too.
  bool absolute = (programPath[0] && programPath[1] == ':' && programPath[2] == '\\') ||
                  (programPath[0] == '\\' && programPath[1] == '\\');
  if (!absolute) return false;
  const char* slash = LastChar(programPath, '\\');
  size_t folder = static_cast<size_t>(slash - programPath) + 1;
  size_t nameBytes = std::strlen(name) + 1;
  if (folder + nameBytes > outBytes) return false;
  std::memcpy(out, programPath, folder);
  std::memcpy(out + folder, name, nameBytes);
  return true;
}

bool ProgramFolderFile(const char* name, char* out, size_t outBytes) {
  if (outBytes) out[0] = '\0';
  char module[kPathBytes];
  DWORD n = GetModuleFileNameA(nullptr, module, sizeof module);
  if (n == 0 || n >= sizeof module) return false;  // a cut path would name some other file
  return FileBesideProgram(module, name, out, outBytes);
}

UniqueModule LoadProgramFolderLibrary(const char* name) {
  char path[kPathBytes];
  if (!ProgramFolderFile(name, path, sizeof path)) return UniqueModule();
  return UniqueModule(LoadLibraryExA(path, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH));
}
