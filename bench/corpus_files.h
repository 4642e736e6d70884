// The files of a benchmark corpus folder, shared by the encoder's and the decoder's benchmarks.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "handles.h"

namespace bench {

// Appends the path of every file below folder (subfolders first met, first walked) to files.
inline void collect_files(const std::string& folder, std::vector<std::string>& files) {
  WIN32_FIND_DATAA fd;
  UniqueFind h(FindFirstFileA((folder + "\\*").c_str(), &fd));
  if (!h) return;
  do {
    std::string name = fd.cFileName;
    if (name == "." || name == "..") continue;
    std::string path = folder + "\\" + name;
    if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      collect_files(path, files);
    } else {
      files.push_back(path);
    }
  } while (FindNextFileA(h.get(), &fd));
  h.reset();
}

}  // namespace bench
