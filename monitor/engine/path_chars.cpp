#include "path_chars.h"

#include <windows.h>

namespace {

class FileCodePage : public PathCodePage {
 public:
  FileCodePage() {
    const UINT codePage = AreFileApisANSI() ? CP_ACP : CP_OEMCP;
    for (int byte = 0; byte < 256; ++byte) lead_[byte] = IsDBCSLeadByteEx(codePage, static_cast<BYTE>(byte)) != 0;
  }
  bool IsLeadByte(unsigned char byte) override { return lead_[byte]; }

 private:
  bool lead_[256];
};

const char* Next(PathCodePage& codePage, const char* p) {
  if (*p == '\0') return p;
  if (codePage.IsLeadByte(static_cast<unsigned char>(*p)) && p[1] != '\0') return p + 2;
  return p + 1;
}

}  // namespace

PathCodePage& PathCodePage::Real() {
  static auto* codePage = new FileCodePage;  // never destroyed: watchers may run during the exit
  return *codePage;
}

const char* NextChar(const char* p) { return Next(Seam<PathCodePage>::Get(), p); }

const char* FindChar(const char* p, char c) {
  PathCodePage& codePage = Seam<PathCodePage>::Get();
  for (; *p; p = Next(codePage, p)) {
    if (*p == c) return p;
  }
  return nullptr;
}

const char* LastChar(const char* path, char c) {
  PathCodePage& codePage = Seam<PathCodePage>::Get();
  const char* last = nullptr;
  for (const char* p = path; *p; p = Next(codePage, p)) {
    if (*p == c) last = p;
  }
  return last;
}

bool EndsWithSeparator(const char* path) {
  PathCodePage& codePage = Seam<PathCodePage>::Get();
  const char* lastChar = nullptr;
  for (const char* p = path; *p; p = Next(codePage, p)) lastChar = p;
  return lastChar && *lastChar == '\\' && lastChar[1] == '\0';
}
