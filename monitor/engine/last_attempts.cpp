#include "last_attempts.h"

#include <string>
#include <unordered_map>

#include "locks.h"
#include "unicode_text.h"
#include "wildcard.h"

namespace {

// Bounded: a drain over a full disk fails every file, and the list of such files can be long.
constexpr size_t kMostRemembered = 100000;

SRWLOCK lock = SRWLOCK_INIT;

struct Failure {
  DWORD code = 0;
  int times = 0;  // attempts in a row that failed with code
};

std::unordered_map<std::wstring, Failure>& Failures() {
  static auto* failures = new std::unordered_map<std::wstring, Failure>;  // lives as long as the worker
  return *failures;
}

std::wstring KeyOf(const std::wstring& path) { return UpperPathOf(path); }

}  // namespace

int NoteAttempt(const std::wstring& path, DWORD result) {
  std::wstring key = KeyOf(path);
  int times = 0;
  ExclusiveLock held(lock);
  auto& failures = Failures();
  if (result == 0) {
    failures.erase(key);
  } else if (failures.size() < kMostRemembered || failures.count(key)) {
    Failure& failure = failures[key];
    failure.times = failure.code == result ? failure.times + 1 : 1;
    failure.code = result;
    times = failure.times;
  }
  return times;
}

DWORD LastAttemptError(const std::wstring& path) {
  const std::wstring key = KeyOf(path);
  SharedLock held(lock);
  const auto& failures = Failures();
  const auto found = failures.find(key);
  return found == failures.end() ? 0 : found->second.code;
}

int NoteAttempt(const char* path, DWORD result) { return NoteAttempt(WideFromAnsi(path), result); }

DWORD LastAttemptError(const char* path) { return LastAttemptError(WideFromAnsi(path)); }
