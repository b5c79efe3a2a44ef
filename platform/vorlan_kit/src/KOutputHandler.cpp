/*
 * Base class for file exporters, the counterpart of the input handler: every write form fails
 * until overridden, and the reporting methods append events to m_outputEvents. The list keeps call
 * order, so a start, its progress reports and the finish can be read back as one sequence.
 */
#include "KOutputHandler.h"

KOutputHandler::KOutputHandler() = default;
KOutputHandler::KOutputHandler(const KOutputHandler&) = default;
KOutputHandler& KOutputHandler::operator=(const KOutputHandler&) = default;
KOutputHandler::~KOutputHandler() = default;

// The base writes nothing: a handler that does not override a form fails honestly.
KFileIOResult KOutputHandler::FileOutputByKey(const unsigned short*, KKey, KOutputHandlerOptions*) {
    return KFileIOResult::Failure;
}
KFileIOResult KOutputHandler::FileOutputByKey(const wchar_t*, KKey, KOutputHandlerOptions*) {
    return KFileIOResult::Failure;
}
KFileIOResult KOutputHandler::FileOutputByKey(const char*, KKey, KOutputHandlerOptions*) {
    return KFileIOResult::Failure;
}
KFileIOResult KOutputHandler::FileOutputFromImageKey(const wchar_t*, KKey, KOutputHandlerOptions*) {
    return KFileIOResult::Failure;
}
KFileIOResult KOutputHandler::FileOutputFromImageKey(const char*, KKey, KOutputHandlerOptions*) {
    return KFileIOResult::Failure;
}

KOutputHandlerStyle KOutputHandler::GetOutputStyle() { return KOutputHandlerStyle::Model; }
// Returns a string literal, so the caller must not free it.
const char* KOutputHandler::GetOutputDefaultHSRA() { return "z buffer"; }

// Adds to the list without clearing it, so several exports through one handler follow each other
// there.
void KOutputHandler::SetStartingOutput(const wchar_t* FileName) {
    m_outputEvents.push_back({KIOEvent::Kind::Starting, KIOWideToUtf8(FileName), 0.0f});
}

void KOutputHandler::SetFinishedOutput() {
    m_outputEvents.push_back({KIOEvent::Kind::Finished, std::string(), 0.0f});
}

// Null becomes an empty text; the event is still recorded.
void KOutputHandler::ReportOutputProgress(const char* progress) {
    m_outputEvents.push_back({KIOEvent::Kind::Text, progress ? progress : "", 0.0f});
}

// Percent events carry the unchanged fraction and no text.
void KOutputHandler::ReportOutputPercentProgress(float fraction) {
    m_outputEvents.push_back({KIOEvent::Kind::Percent, std::string(), fraction});
}
