#include "version_record.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>

#include "handles.h"
#include "paths.h"
#include "version_names.h"

namespace {

// The first line of a record; a record that begins otherwise is of a later version and is read as no
// record at all, which only makes the writer more careful.
const char kHeader[] = "# versions 1";
const char kTempName[] = "cv~versions.new";
constexpr int kMostNumbers = 99;
// A record is a few lines per file; a larger file is not one of ours.
constexpr DWORD kMostRecordBytes = 4u << 20;

std::string Upper(const std::string& s) {
  std::string key = s;
  if (!key.empty()) CharUpperBuffA(&key[0], static_cast<DWORD>(key.size()));
  return key;
}

bool SameName(const std::string& a, const std::string& b) { return lstrcmpiA(a.c_str(), b.c_str()) == 0; }

bool ReadWhole(const std::string& path, std::string& text) {
  UniqueFile file(CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, 0, nullptr));
  if (!file) return false;
  const DWORD size = GetFileSize(file.get(), nullptr);
  if (size == INVALID_FILE_SIZE || size > kMostRecordBytes) return false;
  text.resize(size);
  DWORD got = 0;
  if (size && (!ReadFile(file.get(), &text[0], size, &got, nullptr) || got != size)) return false;
  return true;
}

struct FileFacts {
  std::string name;
  FILETIME created{};
  FILETIME written{};
};

}  // namespace

bool VersionRecord::Load(const char* folder) {
  folder_ = folder;
  entries_.clear();
  moved_.clear();
  changed_ = false;
  std::string text;
  if (!ReadWhole(folder_ + "\\" + kVersionRecordName, text)) return false;
  size_t at = 0;
  bool first = true;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(at, end - at);
    at = end + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (first) {
      first = false;
      if (line != kHeader) {
        entries_.clear();
        return false;
      }
      continue;
    }
    // name TAB owner TAB number; a line that does not read so is skipped.
    const size_t tab1 = line.find('\t');
    const size_t tab2 = tab1 == std::string::npos ? tab1 : line.find('\t', tab1 + 1);
    if (tab2 == std::string::npos || tab1 == 0 || tab2 == tab1 + 1) continue;
    RecordedVersion v;
    v.name = line.substr(0, tab1);
    v.owner = line.substr(tab1 + 1, tab2 - tab1 - 1);
    v.number = std::atoi(line.c_str() + tab2 + 1);
    v.adopted = line.find("\tadopted", tab2) != std::string::npos;
    entries_.push_back(v);
  }
  return !first;
}

bool VersionRecord::Save() const {
  std::string text = std::string(kHeader) + "\r\n";
  for (const RecordedVersion& v : entries_)
    text += v.name + "\t" + v.owner + "\t" + std::to_string(v.number) + (v.adopted ? "\tadopted" : "") + "\r\n";
  const std::string temp = folder_ + "\\" + kTempName;
  const std::string path = folder_ + "\\" + kVersionRecordName;
  // Hidden like the drive mark: the tree's bookkeeping, not a copy the user looks for.
  {
    UniqueFile file(
        CreateFileA(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_HIDDEN, nullptr));
    if (!file) return false;
    DWORD written = 0;
    if (!WriteFile(file.get(), text.data(), static_cast<DWORD>(text.size()), &written, nullptr) ||
        written != text.size()) {
      file.reset();
      DeleteFileA(temp.c_str());
      return false;
    }
    FlushFileBuffers(file.get());
  }
  if (MoveFileExA(temp.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return true;
  DeleteFileA(temp.c_str());
  return false;
}

const RecordedVersion* VersionRecord::Find(const std::string& name) const {
  for (const RecordedVersion& v : entries_)
    if (SameName(v.name, name)) return &v;
  return nullptr;
}

bool VersionRecord::IsVersionOf(const std::string& name, const std::string& owner) const {
  const RecordedVersion* v = Find(name);
  return v && SameName(v->owner, owner);
}

void VersionRecord::Set(const std::string& name, const std::string& owner, int number, bool adopted) {
  changed_ = true;
  moved_.push_back(name);
  for (RecordedVersion& v : entries_) {
    if (!SameName(v.name, name)) continue;
    v = RecordedVersion{name, owner, number, adopted};
    return;
  }
  entries_.push_back(RecordedVersion{name, owner, number, adopted});
}

void VersionRecord::Rename(const std::string& from, const std::string& to, int number) {
  const RecordedVersion* v = Find(from);
  if (!v) return;
  const std::string owner = v->owner;
  const bool adopted = v->adopted;
  Erase(from);
  Set(to, owner, number, adopted);
}

void VersionRecord::AgeUnmoved(const std::string& owner) {
  for (RecordedVersion& v : entries_) {
    if (!SameName(v.owner, owner)) continue;
    if (std::any_of(moved_.begin(), moved_.end(), [&v](const std::string& m) { return SameName(m, v.name); })) continue;
    ++v.number;
    changed_ = true;
  }
}

void VersionRecord::Erase(const std::string& name) {
  for (auto it = entries_.begin(); it != entries_.end(); ++it) {
    if (!SameName(it->name, name)) continue;
    entries_.erase(it);
    changed_ = true;
    return;
  }
}

bool ReadVersionRecord(const char* folder, const char* sourceFolder, VersionRecord& record) {
  if (record.Load(folder)) return true;

  // The files of the folder, by upper-case name.
  std::map<std::string, FileFacts> files;
  WIN32_FIND_DATAA found;
  UniqueFind search(FindFirstFileA((std::string(folder) + "\\*").c_str(), &found));
  for (bool more = search.valid(); more; more = FindNextFileA(search.get(), &found)) {
    if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
    const std::string name = found.cFileName;
    if (name.compare(0, 3, "cv~") == 0) continue;
    files[Upper(name)] = FileFacts{name, found.ftCreationTime, found.ftLastWriteTime};
  }
  auto realSource = [sourceFolder](const std::string& name) {
    if (!sourceFolder || !sourceFolder[0]) return false;
    return GetFileAttributesA((std::string(sourceFolder) + "\\" + name).c_str()) != INVALID_FILE_ATTRIBUTES;
  };
  // A version of the copy before it in the chain: no newer, and copied before that content was written.
  auto follows = [](const FileFacts& version, const FileFacts& before) {
    return CompareFileTime(&version.written, &before.written) <= 0 &&
           CompareFileTime(&version.created, &before.written) <= 0;
  };

  std::set<std::string> contested;
  std::map<std::string, std::string> claimedBy;  // upper-case version name -> owner
  auto claim = [&](const std::string& key, const FileFacts& facts, const std::string& owner, int number) {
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
    if (!VersionsBesideCopy((std::string(folder) + "\\" + copy.name).c_str())) continue;
    char name[kPathBytes];
    // Version 0, kept alone with one version.
    if (VersionName(copy.name.c_str(), 0, name)) {
      const auto v = files.find(Upper(name));
      if (v != files.end() && !realSource(v->second.name) && follows(v->second, copy))
        claim(v->first, v->second, copy.name, 0);
    }
    const FileFacts* before = &copy;
    for (int k = 1; k <= kMostNumbers; ++k) {
      if (!VersionName(copy.name.c_str(), static_cast<unsigned>(k), name)) break;
      const auto v = files.find(Upper(name));
      if (v == files.end() || realSource(v->second.name) || !follows(v->second, *before)) break;
      if (!claim(v->first, v->second, copy.name, k)) break;
      before = &v->second;
    }
  }
  // A name with versions of its own is a copy, whatever chain reached it.
  std::vector<std::string> owners;
  for (const RecordedVersion& v : record.entries()) owners.push_back(v.owner);
  for (const std::string& owner : owners) record.Erase(owner);
  return false;
}
