#include "look_knowledge.h"

#include <algorithm>
#include <vector>

#include "drive_record.h"
#include "engine.h"
#include "file_time.h"
#include "unicode_text.h"

namespace {

// The folder of the configuration file, where the drives' records lie.
std::wstring ConfigFolder() {
  const std::wstring ini = WideFromAnsi(IniPath);
  const size_t slash = ini.rfind(L'\\');
  return slash == std::wstring::npos ? std::wstring() : ini.substr(0, slash);
}

}  // namespace

LookKnowledge LookKnowledgeIn(const std::wstring& recordFile, const std::wstring& path, const FILETIME& written,
                              const FILETIME& created, uint64_t size, uint64_t nowTicks) {
  const RecordLoad load = LoadDriveRecord(recordFile, nowTicks);
  if (!load.usable()) return LookKnowledge::kNoRecord;
  FileState state;
  state.written = TicksOf(written);
  state.created = TicksOf(created);
  state.size = size;
  const RecordKey key = KeyOf(PathHashOf(path), state);
  const std::vector<RecordKey>& keys = load.record.keys();
  const auto at = std::lower_bound(keys.begin(), keys.end(), key, KeyBefore);
  if (at != keys.end() && SameKey(*at, key)) return LookKnowledge::kSeenSame;
  // A key lost with a damaged block cannot be judged: the next look hands nothing over for it.
  const std::vector<size_t>& gaps = load.record.gaps();
  if (std::binary_search(gaps.begin(), gaps.end(), static_cast<size_t>(at - load.record.keys().begin())))
    return LookKnowledge::kNoRecord;
  return LookKnowledge::kNotSeen;
}

LookKnowledge LookKnowledgeOf(const std::wstring& path, const FILETIME& written, const FILETIME& created, uint64_t size,
                              uint64_t nowTicks) {
  const std::wstring folder = ConfigFolder();
  if (folder.empty() || path.size() < 2 || path[1] != L':') return LookKnowledge::kNoRecord;
  const wchar_t letter = path[0] >= L'a' && path[0] <= L'z' ? static_cast<wchar_t>(path[0] - L'a' + L'A') : path[0];
  return LookKnowledgeIn(DriveRecordPath(folder, letter), path, written, created, size, nowTicks);
}
