// The facts of the state line gathered from the engine now. GUI thread.
#pragma once

#include "status_words.h"

StatusFacts CurrentStatus();
// The files waiting in the pending list.
int PendingCount();
