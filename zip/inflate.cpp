#include "inflate.h"

#include <cstring>
#include <new>

#include "crc32.h"
#include "inflate_tables.h"

namespace {

constexpr uint32_t kWindowBytes = 32768;
constexpr uint32_t kOutChunkBytes = 256 * 1024;
constexpr uint32_t kCopySlackBytes = 8;  // a match copied by 8 bytes writes up to 7 past its end
constexpr uint32_t kInBufferBytes = 64 * 1024;
constexpr uint32_t kLongestMatch = 258;
constexpr uint32_t kLoadBytes = 8;  // one refill of the bit buffer reads 8 bytes
constexpr uint32_t kFixedDistBits = 5;

// The order in which a dynamic block sends the code lengths of the code length alphabet.
constexpr uint8_t kCodeLenOrder[kCodeLenSymbols] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};

inline uint64_t load64(const uint8_t* p) {
  uint64_t v;  // the targets are little-endian
  std::memcpy(&v, p, sizeof v);
  return v;
}

inline uint32_t low_bits(uint64_t v, uint32_t n) { return static_cast<uint32_t>(v) & ((1u << n) - 1); }

enum step_result { kStepMore, kStepEnd, kStepFailed };

}  // namespace

struct inflate_state {
  uint8_t out[kWindowBytes + kOutChunkBytes + kCopySlackBytes];
  uint8_t in[kInBufferBytes];
  uint32_t litlen[kLitLenTableEntries];
  uint32_t dist[kDistTableEntries];
  uint32_t codelen[kCodeLenTableEntries];
  uint32_t fixed_litlen[kLitLenTableEntries];
  uint32_t fixed_dist[kDistTableEntries];

  // One run.
  inflate_source* source;
  inflate_sink* sink;
  const uint8_t* next;  // unread input in the buffer
  const uint8_t* end;
  bool source_done;
  bool read_failed;
  uint64_t bits;  // the next bits of the stream, first bit lowest; bits above count agree with the stream
  uint32_t count;
  uint32_t phantom;  // zero bits put at the top of bits after the data ended; count must not drop below
  uint8_t* put;      // next output byte
  uint8_t* flushed;  // output before this has gone to the sink
  uint64_t base;     // output offset of out[0]
  uint64_t expected;
  uint32_t crc;

  uint8_t* out_end() { return out + kWindowBytes + kOutChunkBytes; }
  uint64_t produced() const { return base + static_cast<uint64_t>(put - out); }

  // Keeps the unread input and reads more behind it. False when nothing more came.
  bool fill_input() {
    size_t keep = static_cast<size_t>(end - next);
    std::memmove(in, next, keep);
    next = in;
    end = in + keep;
    if (source_done) return false;
    uint32_t room = static_cast<uint32_t>(kInBufferBytes - keep);
    int64_t got = source->read(in + keep, room);
    if (got <= 0 || got > room) {
      read_failed = got != 0;
      source_done = true;
      return false;
    }
    end += got;
    return true;
  }

  // At least 49 bits in the buffer; past the end of the data they are zeros counted in phantom.
  void refill_slow() {
    while (count <= 48) {
      if (next == end) fill_input();
      if (next == end) {
        phantom += 8;
      } else {
        bits |= static_cast<uint64_t>(*next++) << count;
      }
      count += 8;
    }
  }

  // Requires: at least kLoadBytes unread bytes in the buffer. Leaves 56 to 63 bits.
  void refill_fast() {
    bits |= load64(next) << count;
    next += (63 - count) >> 3;
    count |= 56;
  }

  void consume(uint32_t n) {
    bits >>= n;
    count -= n;
  }
  uint32_t take(uint32_t n) {
    uint32_t v = low_bits(bits, n);
    consume(n);
    return v;
  }
  bool truncated() const { return count < phantom; }

  bool flush() {
    size_t n = static_cast<size_t>(put - flushed);
    if (n == 0) return true;
    crc = crc32_add(crc, flushed, n);
    flushed = put;
    return sink->put(put - n, n);
  }

  // Room for n more bytes (n at most kLongestMatch): the output goes to the sink and the window
  // moves to the front when the buffer is full.
  inflate_status make_room(uint32_t n) {
    if (static_cast<size_t>(out_end() - put) < n) {
      if (!flush()) return kInflateWriteFailed;
      size_t held = static_cast<size_t>(put - out);
      std::memmove(out, put - kWindowBytes, kWindowBytes);
      base += held - kWindowBytes;
      put = flushed = out + kWindowBytes;
    }
    if (expected - produced() < n) return kInflateTooLong;
    return kInflateOk;
  }

  // Where output must stop for now: the end of the buffer or the expected size, whichever is first.
  uint8_t* output_cap() {
    uint64_t allowed = expected - produced();
    size_t room = static_cast<size_t>(out_end() - put);
    return allowed < room ? put + allowed : out_end();
  }

  static void copy_match(uint8_t* to, uint32_t distance, uint32_t length) {
    const uint8_t* from = to - distance;
    uint8_t* stop = to + length;
    if (distance >= 8) {
      do {
        std::memcpy(to, from, 8);
        to += 8;
        from += 8;
      } while (to < stop);
    } else if (distance == 1) {
      std::memset(to, *from, length);
    } else {
      do *to++ = *from++;
      while (to < stop);
    }
  }

  // One literal/length code and what follows it, from the bits in the buffer (48 are enough).
  step_result step(const uint32_t* lt, const uint32_t* dt, uint8_t* cap, inflate_status& status) {
    uint32_t e = lt[low_bits(bits, kLitLenPrimaryBits)];
    if (entry_kind_of(e) == kEntryLink) {
      consume(entry_bits(e));
      e = lt[entry_value(e) + low_bits(bits, entry_extra(e))];
    }
    uint32_t kind = entry_kind_of(e);
    consume(entry_bits(e));
    if (kind == kEntryLiteral) {
      if (put == cap) {
        status = kInflateTooLong;
        return kStepFailed;
      }
      *put++ = static_cast<uint8_t>(entry_value(e));
      return kStepMore;
    }
    if (kind == kEntryEnd) return kStepEnd;
    if (kind != kEntryLength) {
      status = kInflateBadSymbol;
      return kStepFailed;
    }
    uint32_t length = entry_value(e) + take(entry_extra(e));
    uint32_t d = dt[low_bits(bits, kDistPrimaryBits)];
    if (entry_kind_of(d) == kEntryLink) {
      consume(entry_bits(d));
      d = dt[entry_value(d) + low_bits(bits, entry_extra(d))];
    }
    if (entry_kind_of(d) != kEntryLength) {
      status = kInflateBadSymbol;
      return kStepFailed;
    }
    consume(entry_bits(d));
    uint32_t distance = entry_value(d) + take(entry_extra(d));
    if (distance > static_cast<size_t>(put - out)) {
      status = kInflateBadDistance;
      return kStepFailed;
    }
    if (length > static_cast<size_t>(cap - put)) {
      status = kInflateTooLong;
      return kStepFailed;
    }
    copy_match(put, distance, length);
    put += length;
    return kStepMore;
  }

  inflate_status huffman_block(const uint32_t* lt, const uint32_t* dt) {
    inflate_status status = kInflateOk;
    for (;;) {
      if (static_cast<size_t>(end - next) < kLoadBytes && !source_done) fill_input();
      if (static_cast<size_t>(out_end() - put) < kLongestMatch) {
        // Less than a match's room before the expected size is no fault yet: the steps below tell.
        inflate_status s = make_room(kLongestMatch);
        if (s != kInflateOk && s != kInflateTooLong) return s;
      }
      uint8_t* cap = output_cap();
      while (static_cast<size_t>(end - next) >= kLoadBytes && static_cast<size_t>(cap - put) >= kLongestMatch) {
        refill_fast();
        step_result r = step(lt, dt, cap, status);
        if (r == kStepMore) continue;
        return r == kStepEnd ? kInflateOk : status;
      }
      // The buffer is full: the window moves first, or a long match would be taken for too long.
      if (static_cast<size_t>(out_end() - put) < kLongestMatch) continue;
      // Near the end of the input or of the expected output: one step at a time, with every check.
      refill_slow();
      step_result r = step(lt, dt, cap, status);
      if (truncated()) return kInflateTruncated;
      if (r == kStepEnd) return kInflateOk;
      if (r == kStepFailed) return status;
    }
  }

  inflate_status stored_block() {
    consume(count & 7);
    refill_slow();
    uint32_t length = take(16);
    uint32_t complement = take(16);
    if (truncated()) return kInflateTruncated;
    if (length != (~complement & 0xFFFF)) return kInflateBadStoredLength;
    // Whole bytes still in the bit buffer first, then straight from the input buffer.
    while (length > 0 && count > phantom) {
      if (inflate_status s = make_room(1)) return s;
      *put++ = static_cast<uint8_t>(take(8));
      length--;
    }
    if (length == 0) return kInflateOk;
    if (phantom > 0) return kInflateTruncated;
    bits = 0;
    count = 0;
    while (length > 0) {
      if (next == end && !fill_input()) return kInflateTruncated;
      if (inflate_status s = make_room(1)) return s;
      size_t n = length;
      if (n > static_cast<size_t>(end - next)) n = static_cast<size_t>(end - next);
      size_t room = static_cast<size_t>(output_cap() - put);
      if (n > room) n = room;
      std::memcpy(put, next, n);
      put += n;
      next += n;
      length -= static_cast<uint32_t>(n);
    }
    return kInflateOk;
  }

  inflate_status dynamic_tables() {
    refill_slow();
    uint32_t litlen_count = take(5) + 257;
    uint32_t dist_count = take(5) + 1;
    uint32_t codelen_count = take(4) + 4;
    if (litlen_count > 286 || dist_count > 30) return kInflateBadCodeLengths;
    uint8_t codelen_lengths[kCodeLenSymbols] = {};
    for (uint32_t i = 0; i < codelen_count; i++) {
      refill_slow();
      codelen_lengths[kCodeLenOrder[i]] = static_cast<uint8_t>(take(3));
    }
    if (truncated()) return kInflateTruncated;
    if (!build_table(codelen_lengths, kCodeLenSymbols, kCodeLenPrimaryBits, kCodeComplete, codelen_symbol_entries(),
                     codelen))
      return kInflateBadCodeLengths;

    uint8_t code_lengths[286 + 30] = {};
    uint32_t total = litlen_count + dist_count;
    for (uint32_t i = 0; i < total;) {
      refill_slow();
      uint32_t e = codelen[low_bits(bits, kCodeLenPrimaryBits)];
      if (entry_kind_of(e) != kEntryLiteral) return kInflateBadCodeLengths;
      consume(entry_bits(e));
      uint32_t symbol = entry_value(e);
      uint32_t repeat = 1;
      uint8_t value = 0;
      if (symbol < 16) {
        value = static_cast<uint8_t>(symbol);
      } else if (symbol == 16) {
        if (i == 0) return kInflateBadCodeLengths;
        value = code_lengths[i - 1];
        repeat = 3 + take(2);
      } else if (symbol == 17) {
        repeat = 3 + take(3);
      } else {
        repeat = 11 + take(7);
      }
      if (truncated()) return kInflateTruncated;
      if (repeat > total - i) return kInflateBadCodeLengths;
      while (repeat-- > 0) code_lengths[i++] = value;
    }
    if (code_lengths[256] == 0) return kInflateBadCodeLengths;  // no end-of-block code
    // A single literal/length code of one bit is allowed, as for distances: it can only be the end code.
    if (!build_table(code_lengths, static_cast<int>(litlen_count), kLitLenPrimaryBits, kCodeCompleteOrSmall,
                     litlen_symbol_entries(), litlen) ||
        !build_table(code_lengths + litlen_count, static_cast<int>(dist_count), kDistPrimaryBits, kCodeCompleteOrSmall,
                     dist_symbol_entries(), dist))
      return kInflateBadCodeLengths;
    return kInflateOk;
  }

  inflate_status deflate_stream() {
    for (;;) {
      refill_slow();
      uint32_t last = take(1);
      uint32_t type = take(2);
      if (truncated()) return kInflateTruncated;
      inflate_status s;
      if (type == 0) {
        s = stored_block();
      } else if (type == 1) {
        s = huffman_block(fixed_litlen, fixed_dist);
      } else if (type == 2) {
        s = dynamic_tables();
        if (s == kInflateOk) s = huffman_block(litlen, dist);
      } else {
        s = kInflateBadBlockType;
      }
      if (s != kInflateOk) return s;
      if (last) break;
    }
    // What follows the final block is no part of the stream: it is left unread, as other decoders do.
    consume(count & 7);
    if (truncated()) return kInflateTruncated;
    return kInflateOk;
  }

  inflate_status stored_member() {
    for (;;) {
      int64_t got = source->read(in, kInBufferBytes);
      if (got == 0) return kInflateOk;
      if (got < 0 || got > kInBufferBytes) {
        read_failed = true;
        return kInflateReadFailed;
      }
      if (static_cast<uint64_t>(got) > expected - base) return kInflateTooLong;
      crc = crc32_add(crc, in, static_cast<size_t>(got));
      base += static_cast<uint64_t>(got);
      if (!sink->put(in, static_cast<size_t>(got))) return kInflateWriteFailed;
    }
  }
};

inflater::inflater() : state_(new (std::nothrow) inflate_state) {
  if (!state_) return;
  uint8_t lengths[kLitLenSymbols];
  for (int s = 0; s < kLitLenSymbols; s++) lengths[s] = s < 144 ? 8 : s < 256 ? 9 : s < 280 ? 7 : 8;
  build_table(lengths, kLitLenSymbols, kLitLenPrimaryBits, kCodeComplete, litlen_symbol_entries(),
              state_->fixed_litlen);
  for (int s = 0; s < kDistSymbols; s++) lengths[s] = kFixedDistBits;
  build_table(lengths, kDistSymbols, kDistPrimaryBits, kCodeComplete, dist_symbol_entries(), state_->fixed_dist);
}

inflater::~inflater() { delete state_; }

inflate_result inflater::run(uint16_t method, inflate_source& source, inflate_sink& sink, uint64_t expected_size) {
  inflate_result result = {kInflateNoMemory, 0, 0};
  inflate_state* d = state_;
  if (!d) return result;
  d->source = &source;
  d->sink = &sink;
  d->next = d->end = d->in;
  d->source_done = d->read_failed = false;
  d->bits = 0;
  d->count = d->phantom = 0;
  d->put = d->flushed = d->out;
  d->base = 0;
  d->expected = expected_size;
  d->crc = kCrc32Start;

  if (method == 0) {
    result.status = d->stored_member();
  } else if (method == 8) {
    result.status = d->deflate_stream();
    if (result.status == kInflateOk && !d->flush()) result.status = kInflateWriteFailed;
  } else {
    result.status = kInflateBadMethod;
  }
  if (d->read_failed) result.status = kInflateReadFailed;
  result.size = method == 0 ? d->base : static_cast<uint64_t>(d->flushed - d->out) + d->base;
  result.crc32 = crc32_value(d->crc);
  return result;
}
