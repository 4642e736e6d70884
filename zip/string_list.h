#pragma once
// The library's growable list of owned strings (UTF-8 paths): the files and folders met by one sweep.

#include <cstdint>

struct string_list {
  int32_t capacity;
  int32_t grow_step;
  char** items;
  int32_t count;
};

// Sets up an empty list with room for capacity strings. False when the array cannot be had.
bool string_list_create(string_list& list, int32_t capacity, int32_t grow_step);

// Appends a heap copy of text. False (and the list unchanged) when memory runs out.
bool string_list_add(string_list& list, const char* text);

// Frees every string and the array; the list is then empty with no capacity.
void string_list_destroy(string_list& list);
