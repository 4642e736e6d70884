// The words of a folder restore: its report line by line in the user's language, the moments as the
// user reads them, and the report saved as a UTF-8 file.
#pragma once

#include <windows.h>

#include <initializer_list>
#include <string>

#include "restore_plan.h"
#include "restore_report.h"

// The text of id + LanguageOffset from the string table, with each "%s" in turn replaced by one of
// values.
std::wstring RestoreText(UINT id, std::initializer_list<std::wstring> values = {});

// The local date and time of a moment in the user's formats; "-" when it has none.
std::wstring RestoreMomentText(const FILETIME& utc);

// A count with the locale's grouping.
std::wstring RestoreCountText(uint64_t value);

// Where a version is kept, in the versions window's words ("Archive 2.1.2027.zip", "Backup copy,
// version 01").
std::wstring RestoreSourceText(const RestoreSource& source);

// A row of the plan: the path below the folder, the version's moment and where it is kept.
std::wstring PlannedFileText(const PlannedFile& file);

// Why a line is what it is ("" for a restored file).
std::wstring RestoreReasonText(const RestoreLine& line);

// One line: the outcome, the path, the reason, separated by tabs.
std::wstring RestoreLineText(const RestoreLine& line);

// The whole report: a heading, the summary, then the lines that are not plain restores first.
std::wstring RestoreReportText(const RestoreReport& report);

// Writes the report text to path as UTF-8 behind its mark; false when it could not.
bool SaveRestoreReport(const RestoreReport& report, const std::wstring& path);
