#include "record_writing.h"

#include <algorithm>

#include "drive_record.h"
#include "file_time.h"

DWORD WriteRecordOfLook(const std::wstring& recordFile, const std::vector<std::wstring>& seen, uint64_t lookTicks) {
  std::vector<RecordKey> keys;
  for (const std::wstring& path : seen) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) return GetLastError();
    FileState state;
    state.written = TicksOf(data.ftLastWriteTime);
    state.created = TicksOf(data.ftCreationTime);
    state.size = (static_cast<uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    keys.push_back(KeyOf(PathHashOf(path), state));
  }
  std::sort(keys.begin(), keys.end(), KeyBefore);
  RecordFileWriter writer;
  if (const DWORD error = writer.Begin(recordFile, keys.size(), lookTicks)) return error;
  if (const DWORD error = writer.Put(keys.data(), keys.size())) return error;
  return writer.End();
}

std::wstring RecordFileOf(const std::wstring& configFolder, wchar_t letter) {
  return DriveRecordPath(configFolder, letter);
}
