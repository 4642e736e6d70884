// Makes the release bundle with our own archive writer: bundle ARCHIVE NAME=PATH ...
// Each PATH (a Windows path) becomes the member NAME. The archive must not exist yet.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "archive_writer.h"
#include "code_pages.h"
#include "zip_exports.h"

namespace {

struct Member {
  const char* name;
  const char* path;
};

std::vector<Member> g_members;
size_t g_next = 0;
bool g_left_out = false;

bool NextMember(const char** full_path, const char** member_name) {
  if (g_next >= g_members.size()) return false;
  *full_path = g_members[g_next].path;
  *member_name = g_members[g_next].name;
  ++g_next;
  return true;
}

void KeepMember(const char* full_path) {
  std::fprintf(stderr, "bundle: %s could not be stored\n", full_path);
  g_left_out = true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fputs("usage: bundle ARCHIVE NAME=PATH ...\n", stderr);
    return 2;
  }
  // The writer adds new members in reverse order; hand them out backwards so the archive lists them
  // in the order given.
  for (int i = argc - 1; i >= 2; --i) {
    char* eq = std::strchr(argv[i], '=');
    if (!eq) {
      std::fprintf(stderr, "bundle: %s is not NAME=PATH\n", argv[i]);
      return 2;
    }
    *eq = '\0';
    g_members.push_back({argv[i], eq + 1});
  }
  const char* archive_path = argv[1];
  if (GetFileAttributesA(archive_path) != INVALID_FILE_ATTRIBUTES) {
    std::fprintf(stderr, "bundle: %s exists already\n", archive_path);
    return 1;
  }
  UniqueHFile archive(_lcreat(archive_path, 0));
  if (!archive) {
    std::fprintf(stderr, "bundle: cannot create %s\n", archive_path);
    return 1;
  }
  writer_reset(g_writer);
  ansi_to_wide(archive_path, g_writer.archive_name, MAX_PATH);
  member_source source{NextMember, KeepMember};
  int status = archive_update(g_writer, archive, source);
  archive.reset();
  if (status != kZipOk || g_left_out) {
    std::fprintf(stderr, "bundle: writing %s failed (status %d)\n", archive_path, status);
    DeleteFileA(archive_path);
    return 1;
  }
  return 0;
}
