#pragma once
// The debug log of the measurement code. A throw site where an algorithm gives
// up appends one record (the local time text, a tab, "Filename=<source>, Line
// Number=<line>" and a line feed) and raises its exception with the record's
// message; the catching driver writes nothing. Records are only appended.
//
// Where the log goes is read at each record: $QUADREL_MEASURE_LOG when set (an
// empty value turns the log off); else Tarnel_log.txt in $XDG_STATE_HOME/quadrel/
// (only an absolute value counts) or in $HOME/.local/state/quadrel/, the folder
// made (0700) when missing; with neither variable set no record is written. A log
// that cannot be opened or written loses the record and nothing else: the writer
// never throws, so the site still raises its own exception.

#include <ctime>
#include <optional>
#include <string>

namespace quadrel {

// Appends one record naming the source file and line and returns its message,
// "Filename=<file>, Line Number=<line>\n", for the exception the site raises.
std::string AppendMeasureLogRecord(const char* file, int line) noexcept;

// The log file's path by the rule above, making the default folder when missing;
// empty when the log is off or no folder can be made.
[[nodiscard]] std::optional<std::string> MeasureLogPath();

// The 24-character time text "Www Mmm dd hh:mm:ss yyyy" (the day blank-padded to
// two places, as the C library's asctime lays it out) in English whatever the
// locale, followed by a line feed and a tab: the first part of every record.
[[nodiscard]] std::string MeasureTimeStamp(const std::tm& local);

}  // namespace quadrel

// Every record goes through this macro, so the log names the source file as the
// build records it (relative to the project root, -fmacro-prefix-map) and the
// line given: the line of the call, or a trace point's fixed number.
#define MEASURE_LOG_RECORD_AT(line) ::quadrel::AppendMeasureLogRecord(__FILE__, (line))
#define MEASURE_LOG_RECORD() MEASURE_LOG_RECORD_AT(__LINE__)
