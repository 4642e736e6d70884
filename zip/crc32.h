#pragma once
// The Zip CRC-32 (reflected, polynomial 0xEDB88320), kept by the encoder's input and the decoder's output.

#include <cstddef>
#include <cstdint>

constexpr uint32_t kCrc32Start = 0xFFFFFFFFu;  // the register before the first byte

// Adds n bytes to the register c; the CRC-32 is the register complemented (crc32_value).
uint32_t crc32_add(uint32_t c, const uint8_t* p, size_t n);

inline uint32_t crc32_value(uint32_t c) { return c ^ 0xFFFFFFFFu; }
