#pragma once
// How many threads the library's parallel work uses on this machine.

// The most threads one piece of work starts.
constexpr int kMostWorkerThreads = 16;

// One per core the process may run on, at most kMostWorkerThreads; 1 on a single core.
int worker_threads_for_machine();
