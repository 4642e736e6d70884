#include "engine.h"

bool cFiles::AddFile(char*) { return false; }
void cFiles::RenameFile(const char*, char*) {}
