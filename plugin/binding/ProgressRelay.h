// Process-wide relay of progress: the CAD library's callbacks know nothing of the running
// request, so the importer or the export context names its handler here for its lifetime.
// One request at a time per process; nothing is locked.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

class KInputHandler;
class KOutputHandler;

extern KInputHandler* ActiveInputHandler;
extern KOutputHandler* ActiveOutputHandler;
extern std::int32_t ProgressPhase;
extern std::int32_t ProgressTotal;
extern std::int32_t ProgressCancelFlag;

// Setting one handler clears the other and resets phase, total and the cancel flag.
void SetActiveInputHandler(KInputHandler* handler);
void SetActiveOutputHandler(KOutputHandler* handler);
void ClearActiveHandlers();

// Send to the active input handler, else the active output handler, else nowhere.
void ReportProgressMessage(const char* text);
void ReportProgressPercent(float fraction);

// The library's progress callbacks.
void OnQuarixProgressStart(std::int32_t phase);
void OnQuarixProgressSize(std::int32_t total);
void OnQuarixProgressIncrement(std::int32_t done);
void OnQuarixProgressEnd();
void OnQuarixProgressTitle(const char* name);

// A name in backquotes, each backquote inside doubled, for the kit's segment paths. The buffer
// form writes nothing and returns false when the quoted text and its NUL do not fit in size bytes.
bool QuoteName(const char* text, char* buffer, std::size_t size);
std::string QuoteName(const char* text);
