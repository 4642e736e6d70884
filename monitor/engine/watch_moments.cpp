#include "watch_moments.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine.h"
#include "file_list_log.h"
#include "file_time.h"
#include "handles.h"
#include "locks.h"
#include "stored_text.h"

namespace {

const char kMomentsName[] = "watched.log";
constexpr int kFileBytes = 26 * 32;

SRWLOCK momentsLock = SRWLOCK_INIT;

// Guarded by momentsLock.
struct Moments {
  bool known[26] = {};
  FILETIME until[26] = {};
} moments;

}  // namespace

void FormatWatchMoments(char* out, int outBytes) {
  int used = 0;
  out[0] = 0;
  for (int i = 0; i < 26; ++i) {
    if (!moments.known[i]) continue;
    const unsigned long long ticks = TicksOf(moments.until[i]);
    const int n = std::snprintf(out + used, static_cast<size_t>(outBytes - used), "%c %llu\r\n", 'A' + i, ticks);
    if (n < 0 || used + n >= outBytes) break;
    used += n;
  }
}

void ParseWatchMoments(const char* text) {
  Moments parsed;
  for (const char* line = text; *line;) {
    const char* end = std::strchr(line, '\n');
    const size_t length = end ? static_cast<size_t>(end - line) : std::strlen(line);
    char copy[64];
    if (length < sizeof copy) {
      std::memcpy(copy, line, length);
      copy[length] = 0;
      char letter = 0;
      unsigned long long ticks = 0;
      char rest = 0;
      if (std::sscanf(copy, "%c %llu%c", &letter, &ticks, &rest) >= 2 && letter >= 'A' && letter <= 'Z' &&
          (rest == 0 || rest == '\r') && ticks != 0) {
        parsed.known[letter - 'A'] = true;
        parsed.until[letter - 'A'] = FileTimeOf(ticks);
      }
    }
    if (!end) break;
    line = end + 1;
  }
  moments = parsed;
}

void LoadWatchMoments() {
  ExclusiveLock held(momentsLock);
  moments = Moments();
  char path[kPathBytes];
  if (!ConfigFolderFile(kMomentsName, path)) return;
  UniqueFile file(CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
  if (!file) return;
  char text[kUtf8MarkBytes + kFileBytes + 1];
  DWORD got = 0;
  if (!ReadFile(file.get(), text, sizeof text - 1, &got, nullptr)) return;
  text[got] = 0;
  // Earlier versions wrote no mark; the text itself is the same either way.
  const bool marked = got >= kUtf8MarkBytes && StartsWithUtf8Mark(std::string(text, kUtf8MarkBytes));
  ParseWatchMoments(marked ? text + kUtf8MarkBytes : text);
}

bool WatchedUntil(char letter, FILETIME* moment) {
  if (letter < 'A' || letter > 'Z') return false;
  ExclusiveLock held(momentsLock);
  if (!moments.known[letter - 'A']) return false;
  *moment = moments.until[letter - 'A'];
  return true;
}

namespace {

// Writes the moments, or removes the file when none is left. Requires: momentsLock.
void WriteMoments() {
  char path[kPathBytes], temporary[kPathBytes];
  if (!ConfigFolderFile(kMomentsName, path) || !ConfigFolderFile("watched.$$$", temporary)) return;
  char text[kFileBytes];
  FormatWatchMoments(text, sizeof text);
  if (text[0] == 0) {
    DeleteFileA(path);
    return;
  }
  const std::string marked = kUtf8Mark + std::string(text);
  {
    UniqueFile file(CreateFileA(temporary, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return;
    DWORD written = 0;
    const DWORD length = static_cast<DWORD>(marked.size());
    if (!WriteFile(file.get(), marked.data(), length, &written, nullptr) || written != length) {
      file.reset();
      DeleteFileA(temporary);
      return;
    }
  }
  if (!MoveFileExA(temporary, path, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) DeleteFileA(temporary);
}

}  // namespace

void NoteLookBegins(char letter, const FILETIME& now) {
  if (letter < 'A' || letter > 'Z') return;
  ExclusiveLock held(momentsLock);
  if (moments.known[letter - 'A']) return;
  moments.known[letter - 'A'] = true;
  moments.until[letter - 'A'] = now;
  WriteMoments();
}

void ForgetWatchMoment(char letter) {
  if (letter < 'A' || letter > 'Z') return;
  ExclusiveLock held(momentsLock);
  if (!moments.known[letter - 'A']) return;
  moments.known[letter - 'A'] = false;
  WriteMoments();
}
