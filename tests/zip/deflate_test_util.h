#pragma once
// Helpers for the encoder's tests: files on the test drive T:, and one member encoded the way the
// archive writer drives the encoder.

#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "deflate.h"
#include "deflate_state.h"
#include "handles.h"

namespace testutil {

// The encoder state that the tests drive piece by piece.
inline deflate_state& state() {
  static deflate_state* s = deflate_state_create();
  return *s;
}

// Bitwise CRC-32 (reflected, polynomial 0xEDB88320), independent of the table in the library.
inline uint32_t reference_crc(const std::vector<uint8_t>& bytes) {
  uint32_t c = 0xFFFFFFFFu;
  for (uint8_t b : bytes) {
    c ^= b;
    for (int k = 0; k < 8; k++) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1)));
  }
  return ~c;
}

inline std::string t_path(const std::string& name) { return "T:\\" + name; }

inline bool write_file(const std::string& path, const std::vector<uint8_t>& data) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  size_t n = data.empty() ? 0 : std::fwrite(data.data(), 1, data.size(), f);
  std::fclose(f);
  return n == data.size();
}

inline std::vector<uint8_t> read_file(const std::string& path) {
  std::vector<uint8_t> out;
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return out;
  uint8_t buf[65536];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.insert(out.end(), buf, buf + n);
  std::fclose(f);
  return out;
}

struct Encoded {
  std::vector<uint8_t> data;  // the member data, without the placeholder in front
  uint16_t method = 8;
  uint16_t flags = 0;
  uint64_t reported = 0;  // the member data bytes deflate_encode reported
  uint32_t crc = 0;
  uint64_t bytes_read = 0;
  bool write_failed = false;
  bool read_failed = false;
};

// Bytes put in front of the member data, as the local header is in an archive: the whole-member
// store needs an output that can be positioned one byte back.
constexpr size_t kPlaceholderBytes = 30;

// With state, the member is encoded with that state; else with the library's own.
inline Encoded encode(const std::vector<uint8_t>& input, const std::string& name = "member",
                      deflate_state* state = nullptr) {
  Encoded e;
  std::string in_path = t_path(name + ".in"), out_path = t_path(name + ".out");
  if (!write_file(in_path, input)) return e;
  UniqueHFile src(_lopen(in_path.c_str(), OF_READ));
  UniqueHFile out(_lcreat(out_path.c_str(), 0));
  char placeholder[kPlaceholderBytes] = {};
  _lwrite(out.get(), placeholder, kPlaceholderBytes);
  const deflate_result r = state ? deflate_encode(*state, src.get(), out.get(), kDeflateLevel, &e.method, &e.flags)
                                 : deflate_encode(src.get(), out.get(), kDeflateLevel, &e.method, &e.flags);
  e.reported = r.data_bytes;
  e.write_failed = r.write_failed;
  e.read_failed = r.read_failed;
  e.crc = r.crc32;
  e.bytes_read = r.bytes_read;
  src.reset();
  out.reset();
  std::vector<uint8_t> all = read_file(out_path);
  if (all.size() >= kPlaceholderBytes) e.data.assign(all.begin() + kPlaceholderBytes, all.end());
  DeleteFileA(in_path.c_str());
  DeleteFileA(out_path.c_str());
  return e;
}

// Deterministic pseudo-random bytes (xorshift), so that failures repeat.
inline std::vector<uint8_t> random_bytes(size_t n, uint32_t seed) {
  std::vector<uint8_t> out(n);
  uint32_t x = seed ? seed : 1;
  for (size_t i = 0; i < n; i++) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    out[i] = static_cast<uint8_t>(x >> 24);
  }
  return out;
}

// English-like text made of a small vocabulary, deterministic.
inline std::vector<uint8_t> text_bytes(size_t n, uint32_t seed) {
  static const char* words[] = {"the",    "backup", "of",       "a",       "file",   "is",          "kept",
                                "in",     "older",  "versions", "and",     "copied", "when",        "quiet",
                                "folder", "drive",  "monitor",  "archive", "daily",  "compression", "configuration",
                                "to",     "with",   "for",      "every"};
  std::vector<uint8_t> out;
  uint32_t x = seed ? seed : 7;
  while (out.size() < n) {
    x = x * 1103515245u + 12345u;
    const char* w = words[(x >> 16) % (sizeof words / sizeof words[0])];
    for (const char* p = w; *p && out.size() < n; p++) out.push_back(static_cast<uint8_t>(*p));
    if (out.size() < n) out.push_back((x >> 8) % 11 == 0 ? '\n' : ' ');
  }
  return out;
}

inline std::vector<uint8_t> concat(std::initializer_list<std::vector<uint8_t>> parts) {
  std::vector<uint8_t> out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

inline std::vector<uint8_t> bytes_of(const char* s) { return std::vector<uint8_t>(s, s + std::strlen(s)); }

// Bytes with few distinct values and matches of all lengths, like a program's tables.
inline std::vector<uint8_t> binary_like(size_t n, uint32_t seed) {
  std::vector<uint8_t> random = random_bytes(n, seed);
  std::vector<uint8_t> out;
  size_t i = 0;
  while (out.size() < n) {
    uint8_t r = random[i++ % n];
    if (r < 40 && out.size() > 300) {
      size_t back = 1 + (random[i++ % n] * 7u) % 300, len = 3 + random[i++ % n] % 40;
      for (size_t k = 0; k < len && out.size() < n; k++) out.push_back(out[out.size() - back]);
    } else {
      out.push_back(r < 128 ? 0 : static_cast<uint8_t>(r & 0x1F));
    }
  }
  return out;
}

}  // namespace testutil
