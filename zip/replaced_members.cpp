#include "replaced_members.h"

#include <new>

#include "member_names.h"

uint64_t archived_bytes(const zip_entry& member) {
  uint64_t bytes = uint64_t{kLocalHeaderBytes} + member.name_length + member.local_extra_length +
                   member.compressed_size + central_header_bytes(member);
  if (member.local_flags & kFlagDescriptor) bytes += kDescriptorBytes;
  return bytes;
}

replaced_members::~replaced_members() {
  for (size_t i = 0; i < count_; ++i) free_entry(members_[i]);
  delete[] members_;
}

bool replaced_members::reserve(size_t most) {
  if (most <= capacity_) return true;
  zip_entry** members = new (std::nothrow) zip_entry*[most];
  if (!members || !names_.reserve(most)) {
    delete[] members;
    return false;
  }
  for (size_t i = 0; i < count_; ++i) members[i] = members_[i];
  delete[] members_;
  members_ = members;
  capacity_ = most;
  return true;
}

bool replaced_members::hold(zip_entry* member, const wchar_t* text) {
  if (count_ >= capacity_ || !names_.add(*member, text, static_cast<uint32_t>(count_))) return false;
  member->next = nullptr;
  members_[count_++] = member;
  held_++;
  return true;
}

bool replaced_members::drop_replaced_by(const zip_entry& added, uint64_t& freed_bytes) {
  freed_bytes = 0;
  if (held_ == 0) return false;
  wchar_t text[kMaxNameBytes + 1];
  uint32_t tag = 0;
  if (!unicode_member_name(added, text) || !names_.tag_of(text, tag) || tag >= count_ || !members_[tag]) return false;
  freed_bytes = archived_bytes(*members_[tag]);
  free_entry(members_[tag]);
  members_[tag] = nullptr;
  held_--;
  return true;
}

zip_entry* replaced_members::take_next() {
  while (next_ < count_) {
    zip_entry* member = members_[next_];
    members_[next_++] = nullptr;
    if (member) {
      held_--;
      return member;
    }
  }
  return nullptr;
}
