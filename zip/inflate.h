#pragma once
// The decoder of member data: Deflate (method 8, all three block types) and stored data (method 0).
// It reads the data from a source in chunks and hands the output to a sink in chunks, keeping only the
// last 32 KiB of output for back-references: memory is bounded whatever the member's size. A stream
// that does not follow the format is refused, and nothing is read or written outside its buffers
// whatever the input; like other decoders it ignores bytes after the final block and takes a
// literal/length code of one symbol.

#include <cstddef>
#include <cstdint>

// Where the member data comes from.
class inflate_source {
 public:
  // Up to max bytes into buf; result the count, 0 at the end of the data, -1 when a read failed.
  virtual int64_t read(uint8_t* buf, uint32_t max) = 0;

 protected:
  ~inflate_source() = default;
};

// Where the decoded bytes go.
class inflate_sink {
 public:
  // False when the n bytes could not be taken: decoding stops.
  virtual bool put(const uint8_t* data, size_t n) = 0;

 protected:
  ~inflate_sink() = default;
};

// A sink that keeps nothing: decoding then only counts the output and keeps its CRC-32.
class discard_sink final : public inflate_sink {
 public:
  bool put(const uint8_t*, size_t) override { return true; }
};

enum inflate_status {
  kInflateOk = 0,
  kInflateBadMethod,        // neither stored nor Deflate
  kInflateBadBlockType,     // block type 3
  kInflateBadStoredLength,  // a stored block's length and its complement disagree
  kInflateBadCodeLengths,   // code lengths that do not describe a usable code, or a bad repeat
  kInflateBadSymbol,        // a code with no symbol, or symbols 286, 287, 30, 31
  kInflateBadDistance,      // a distance before the start of the output
  kInflateTruncated,        // the data ends before the final block does
  kInflateTooLong,          // more output than expected
  kInflateReadFailed,
  kInflateWriteFailed,
  kInflateNoMemory,
};

struct inflate_result {
  inflate_status status;
  uint64_t size;   // bytes handed to the sink
  uint32_t crc32;  // of those bytes
};

struct inflate_state;

// Holds the buffers and tables of one decoding at a time; keep one to decode many members.
class inflater {
 public:
  inflater();
  ~inflater();
  inflater(const inflater&) = delete;
  inflater& operator=(const inflater&) = delete;

  // Decodes the whole of source as member data of method (0 or 8), never producing more than
  // expected_size bytes. Success needs the final block; what follows it is not read.
  // The output size and CRC-32 are for the caller to compare with what the member states.
  inflate_result run(uint16_t method, inflate_source& source, inflate_sink& sink, uint64_t expected_size);

 private:
  inflate_state* state_;
};
