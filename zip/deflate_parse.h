#pragma once
// The encoder's lazy parse: one member's input coded into Deflate blocks.

#include <cstdint>

#include "deflate.h"

// Codes the whole input into member data; result: the bytes of member data written. Counted in 64 bits:
// a result above kMaxMemberBytes cannot be described in the archive and must fail the member.
uint64_t deflate_member(deflate_state& s);
