#include "string_list.h"

#include <cstdlib>
#include <cstring>

bool string_list_create(string_list& list, int32_t capacity, int32_t grow_step) {
  list.capacity = 0;
  list.grow_step = grow_step > 0 ? grow_step : 1;
  list.count = 0;
  list.items = static_cast<char**>(std::calloc(capacity > 0 ? capacity : 1, sizeof(char*)));
  if (!list.items) return false;
  list.capacity = capacity > 0 ? capacity : 1;
  return true;
}

bool string_list_add(string_list& list, const char* text) {
  if (list.count >= list.capacity) {
    int32_t wanted = list.count + list.grow_step;
    char** grown = static_cast<char**>(std::realloc(list.items, sizeof(char*) * wanted));
    if (!grown) return false;
    list.items = grown;
    list.capacity = wanted;
  }
  size_t length = std::strlen(text);
  char* copy = static_cast<char*>(std::malloc(length + 1));
  if (!copy) return false;
  std::memcpy(copy, text, length + 1);
  list.items[list.count++] = copy;
  return true;
}

void string_list_destroy(string_list& list) {
  for (int32_t i = 0; i < list.count; ++i) std::free(list.items[i]);
  std::free(list.items);
  list.items = nullptr;
  list.capacity = 0;
  list.count = 0;
}
