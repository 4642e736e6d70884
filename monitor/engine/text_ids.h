// Ids of the texts the engine words itself (the lines of its logs for the user) and of the moment
// patterns, in the monitor's string table (monitor/shell/strings.rc): German at the id, English at the
// id + 1000. The shell's own text ids are in monitor/shell/resource_ids.h.
#pragma once

#define IDS_MOMENT_MINUTES 40        // "DD.MM.YYYY hh:mm": how the language writes a moment (MomentText)
#define IDS_MOMENT_SECONDS 41        // the same with the seconds
#define IDS_LOG_LOST_CHANGES 42      // "%s ... %c: ...": the moment, the drive letter
#define IDS_LOG_STUCK_FILE 43        // "%s  %s: ... %d ...: %s": the moment, the file, the attempts, the reason
#define IDS_LOG_UNCOPIABLE_FILE 320  // "%s  %s: ...: %s": the moment, the file, the reason
// The lines a look by comparison leaves for the log (LookNoteLines), with FormatMessage's inserts: %1
// the drive or path, then as each says.
#define IDS_LOOK_FIRST 460              // %2 the files recorded
#define IDS_LOOK_RECORD_DAMAGED 461     // %2 the files not compared
#define IDS_LOOK_RECORD_PART_LOST 462   // %2 the files not compared, %3 the blocks lost
#define IDS_LOOK_RECORD_FUTURE 463      // %2 the files not compared, %3 the record's moment
#define IDS_LOOK_RECORD_UNREADABLE 464  // %2 the files not compared, %3 the error
#define IDS_LOOK_FOLDER_UNREADABLE 465  // %2 the error
#define IDS_LOOK_ROOT_UNREADABLE 466    // %2 the error
#define IDS_LOOK_RECORD_NOT_SAVED 467   // %2 the error
