#include "last_attempts.h"

#include <string>
#include <unordered_map>

#include "locks.h"

namespace {

// Bounded: a drain over a full disk fails every file, and the list of such files can be long.
constexpr size_t kMostRemembered = 100000;

SRWLOCK lock = SRWLOCK_INIT;

struct Failure {
  DWORD code = 0;
  int times = 0;  // attempts in a row that failed with code
};

std::unordered_map<std::string, Failure>& Failures() {
  static auto* failures = new std::unordered_map<std::string, Failure>;  // lives as long as the worker
  return *failures;
}

std::string KeyOf(const char* path) {
  std::string key = path;
  CharUpperBuffA(&key[0], static_cast<DWORD>(key.size()));
  return key;
}

}  // namespace

int NoteAttempt(const char* path, DWORD result) {
  std::string key = KeyOf(path);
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

DWORD LastAttemptError(const char* path) {
  const std::string key = KeyOf(path);
  SharedLock held(lock);
  const auto& failures = Failures();
  const auto found = failures.find(key);
  return found == failures.end() ? 0 : found->second.code;
}
