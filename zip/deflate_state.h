#pragma once
// Everything one encoding works on, apart from the code tables built once per load. Each thread that
// encodes has a state of its own.

#include "bit_writer.h"
#include "deflate.h"
#include "deflate_blocks.h"
#include "deflate_match.h"
#include "input_reader.h"

struct deflate_state {
  input_reader input;
  bit_writer bits;
  block_coder coder;
  match_finder finder;
};
