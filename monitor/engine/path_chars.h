// Walking ANSI paths by character. In a double-byte code page (Japanese, Chinese, Korean) the second
// byte of a character can be the byte of "\", so a separator is looked for character by character,
// never byte by byte.
#pragma once

#include "seam.h"

// The code page of the paths, a seam so that tests can force a double-byte one.
class PathCodePage {
 public:
  virtual ~PathCodePage() = default;
  // True when byte begins a character of two bytes.
  virtual bool IsLeadByte(unsigned char byte) = 0;

  static PathCodePage& Real();  // the code page of the file functions (ANSI, or OEM when so set)
};

// The character after the one at p; p itself at the terminator. A lead byte before the terminator
// stands alone.
const char* NextChar(const char* p);

// The first character c at or after p, or nullptr.
const char* FindChar(const char* p, char c);
// The last character c of path, or nullptr.
const char* LastChar(const char* path, char c);

// True when the last character of path is "\".
bool EndsWithSeparator(const char* path);
