#include "version_record.h"

#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <set>

#include "handles.h"
#include "stored_text.h"
#include "version_names.h"
#include "wide_path.h"

namespace {

// The first line of a record; a record that begins otherwise is of a later version and is read as no
// record at all, which only makes the writer more careful.
const wchar_t kHeader[] = L"# versions 1";
const wchar_t kTempName[] = L"cv~versions.new";
constexpr int kMostNumbers = 99;
// A record is a few lines per file; a larger file is not one of ours.
constexpr DWORD kMostRecordBytes = 4u << 20;

std::wstring Plain(const std::wstring& path) { return WidePath(path).ForPlatform(); }

std::wstring Upper(const std::wstring& s) {
  std::wstring key = s;
  if (!key.empty()) CharUpperBuffW(&key[0], static_cast<DWORD>(key.size()));
  return key;
}

bool SameName(const std::wstring& a, const std::wstring& b) { return SamePathIgnoringCase(a, b); }

bool ReadWhole(const std::wstring& path, std::string& bytes) {
  UniqueFile file(CreateFileW(Plain(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, 0, nullptr));
  if (!file) return false;
  const DWORD size = GetFileSize(file.get(), nullptr);
  if (size == INVALID_FILE_SIZE || size > kMostRecordBytes) return false;
  bytes.resize(size);
  DWORD got = 0;
  if (size && (!ReadFile(file.get(), &bytes[0], size, &got, nullptr) || got != size)) return false;
  return true;
}

struct FileFacts {
  std::wstring name;
  FILETIME created{};
  FILETIME written{};
};

}  // namespace

bool VersionRecord::Load(const std::wstring& folder) {
  folder_ = folder;
  entries_.clear();
  moved_.clear();
  changed_ = false;
  std::string bytes;
  if (!ReadWhole(folder_ + L"\\" + kVersionRecordName, bytes)) return false;
  const std::wstring text = TextOfStoredBytes(bytes);
  size_t at = 0;
  bool first = true;
  while (at < text.size()) {
    size_t end = text.find(L'\n', at);
    if (end == std::wstring::npos) end = text.size();
    std::wstring line = text.substr(at, end - at);
    at = end + 1;
    if (!line.empty() && line.back() == L'\r') line.pop_back();
    if (first) {
      first = false;
      if (line != kHeader) {
        entries_.clear();
        return false;
      }
      continue;
    }
    // name TAB owner TAB number; a line that does not read so is skipped.
    const size_t tab1 = line.find(L'\t');
    const size_t tab2 = tab1 == std::wstring::npos ? tab1 : line.find(L'\t', tab1 + 1);
    if (tab2 == std::wstring::npos || tab1 == 0 || tab2 == tab1 + 1) continue;
    RecordedVersion v;
    v.name = line.substr(0, tab1);
    v.owner = line.substr(tab1 + 1, tab2 - tab1 - 1);
    v.number = static_cast<int>(std::wcstol(line.c_str() + tab2 + 1, nullptr, 10));
    v.adopted = line.find(L"\tadopted", tab2) != std::wstring::npos;
    entries_.push_back(v);
  }
  return !first;
}

bool VersionRecord::Save() const {
  std::wstring text = std::wstring(kHeader) + L"\r\n";
  for (const RecordedVersion& v : entries_)
    text += v.name + L"\t" + v.owner + L"\t" + std::to_wstring(v.number) + (v.adopted ? L"\tadopted" : L"") + L"\r\n";
  const std::string bytes = StoredTextBytes(text);
  const std::wstring temp = Plain(folder_ + L"\\" + kTempName);
  const std::wstring path = Plain(folder_ + L"\\" + kVersionRecordName);
  // Hidden like the drive mark: the tree's bookkeeping, not a copy the user looks for.
  {
    UniqueFile file(
        CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_HIDDEN, nullptr));
    if (!file) return false;
    DWORD written = 0;
    if (!WriteFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) ||
        written != bytes.size()) {
      file.reset();
      DeleteFileW(temp.c_str());
      return false;
    }
    FlushFileBuffers(file.get());
  }
  if (MoveFileExW(temp.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return true;
  DeleteFileW(temp.c_str());
  return false;
}

const RecordedVersion* VersionRecord::Find(const std::wstring& name) const {
  for (const RecordedVersion& v : entries_)
    if (SameName(v.name, name)) return &v;
  return nullptr;
}

bool VersionRecord::IsVersionOf(const std::wstring& name, const std::wstring& owner) const {
  const RecordedVersion* v = Find(name);
  return v && SameName(v->owner, owner);
}

bool VersionRecord::HasVersionsOf(const std::wstring& owner) const {
  return std::any_of(entries_.begin(), entries_.end(),
                     [&owner](const RecordedVersion& v) { return SameName(v.owner, owner); });
}

void VersionRecord::Set(const std::wstring& name, const std::wstring& owner, int number, bool adopted) {
  changed_ = true;
  moved_.push_back(name);
  for (RecordedVersion& v : entries_) {
    if (!SameName(v.name, name)) continue;
    v = RecordedVersion{name, owner, number, adopted};
    return;
  }
  entries_.push_back(RecordedVersion{name, owner, number, adopted});
}

void VersionRecord::Rename(const std::wstring& from, const std::wstring& to, int number) {
  const RecordedVersion* v = Find(from);
  if (!v) return;
  const std::wstring owner = v->owner;
  const bool adopted = v->adopted;
  Erase(from);
  Set(to, owner, number, adopted);
}

void VersionRecord::AgeUnmoved(const std::wstring& owner) {
  for (RecordedVersion& v : entries_) {
    if (!SameName(v.owner, owner)) continue;
    if (std::any_of(moved_.begin(), moved_.end(), [&v](const std::wstring& m) { return SameName(m, v.name); }))
      continue;
    ++v.number;
    changed_ = true;
  }
}

void VersionRecord::Erase(const std::wstring& name) {
  for (auto it = entries_.begin(); it != entries_.end(); ++it) {
    if (!SameName(it->name, name)) continue;
    entries_.erase(it);
    changed_ = true;
    return;
  }
}

bool ReadVersionRecord(const std::wstring& folder, const std::wstring& sourceFolder, VersionRecord& record) {
  if (record.Load(folder)) return true;

  // The files of the folder, by upper-case name.
  std::map<std::wstring, FileFacts> files;
  WIN32_FIND_DATAW found;
  UniqueFind search(FindFirstFileW(Plain(folder + L"\\*").c_str(), &found));
  for (bool more = search.valid(); more; more = FindNextFileW(search.get(), &found)) {
    if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
    const std::wstring name = found.cFileName;
    if (name.compare(0, 3, L"cv~") == 0) continue;
    files[Upper(name)] = FileFacts{name, found.ftCreationTime, found.ftLastWriteTime};
  }
  auto realSource = [sourceFolder](const std::wstring& name) {
    if (sourceFolder.empty()) return false;
    return GetFileAttributesW(Plain(sourceFolder + L"\\" + name).c_str()) != INVALID_FILE_ATTRIBUTES;
  };
  // A version of the copy before it in the chain: no newer, and copied before that content was written.
  auto follows = [](const FileFacts& version, const FileFacts& before) {
    return CompareFileTime(&version.written, &before.written) <= 0 &&
           CompareFileTime(&version.created, &before.written) <= 0;
  };

  std::set<std::wstring> contested;
  std::map<std::wstring, std::wstring> claimedBy;  // upper-case version name -> owner
  auto claim = [&](const std::wstring& key, const FileFacts& facts, const std::wstring& owner, int number) {
    if (contested.count(key)) return false;
    const auto earlier = claimedBy.find(key);
    if (earlier != claimedBy.end()) {
      // Two copies' chains reach the same name: it is neither's for sure.
      record.Erase(facts.name);
      contested.insert(key);
      return false;
    }
    claimedBy[key] = owner;
    record.Set(facts.name, owner, number, true);
    return true;
  };
  for (const auto& item : files) {
    const FileFacts& copy = item.second;
    if (!VersionsBesideCopy(folder + L"\\" + copy.name)) continue;
    std::wstring name;
    // Version 0, kept alone with one version.
    if (VersionName(copy.name, 0, &name)) {
      const auto v = files.find(Upper(name));
      if (v != files.end() && !realSource(v->second.name) && follows(v->second, copy))
        claim(v->first, v->second, copy.name, 0);
    }
    const FileFacts* before = &copy;
    for (int k = 1; k <= kMostNumbers; ++k) {
      if (!VersionName(copy.name, static_cast<unsigned>(k), &name)) break;
      const auto v = files.find(Upper(name));
      if (v == files.end() || realSource(v->second.name) || !follows(v->second, *before)) break;
      if (!claim(v->first, v->second, copy.name, k)) break;
      before = &v->second;
    }
  }
  // A name with versions of its own is a copy, whatever chain reached it.
  std::vector<std::wstring> owners;
  for (const RecordedVersion& v : record.entries()) owners.push_back(v.owner);
  for (const std::wstring& owner : owners) record.Erase(owner);
  return false;
}
