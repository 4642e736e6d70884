#include "newest_copy.h"

#include "file_time.h"
#include "wide_path.h"

NewestCopy NewestCopyOf(const std::vector<StoredVersion>& versions, const std::wstring& todayFolder) {
  NewestCopy newest;
  const StoredVersion* best = nullptr;
  for (const StoredVersion& v : versions) {
    if (!v.readable) continue;
    // Ties go to the first row: the backup copy before the versions beside it and the older places.
    if (!best || TicksOf(v.written) > TicksOf(best->written)) best = &v;
  }
  if (!best) return newest;
  switch (best->place) {
    case VersionPlace::kCurrent:
    case VersionPlace::kNumbered:
      newest.place = CopyPlace::kToday;
      break;
    case VersionPlace::kDated: {
      const std::wstring folder = todayFolder + L"\\";
      const bool today = !todayFolder.empty() && best->file.size() > folder.size() &&
                         SamePathIgnoringCase(best->file.substr(0, folder.size()), folder);
      newest.place = today ? CopyPlace::kToday : CopyPlace::kDated;
      break;
    }
    case VersionPlace::kArchived:
      newest.place = CopyPlace::kArchive;
      break;
  }
  newest.where = best->file;
  newest.written = TicksOf(best->written);
  newest.size = best->size;
  if (best->place != VersionPlace::kArchived) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (GetFileAttributesExW(WidePath(best->file).ForPlatform().c_str(), GetFileExInfoStandard, &data))
      newest.madeAt = data.ftCreationTime;
  }
  return newest;
}
