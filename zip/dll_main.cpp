// The entry of zip.dll: state set up at load and freed at unload, and the exports.

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "compress.h"
#include "member_access.h"
#include "zip_exports.h"

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) {
    DisableThreadLibraryCalls(instance);
    return library_attach() ? TRUE : FALSE;
  }
  if (reason == DLL_PROCESS_DETACH) library_detach();
  return TRUE;
}

// Exported as "compress", ordinal 2 (zip.def); the callee removes the argument, as the caller expects.
extern "C" int32_t WINAPI compress(const char* backup_root) { return compress_backup(backup_root); }

// Exported as "compress_w", ordinal 8 (zip.def).
extern "C" int32_t WINAPI compress_w(const WCHAR* backup_root) { return compress_backup(backup_root); }

// Exported as "zip_list_members", ordinal 3, and "zip_extract_member", ordinal 4 (zip.def).
extern "C" int32_t WINAPI zip_list_members(const char* archive_path, ZipMemberCallback each, void* context) {
  return list_members(archive_path, each, context);
}

extern "C" int32_t WINAPI zip_extract_member(const char* archive_path, const char* member_name,
                                             const char* target_path) {
  return extract_member(archive_path, member_name, target_path);
}

// Exported as "zip_extract_member_at", ordinal 5, and "zip_list_members_w", ordinal 6 (zip.def).
extern "C" int32_t WINAPI zip_extract_member_at(const WCHAR* archive_path, uint32_t index, const WCHAR* target_path) {
  return extract_member_at(archive_path, index, target_path);
}

extern "C" int32_t WINAPI zip_list_members_w(const WCHAR* archive_path, ZipMemberCallback each, void* context) {
  return list_members(archive_path, each, context);
}

// Exported as "zip_extract_rows_w", ordinal 7 (zip.def).
extern "C" int32_t WINAPI zip_extract_rows_w(const WCHAR* archive_path, ZipRowTarget* rows, uint32_t count,
                                             ZipRowDoneCallback done, void* context) {
  return extract_rows(archive_path, rows, count, done, context);
}

// The callers load these by the types of the public header: a change of one must not go unseen.
static_assert(std::is_same_v<decltype(&compress), ZipCompressFn>);
static_assert(std::is_same_v<decltype(&compress_w), ZipCompressWideFn>);
static_assert(std::is_same_v<decltype(&zip_list_members), ZipListMembersFn>);
static_assert(std::is_same_v<decltype(&zip_extract_member), ZipExtractMemberFn>);
static_assert(std::is_same_v<decltype(&zip_extract_member_at), ZipExtractMemberAtFn>);
static_assert(std::is_same_v<decltype(&zip_list_members_w), ZipListMembersWideFn>);
static_assert(std::is_same_v<decltype(&zip_extract_rows_w), ZipExtractRowsFn>);
// Callers built with an earlier form of the record read their part at the same offsets.
static_assert(offsetof(ZipMemberInfo, wide_name) == 288);
static_assert(offsetof(ZipMemberInfo, size64) == 808);
static_assert(offsetof(ZipMemberInfo, write_time) == 824);
static_assert(offsetof(ZipMemberInfo, full_name) == 832);
