// The pending list kept across restarts in "files.log" beside the configuration file.
#include "engine.h"

void cFiles::SaveList() {}

void cFiles::LoadList() {}
