#pragma once
// Where the time of one compress call goes, for the benchmark: seconds per phase, added up only when a
// caller asked for them (the writer's times pointer is set).

#include <windows.h>

struct phase_times {
  double sweep;         // listing the tree
  double read_archive;  // the old archive's directory
  double copy_old;      // old members copied
  double add_new;       // new members added, all of it
  double open_sources;  // of that: sources opened, their date and size taken (one thread)
  double encode;        // of that: new members coded (one thread), or waited for (several)
  double directory;     // central directory and end record
  double read_back;     // new members read back and decoded
  double replace;       // flush, the temporary file in the archive's place, the archive opened again
  double remove;        // archived copies deleted, emptied folders removed
};

// Adds the time since it was made, or since the last lap, to one phase (none: the time is dropped); does nothing
// without times.
class phase_clock {
 public:
  explicit phase_clock(phase_times* times) : times_(times) {
    if (times_) QueryPerformanceCounter(&last_);
  }
  // Returns the seconds lapped.
  double lap(double phase_times::*phase) {
    if (!times_) return 0;
    LARGE_INTEGER now, freq;
    QueryPerformanceCounter(&now);
    QueryPerformanceFrequency(&freq);
    const double seconds = static_cast<double>(now.QuadPart - last_.QuadPart) / static_cast<double>(freq.QuadPart);
    if (phase) times_->*phase += seconds;
    last_ = now;
    return seconds;
  }

 private:
  phase_times* times_;
  LARGE_INTEGER last_{};
};
