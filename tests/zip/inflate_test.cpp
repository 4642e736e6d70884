// The decoder: round trips through our own encoder, hand-built streams of every block form, and the
// malformed streams it must refuse without writing anything.
#include "inflate.h"

#include <gtest/gtest.h>

#include <string>

#include "crc32.h"
#include "deflate_test_util.h"
#include "inflate_test_util.h"

using namespace streams;

namespace {

uint32_t crc_of(const bytes& b) { return crc32_value(crc32_add(kCrc32Start, b.data(), b.size())); }

bytes repeated(size_t n, uint8_t v) { return bytes(n, v); }

bytes concat(bytes a, const bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

struct round_trip_case {
  const char* what;
  bytes input;
};

std::vector<round_trip_case> round_trip_cases() {
  using testutil::random_bytes;
  using testutil::text_bytes;
  return {
      {"empty", {}},
      {"one byte", {'a'}},
      {"text", text_bytes(300000, 2)},
      {"random", random_bytes(200000, 3)},
      {"one run", repeated(300000, 'z')},
      {"text then random", concat(text_bytes(60000, 4), random_bytes(40000, 5))},
      {"64 KiB less one", text_bytes(65535, 6)},
      {"64 KiB", text_bytes(65536, 7)},
      {"64 KiB and one", text_bytes(65537, 8)},
      {"past the output buffer", text_bytes(3 * 1024 * 1024 + 17, 9)},
      {"small alphabet",
       [] {
         bytes b = random_bytes(100000, 10);
         for (uint8_t& x : b) x &= 3;
         return b;
       }()},
  };
}

TEST(InflateRoundTrip, EveryEncodedMemberDecodesToItsInput) {
  for (const round_trip_case& c : round_trip_cases()) {
    SCOPED_TRACE(c.what);
    testutil::Encoded e = testutil::encode(c.input, "rt");
    ASSERT_FALSE(e.write_failed);
    for (uint32_t piece : {0x7FFFFFFFu, 1u, 7u, 4093u}) {
      SCOPED_TRACE(piece);
      decoded d = decode(e.data, c.input.size(), e.method, piece);
      ASSERT_EQ(kInflateOk, d.result.status);
      EXPECT_EQ(c.input.size(), d.result.size);
      EXPECT_EQ(e.crc, d.result.crc32);
      EXPECT_TRUE(d.out == c.input);
      if (c.input.size() > 100000) break;  // byte by byte is slow; the small cases cover it
    }
  }
}

TEST(InflateRoundTrip, OneByteLessThanTheMemberIsRefused) {
  bytes input = testutil::text_bytes(100000, 11);
  testutil::Encoded e = testutil::encode(input, "short");
  decoded d = decode(e.data, input.size() - 1, e.method);
  EXPECT_EQ(kInflateTooLong, d.result.status);
  EXPECT_LE(d.out.size(), input.size() - 1);
}

// A hand-built stream and what must come of it.
struct stream_case {
  const char* what;
  bytes stream;
  inflate_status status;
  bytes output;  // when accepted
};

bytes stored_of(const std::vector<bytes>& blocks) {
  bit_stream s;
  for (size_t i = 0; i < blocks.size(); ++i) stored_block(s, i + 1 == blocks.size(), blocks[i]);
  return s.finish();
}

// Every literal, then every length code at its shortest and longest, each with a distance of every
// code; the longest distance comes after 32768 bytes of output.
std::vector<token> every_code() {
  std::vector<token> t;
  for (int i = 0; i < 256; ++i) t.push_back(lit(i));
  static const int lengths[] = {3,  4,  5,  6,   7,   8,   9,   10,  11,  12,  13,  14,  15,  16,  17, 18, 19,
                                22, 23, 26, 27,  30,  31,  34,  35,  42,  43,  50,  51,  58,  59,  66, 67, 82,
                                83, 98, 99, 114, 115, 130, 131, 162, 163, 194, 195, 226, 227, 257, 258};
  int k = 0;
  for (int len : lengths) t.push_back(match(len, 1 + (k++ % 256)));
  while (expand(t).size() < 32768) t.push_back(match(258, 256));
  static const int distances[] = {1,    2,     3,     4,     5,     6,     7,     8,     9,    12,   13,   16,
                                  17,   24,    25,    32,    33,    48,    49,    64,    65,   96,   97,   128,
                                  129,  192,   193,   256,   257,   384,   385,   512,   513,  768,  769,  1024,
                                  1025, 1536,  1537,  2048,  2049,  3072,  3073,  4096,  4097, 6144, 6145, 8192,
                                  8193, 12288, 12289, 16384, 16385, 24576, 24577, 32767, 32768};
  for (int d : distances) t.push_back(match(10, d));
  t.push_back(match(258, 32768));
  return t;
}

bytes fixed_of(const std::vector<token>& tokens) {
  bit_stream s;
  fixed_block(s, true, tokens);
  return s.finish();
}

// Lengths that use every code length from 1 to 15 for the literal/length code: a Fibonacci-like
// shape, complete. Symbols 0..14 get lengths 1..15, symbol 256 the last 15-bit code.
std::vector<uint8_t> deep_litlen() {
  std::vector<uint8_t> ll(257, 0);
  for (int s = 0; s < 15; ++s) ll[s] = static_cast<uint8_t>(s + 1);
  ll[256] = 15;
  return ll;
}

bytes dynamic_of(const std::vector<uint8_t>& ll, const std::vector<uint8_t>& dl, const std::vector<token>& tokens) {
  bit_stream s;
  dynamic_block(s, true, ll, dl, tokens);
  return s.finish();
}

bytes with_header(const dynamic_header& h, const std::vector<uint8_t>& ll, const std::vector<uint8_t>& dl,
                  const std::vector<token>& tokens) {
  bit_stream s;
  write_header(s, true, h);
  write_tokens(s, tokens, ll, dl);
  return s.finish();
}

// A literal/length code of 256 literals of 9 bits and 256 plus the length codes of shorter ones.
std::vector<uint8_t> flat_litlen(size_t count = 286) {
  std::vector<uint8_t> ll(count, 0);
  // 256 literals at 9 bits fill half the code space; end and 29 lengths share the other half.
  for (int s = 0; s < 256; ++s) ll[s] = 9;
  for (size_t s = 256; s < count && s < 286; ++s) ll[s] = 0;
  ll[256] = 2;  // a quarter
  // 257..264 at 5 bits (a quarter): 8 codes.
  for (int s = 257; s < 265; ++s) ll[s] = 5;
  return ll;
}

std::vector<stream_case> accepted_cases() {
  std::vector<stream_case> c;
  c.push_back({"stored: empty block", stored_of({{}}), kInflateOk, {}});
  c.push_back({"stored: one byte", stored_of({{'x'}}), kInflateOk, {'x'}});
  bytes big = testutil::random_bytes(65535, 21);
  c.push_back({"stored: longest block", stored_of({big}), kInflateOk, big});
  bytes two = testutil::random_bytes(70000, 22);
  c.push_back({"stored: blocks of 1, 255, 256, 65535, rest",
               stored_of({bytes(two.begin(), two.begin() + 1), bytes(two.begin() + 1, two.begin() + 256),
                          bytes(two.begin() + 256, two.begin() + 512), bytes(two.begin() + 512, two.begin() + 66047),
                          bytes(two.begin() + 66047, two.end())}),
               kInflateOk, two});
  {
    bit_stream s;
    fixed_block(s, false, {lit('a'), lit('b')});  // leaves the stream mid-byte
    stored_block(s, false, {'c', 'd', 'e'});
    fixed_block(s, true, {match(6, 5)});
    c.push_back({"stored between fixed blocks",
                 s.finish(),
                 kInflateOk,
                 {'a', 'b', 'c', 'd', 'e', 'a', 'b', 'c', 'd', 'e', 'a'}});
  }
  c.push_back({"fixed: every literal, length and distance", fixed_of(every_code()), kInflateOk, expand(every_code())});
  c.push_back({"fixed: end of block only", fixed_of({}), kInflateOk, {}});
  {
    // The output buffer fills up in the middle of a run of longest matches.
    std::vector<token> t = {lit('r')};
    while (expand(t).size() < 700000) t.push_back(match(258, 1));
    c.push_back({"fixed: longest matches across the output buffer", fixed_of(t), kInflateOk, expand(t)});
  }
  {
    std::vector<token> t;
    for (int i = 0; i < 15; ++i) t.push_back(lit(i));
    t.push_back(lit(14));
    c.push_back({"dynamic: code lengths 1 to 15", dynamic_of(deep_litlen(), {0}, t), kInflateOk, expand(t)});
  }
  {
    std::vector<uint8_t> ll = flat_litlen();
    std::vector<token> t = {lit(1), lit(2), match(3, 1), match(10, 1)};
    c.push_back({"dynamic: one distance code of one bit", dynamic_of(ll, {1}, t), kInflateOk, expand(t)});
    c.push_back(
        {"dynamic: no distance code, literals only", dynamic_of(ll, {0}, {lit(7), lit(8)}), kInflateOk, {7, 8}});
    std::vector<uint8_t> dl(30, 5);
    dl[0] = dl[1] = 4;  // 28 of 5 bits and 2 of 4 bits: 28/32 + 2/16 = 1
    c.push_back({"dynamic: 286 literal/length and 30 distance lengths", dynamic_of(ll, dl, t), kInflateOk, expand(t)});
  }
  {
    // Repeat codes: 16 reaching across from the literal/length into the distance lengths, 17 and 18.
    std::vector<uint8_t> ll(258, 0);
    ll['a'] = 1;
    ll[256] = 2;
    ll[257] = 2;
    std::vector<uint8_t> dl = {2, 2, 2, 2};
    dynamic_header h;
    h.hlit = 258;
    h.hdist = 4;
    h.codelen_lengths.assign(19, 0);
    h.codelen_lengths[0] = 2;
    for (int sym : {1, 2, 3, 16, 17, 18}) h.codelen_lengths[sym] = 3;
    // 97 zeros by 18, 'a', 138 zeros by 18, 20 zeros by 17 twice, 256 and 257, then 16 repeats the 2
    // three times into the distance lengths, and the fourth distance length.
    h.symbols = {18, 'a' - 11, 1, 18, 138 - 11, 17, 7, 17, 7, 2, 2, 16, 0, 2};
    std::vector<token> t = {lit('a'), match(3, 1), match(3, 4), lit('a')};
    c.push_back({"dynamic: repeat codes 16, 17, 18", with_header(h, ll, dl, t), kInflateOk, expand(t)});
  }
  {
    // Other decoders take both: bytes after the final block are left alone, and the one code of one
    // bit can only be the end code.
    bytes after = testutil::random_bytes(100000, 77);
    c.push_back({"a byte after the final block", concat(stored_of({{'a'}}), {0}), kInflateOk, {'a'}});
    c.push_back({"many bytes after the final block",
                 concat(fixed_of({lit('x'), match(3, 1)}), after),
                 kInflateOk,
                 {'x', 'x', 'x', 'x'}});
    c.push_back(
        {"a final block after the final block", concat(stored_of({{'a'}}), stored_of({{'b'}})), kInflateOk, {'a'}});
    std::vector<uint8_t> only_end(257, 0);
    only_end[256] = 1;
    bit_stream s;
    dynamic_block(s, false, only_end, {1}, {});
    stored_block(s, true, {'z'});
    c.push_back({"literal/length code of a single code", s.finish(), kInflateOk, {'z'}});
  }
  return c;
}

TEST(InflateStreams, HandBuiltStreamsDecode) {
  for (const stream_case& c : accepted_cases()) {
    SCOPED_TRACE(c.what);
    for (uint32_t piece : {0x7FFFFFFFu, 1u}) {
      decoded d = decode(c.stream, c.output.size(), 8, piece);
      ASSERT_EQ(c.status, d.result.status);
      EXPECT_EQ(c.output.size(), d.result.size);
      EXPECT_EQ(crc_of(c.output), d.result.crc32);
      EXPECT_TRUE(d.out == c.output);
    }
  }
}

TEST(InflateStreams, StoredMemberIsCopied) {
  bytes data = testutil::random_bytes(300000, 31);
  decoded d = decode(data, data.size(), 0, 5000);
  EXPECT_EQ(kInflateOk, d.result.status);
  EXPECT_EQ(crc_of(data), d.result.crc32);
  EXPECT_TRUE(d.out == data);
  EXPECT_EQ(kInflateTooLong, decode(data, data.size() - 1, 0).result.status);
  EXPECT_EQ(kInflateBadMethod, decode(data, data.size(), 12).result.status);
}

std::vector<stream_case> refused_cases() {
  std::vector<stream_case> c;
  std::vector<uint8_t> ll = flat_litlen();
  std::vector<token> t = {lit(1), match(3, 1)};
  c.push_back({"empty data", {}, kInflateTruncated, {}});
  c.push_back({"block type 3", {0x07}, kInflateBadBlockType, {}});
  {
    bit_stream s;
    stored_block(s, true, {'a', 'b'}, true);
    c.push_back({"stored: length and complement disagree", s.finish(), kInflateBadStoredLength, {}});
  }
  {
    bytes b = stored_of({{'a', 'b', 'c'}});
    b.pop_back();
    c.push_back({"stored: block cut short", b, kInflateTruncated, {}});
  }
  {
    bit_stream s;
    stored_block(s, false, {'a'});
    c.push_back({"no final block", s.finish(), kInflateTruncated, {}});
  }
  c.push_back({"fixed: distance before the start", fixed_of({match(3, 1)}), kInflateBadDistance, {}});
  c.push_back(
      {"fixed: distance one past the output", fixed_of({lit(1), lit(2), match(3, 3)}), kInflateBadDistance, {}});
  {
    bit_stream s;
    s.bits(1, 1);
    s.bits(1, 2);
    s.code(0xC6, 8);  // symbol 286
    c.push_back({"fixed: symbol 286", s.finish(), kInflateBadSymbol, {}});
    bit_stream u;
    u.bits(1, 1);
    u.bits(1, 2);
    u.code(0xC7, 8);  // symbol 287
    c.push_back({"fixed: symbol 287", u.finish(), kInflateBadSymbol, {}});
  }
  for (int d : {30, 31}) {
    bit_stream s;
    s.bits(1, 1);
    s.bits(1, 2);
    s.code(0x30 + 'a', 8);
    s.code(1, 7);  // symbol 257: length 3
    s.code(static_cast<uint32_t>(d), 5);
    c.push_back({d == 30 ? "fixed: distance code 30" : "fixed: distance code 31", s.finish(), kInflateBadSymbol, {}});
  }
  {
    std::vector<uint8_t> over = ll;
    over[0] = 8;  // one 8-bit code among 9-bit ones: too many codes
    c.push_back({"literal/length lengths over-subscribed", dynamic_of(over, {1}, {}), kInflateBadCodeLengths, {}});
    std::vector<uint8_t> under = ll;
    under[0] = 0;
    c.push_back({"literal/length lengths under-subscribed", dynamic_of(under, {1}, {}), kInflateBadCodeLengths, {}});
    std::vector<uint8_t> only_end(257, 0);
    only_end[256] = 1;
    // With the end code alone at one bit, the other bit is no code.
    bit_stream s;
    write_header(s, true, plain_header(only_end, {1}));
    s.bits(1, 1);
    c.push_back({"the unused code of a single literal/length code", s.finish(), kInflateBadSymbol, {}});
    std::vector<uint8_t> no_end = ll;
    no_end[256] = 0;
    no_end[265] = 3;
    no_end[266] = 3;  // the quarter refilled without the end code
    c.push_back({"no end-of-block code", dynamic_of(no_end, {1}, {}), kInflateBadCodeLengths, {}});
  }
  c.push_back({"distance lengths under-subscribed", dynamic_of(ll, {2, 2, 2}, t), kInflateBadCodeLengths, {}});
  c.push_back({"distance lengths over-subscribed", dynamic_of(ll, {1, 1, 1}, t), kInflateBadCodeLengths, {}});
  c.push_back({"one distance code of two bits", dynamic_of(ll, {0, 2}, t), kInflateBadCodeLengths, {}});
  {
    // With a single distance code only the bit 0 stands for it; the other bit is no code.
    bit_stream s;
    dynamic_block(s, false, ll, {1}, {lit(1)});
    write_header(s, true, plain_header(ll, {1}));
    std::vector<uint32_t> lc = canonical_codes(ll);
    s.code(lc[257], ll[257]);
    s.bits(1, 1);
    c.push_back({"the unused code of a single distance code", s.finish(), kInflateBadSymbol, {}});
  }
  {
    dynamic_header h = plain_header(ll, {1});
    h.codelen_lengths[0] = 3;  // 15 codes of 4 bits and one of 3: over-subscribed
    c.push_back({"code length code over-subscribed", with_header(h, ll, {1}, t), kInflateBadCodeLengths, {}});
    h = plain_header(ll, {1});
    h.codelen_lengths[15] = 0;
    c.push_back({"code length code under-subscribed", with_header(h, ll, {1}, t), kInflateBadCodeLengths, {}});
    h = plain_header(ll, {1});
    h.codelen_lengths.assign(19, 0);
    c.push_back({"code length code with no codes", with_header(h, ll, {1}, t), kInflateBadCodeLengths, {}});
  }
  {
    // A code length code with 16 (or 18) at one bit and 0..15 at five.
    dynamic_header h = plain_header(ll, {1});
    for (int s = 0; s < 16; ++s) h.codelen_lengths[s] = 5;
    h.codelen_lengths[16] = 1;
    h.symbols.insert(h.symbols.begin(), {16, 0});
    c.push_back({"repeat code with nothing to repeat", with_header(h, ll, {1}, t), kInflateBadCodeLengths, {}});
    h = plain_header(ll, {1});
    for (int s = 0; s < 16; ++s) h.codelen_lengths[s] = 5;
    h.codelen_lengths[16] = 1;
    h.symbols.pop_back();  // the distance length
    h.symbols.push_back(16);
    h.symbols.push_back(0);  // three lengths where one is left
    c.push_back({"repeat past the count of lengths", with_header(h, ll, {1}, t), kInflateBadCodeLengths, {}});
    h = plain_header(ll, {1});
    for (int s = 0; s < 16; ++s) h.codelen_lengths[s] = 5;
    h.codelen_lengths[18] = 1;
    h.symbols.pop_back();  // the distance length
    h.symbols.push_back(18);
    h.symbols.push_back(0);  // eleven zeros where one length is left
    c.push_back({"zeros past the count of lengths", with_header(h, ll, {1}, t), kInflateBadCodeLengths, {}});
  }
  {
    std::vector<uint8_t> ll287(287, 0);
    for (int s = 0; s < 256; ++s) ll287[s] = 9;
    ll287[256] = 2;
    for (int s = 257; s < 265; ++s) ll287[s] = 5;
    c.push_back({"287 literal/length lengths", dynamic_of(ll287, {1}, t), kInflateBadCodeLengths, {}});
    std::vector<uint8_t> dl31(31, 0);
    dl31[0] = 1;
    c.push_back({"31 distance lengths", dynamic_of(ll, dl31, t), kInflateBadCodeLengths, {}});
  }
  return c;
}

TEST(InflateStreams, MalformedStreamsAreRefusedWithNothingWritten) {
  for (const stream_case& c : refused_cases()) {
    SCOPED_TRACE(c.what);
    decoded d = decode(c.stream, 1 << 20);
    EXPECT_EQ(c.status, d.result.status);
    EXPECT_TRUE(d.out.empty());
  }
}

TEST(InflateStreams, EveryCutOfAStreamIsRefused) {
  std::vector<bytes> whole = {fixed_of(every_code()), dynamic_of(flat_litlen(), {1}, {lit(1), match(3, 1)}),
                              stored_of({{'a', 'b'}, {'c'}}),
                              testutil::encode(testutil::text_bytes(20000, 41), "cut").data};
  for (const bytes& w : whole) {
    for (size_t n = 0; n < w.size(); ++n) {
      bytes part(w.begin(), w.begin() + static_cast<std::ptrdiff_t>(n));
      decoded d = decode(part, 1 << 20);
      ASSERT_EQ(kInflateTruncated, d.result.status) << "cut at " << n << " of " << w.size();
      EXPECT_TRUE(d.out.empty());
    }
  }
}

TEST(InflateStreams, SinkRefusingBytesStopsDecoding) {
  bytes input = testutil::text_bytes(2 * 1024 * 1024, 51);
  testutil::Encoded e = testutil::encode(input, "sink");
  inflater d;
  memory_source src(e.data);
  vector_sink sink(100000);
  EXPECT_EQ(kInflateWriteFailed, d.run(8, src, sink, input.size()).status);
  // The same decoder then decodes the member whole.
  memory_source again(e.data);
  vector_sink all;
  inflate_result r = d.run(8, again, all, input.size());
  EXPECT_EQ(kInflateOk, r.status);
  EXPECT_TRUE(all.out == input);
}

class failing_source final : public inflate_source {
 public:
  explicit failing_source(const bytes& data) : data_(data) {}
  int64_t read(uint8_t* buf, uint32_t max) override {
    if (done_) return -1;
    done_ = true;
    size_t n = data_.size() / 2 < max ? data_.size() / 2 : max;
    for (size_t i = 0; i < n; ++i) buf[i] = data_[i];
    return static_cast<int64_t>(n);
  }

 private:
  const bytes& data_;
  bool done_ = false;
};

TEST(InflateStreams, FailedReadIsReportedAsSuch) {
  testutil::Encoded e = testutil::encode(testutil::text_bytes(200000, 61), "readfail");
  inflater d;
  failing_source src(e.data);
  vector_sink sink;
  EXPECT_EQ(kInflateReadFailed, d.run(8, src, sink, 200000).status);
}

}  // namespace
