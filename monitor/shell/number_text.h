// Counts as the user reads them: in the number format of the user's locale.
#pragma once

#include <cstdint>
#include <string>

// `value` with the locale's digit grouping and no decimals: 47244 as "47,244" or "47.244".
std::string LocaleCount(uint64_t value);
