/*
 * Base class for file importers: every read form fails until a derived handler overrides it, and
 * the reporting methods collect events. A handler brackets its work with SetStartingInput and
 * SetFinishedInput and reports progress in between. Each report is appended to m_inputEvents in
 * call order, with all text kept as UTF-8.
 */
#include "KInputHandler.h"

KInputHandler::KInputHandler() = default;
KInputHandler::KInputHandler(const KInputHandler&) = default;
KInputHandler& KInputHandler::operator=(const KInputHandler&) = default;
KInputHandler::~KInputHandler() = default;

KInputHandlerStyle KInputHandler::GetInputStyle() { return KInputHandlerStyle::Model; }

// The base reads nothing: a handler that does not override a form fails honestly.
KFileIOResult KInputHandler::FileInputByKey(const unsigned short*, KKey, KInputHandlerOptions*) {
    return KFileIOResult::Failure;
}
KFileIOResult KInputHandler::FileInputByKey(const wchar_t*, KKey, KInputHandlerOptions*) {
    return KFileIOResult::Failure;
}
KFileIOResult KInputHandler::FileInputByKey(const char*, KKey, KInputHandlerOptions*) {
    return KFileIOResult::Failure;
}
KFileIOResult KInputHandler::FileInputToImageKey(const unsigned short*, KKey*, KKey, KInputHandlerOptions*) {
    return KFileIOResult::Failure;
}
KFileIOResult KInputHandler::FileInputToImageKey(const wchar_t*, KKey*, KKey, KInputHandlerOptions*) {
    return KFileIOResult::Failure;
}
KFileIOResult KInputHandler::FileInputToImageKey(const char*, KKey*, KKey, KInputHandlerOptions*) {
    return KFileIOResult::Failure;
}

// Only the file name is recorded; events of an earlier import are not cleared.
void KInputHandler::SetStartingInput(const wchar_t* FileName) {
    m_inputEvents.push_back({KIOEvent::Kind::Starting, KIOWideToUtf8(FileName), 0.0f});
}

void KInputHandler::SetFinishedInput() {
    m_inputEvents.push_back({KIOEvent::Kind::Finished, std::string(), 0.0f});
}

// A null text is stored as an empty one, since a string cannot be built from null.
void KInputHandler::ReportInputProgress(const char* progress) {
    m_inputEvents.push_back({KIOEvent::Kind::Text, progress ? progress : "", 0.0f});
}

void KInputHandler::ReportInputProgress(const wchar_t* progress) {
    m_inputEvents.push_back({KIOEvent::Kind::Text, KIOWideToUtf8(progress), 0.0f});
}

// The fraction is stored as given, neither clamped nor scaled.
void KInputHandler::ReportInputPercentProgress(float fraction) {
    m_inputEvents.push_back({KIOEvent::Kind::Percent, std::string(), fraction});
}
