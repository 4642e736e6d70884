#pragma once
// Resource ids of the folder restore: its window (German at the id, English at the id + 1000), its
// controls and its texts (350 to 399, + 1000 English).

#define IDD_RESTORE 140

#define IDC_RESTORE_FOLDER 401
#define IDC_RESTORE_BROWSE 402
#define IDC_RESTORE_FROM_BACKUP 403
#define IDC_RESTORE_LOOK 404
#define IDC_RESTORE_MOMENT 405
#define IDC_RESTORE_COUNTS 406
#define IDC_RESTORE_TO_ORIGINAL 407
#define IDC_RESTORE_TO_OTHER 408
#define IDC_RESTORE_TARGET 409
#define IDC_RESTORE_TARGET_BROWSE 410
#define IDC_RESTORE_REPLACE_NEWER 411
#define IDC_RESTORE_PROGRESS 412
#define IDC_RESTORE_STATE 413
#define IDC_RESTORE_REPORT 414
#define IDC_RESTORE_SAVE_REPORT 415
#define IDC_RESTORE_STOP 416  // Cancel of a running restore; Close is IDCANCEL, Restore is IDOK

#define IDS_RESTORE_RESTORED 350
#define IDS_RESTORE_SAME 351
#define IDS_RESTORE_KEPT_NEWER 352
#define IDS_RESTORE_FAILED 353
#define IDS_RESTORE_REFUSED 354
#define IDS_RESTORE_UNREADABLE 355
#define IDS_RESTORE_NOT_BACKED_UP 356
#define IDS_RESTORE_WHY_PARENT 357  // the reasons of NameRefusal, in its order from kParent
#define IDS_RESTORE_WHY_ROOT 358
#define IDS_RESTORE_WHY_DRIVE 359
#define IDS_RESTORE_WHY_STREAM 360
#define IDS_RESTORE_WHY_DEVICE 361
#define IDS_RESTORE_WHY_CHARACTER 362
#define IDS_RESTORE_WHY_LINK 363
#define IDS_RESTORE_ZIP_STATUS 364  // "%s": the library's status
#define IDS_RESTORE_HEADING 365     // "%s %s %s": the folder, the target, the moment
#define IDS_RESTORE_NEWEST 366      // the moment when none was chosen
#define IDS_RESTORE_SUMMARY 367     // "%s %s %s %s": restored, skipped, failed, planned
#define IDS_RESTORE_CANCELLED 368
#define IDS_RESTORE_COUNTS 369    // "%s %s": files, bytes
#define IDS_RESTORE_PROGRESS 370  // "%s %s %s": done, of all, seconds left
#define IDS_RESTORE_CONFIRM 371   // "%s %s": files, the target
#define IDS_RESTORE_NOTHING 372
#define IDS_RESTORE_PICK_FOLDER 373
#define IDS_RESTORE_REPORT_FILTER 374  // '#' for the NUL separators
#define IDS_RESTORE_USAGE 375
#define IDS_RESTORE_LOOKING 376
#define IDS_RESTORE_SAVE_FAILED 377  // "%s": the file
#define IDS_RESTORE_NO_BACKUP 378    // no usable backup folder is configured
#define IDS_RESTORE_FROM 379         // "%s": where a file came from, in a report line
#define IDS_OPEN_NO_PROGRAM 380      // "%s": a version's copy that no program could be started for
