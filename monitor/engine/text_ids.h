// Ids of the texts the engine words itself (the lines of its logs for the user) and of the moment
// patterns, in the monitor's string table (monitor/shell/strings.rc): German at the id, English at the
// id + 1000. The shell's own text ids are in monitor/shell/resource_ids.h.
#pragma once

#define IDS_MOMENT_MINUTES 40        // "DD.MM.YYYY hh:mm": how the language writes a moment (MomentText)
#define IDS_MOMENT_SECONDS 41        // the same with the seconds
#define IDS_LOG_LOST_CHANGES 42      // "%s ... %c: ...": the moment, the drive letter
#define IDS_LOG_STUCK_FILE 43        // "%s  %s: ... %d ...: %s": the moment, the file, the attempts, the reason
#define IDS_LOG_UNCOPIABLE_FILE 320  // "%s  %s: ...: %s": the moment, the file, the reason
