// Seeded mutations of real members: whatever the damage, the decoder neither crashes nor gives more
// output than expected, and whenever it reports success with the member's CRC-32 and size, the output is
// the member's own bytes.
#include <gtest/gtest.h>

#include "crc32.h"
#include "deflate_test_util.h"
#include "inflate.h"
#include "inflate_test_util.h"

using namespace streams;

namespace {

constexpr uint32_t kSeed = 0x5EED1951;
constexpr int kMutations = 50000;

struct real_member {
  bytes original;
  uint32_t crc;
  bytes data;
  uint16_t method;
};

std::vector<real_member> members() {
  std::vector<bytes> inputs = {
      testutil::text_bytes(40000, 1),   // dynamic blocks
      testutil::text_bytes(300, 2),     // a short member
      testutil::random_bytes(3000, 3),  // stored whole
      [] {                              // text, then a stored block, then text
        bytes b = testutil::text_bytes(20000, 4);
        bytes r = testutil::random_bytes(20000, 5);
        b.insert(b.end(), r.begin(), r.end());
        bytes t = testutil::text_bytes(10000, 6);
        b.insert(b.end(), t.begin(), t.end());
        return b;
      }(),
      bytes(70000, 'x'),  // long matches
  };
  std::vector<real_member> out;
  for (const bytes& in : inputs) {
    testutil::Encoded e = testutil::encode(in, "fuzz");
    out.push_back({in, crc32_value(crc32_add(kCrc32Start, in.data(), in.size())), e.data, e.method});
  }
  return out;
}

struct xorshift {
  uint32_t x;
  uint32_t next() {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    return x;
  }
  size_t below(size_t n) { return n ? next() % n : 0; }
};

// One to four damages: a flipped bit, a byte set, a cut, bytes put in or taken out, a span repeated.
bytes mutate(bytes b, xorshift& rng) {
  int damages = 1 + static_cast<int>(rng.below(4));
  for (int i = 0; i < damages; ++i) {
    size_t at = rng.below(b.size() + 1);
    switch (rng.below(6)) {
      case 0:
        if (!b.empty()) b[rng.below(b.size())] ^= static_cast<uint8_t>(1u << rng.below(8));
        break;
      case 1:
        if (!b.empty()) b[rng.below(b.size())] = static_cast<uint8_t>(rng.next());
        break;
      case 2:
        b.resize(at);
        break;
      case 3:
        for (size_t n = 1 + rng.below(8); n > 0; --n)
          b.insert(b.begin() + static_cast<std::ptrdiff_t>(at), static_cast<uint8_t>(rng.next()));
        break;
      case 4: {
        size_t n = rng.below(b.size() - at + 1);
        b.erase(b.begin() + static_cast<std::ptrdiff_t>(at), b.begin() + static_cast<std::ptrdiff_t>(at + n));
        break;
      }
      default: {
        size_t n = rng.below(b.size() - at + 1) % 64;
        bytes span(b.begin() + static_cast<std::ptrdiff_t>(at), b.begin() + static_cast<std::ptrdiff_t>(at + n));
        b.insert(b.begin() + static_cast<std::ptrdiff_t>(rng.below(b.size() + 1)), span.begin(), span.end());
        break;
      }
    }
  }
  return b;
}

TEST(InflateFuzz, MutatedMembersNeverPassForTheirOriginal) {
  std::vector<real_member> all = members();
  xorshift rng{kSeed};
  inflater d;
  int refused = 0, accepted_as_original = 0;
  for (int i = 0; i < kMutations; ++i) {
    const real_member& m = all[rng.below(all.size())];
    bytes damaged = mutate(m.data, rng);
    uint16_t method =
        rng.below(10) == 0 ? static_cast<uint16_t>(8 - m.method) : m.method;  // now and then the other method
    memory_source src(damaged, 1 + static_cast<uint32_t>(rng.below(70000)));
    vector_sink sink;
    inflate_result r = d.run(method, src, sink, m.original.size());
    ASSERT_LE(r.size, m.original.size()) << "mutation " << i;
    ASSERT_EQ(r.size, sink.out.size()) << "mutation " << i;
    if (r.status == kInflateOk && r.size == m.original.size() && r.crc32 == m.crc) {
      ASSERT_TRUE(sink.out == m.original) << "mutation " << i << ": success with other bytes";
      accepted_as_original++;
    } else {
      refused++;
    }
  }
  // Most damages are caught; some (in stored data, past the last block's bits) leave the output intact.
  EXPECT_GT(refused, kMutations / 2);
  std::printf("%d mutations refused, %d decoded to the original\n", refused, accepted_as_original);
}

}  // namespace
