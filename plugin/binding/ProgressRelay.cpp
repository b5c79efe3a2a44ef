#include "ProgressRelay.h"

#include <string>

#include "UnicodeText.h"
#include "vorlan_kit.h"

KInputHandler* ActiveInputHandler = nullptr;
KOutputHandler* ActiveOutputHandler = nullptr;
std::int32_t ProgressPhase = -1;
std::int32_t ProgressTotal = -1;
std::int32_t ProgressCancelFlag = 0;

namespace {

struct PhaseTexts {
  const char* start;
  const char* end;
};

const PhaseTexts* TextsOfPhase(std::int32_t phase) {
  static const PhaseTexts texts[] = {
      {"Quarix parsing the file.", "Parsing complete."},
      {"Quarix writing the file.", "Writing complete."},
      {"Quarix building the model file.", "Building complete."},
  };
  // Phases count from 1 and the array from 0, so phase 3 reads texts[2]. Other values, the idle -1
  // included, have no text and start sends only the fraction.
  return phase >= 1 && phase <= 3 ? &texts[phase - 1] : nullptr;
}

}  // namespace

void SetActiveInputHandler(KInputHandler* handler) {
  ProgressPhase = -1;
  ProgressCancelFlag = 0;
  ActiveOutputHandler = nullptr;
  ProgressTotal = -1;
  ActiveInputHandler = handler;
}

void SetActiveOutputHandler(KOutputHandler* handler) {
  ProgressPhase = -1;
  ProgressCancelFlag = 0;
  // Reports try the input handler first, so one left set here would receive the output's progress.
  ActiveInputHandler = nullptr;
  ProgressTotal = -1;
  ActiveOutputHandler = handler;
}

void ClearActiveHandlers() {
  ActiveInputHandler = nullptr;
  ActiveOutputHandler = nullptr;
  ProgressPhase = -1;
  ProgressTotal = -1;
  ProgressCancelFlag = 0;
}

void ReportProgressMessage(const char* text) {
  if (text == nullptr || text[0] == '\0') return;
  if (ActiveInputHandler != nullptr) {
    ActiveInputHandler->ReportInputProgress(text);
  } else if (ActiveOutputHandler != nullptr) {
    ActiveOutputHandler->ReportOutputProgress(text);
  }
}

void ReportProgressPercent(float fraction) {
  if (ActiveInputHandler != nullptr) {
    ActiveInputHandler->ReportInputPercentProgress(fraction);
  } else if (ActiveOutputHandler != nullptr) {
    ActiveOutputHandler->ReportOutputPercentProgress(fraction);
  }
}

// The callbacks are called by the CAD library, a C library: nothing may leave them. A report
// that cannot be made (memory that ran out) is dropped.
template <class Report>
void Unthrowing(Report report) noexcept {
  try {
    report();
  } catch (...) {
  }
}

void OnQuarixProgressStart(std::int32_t phase) {
  ProgressPhase = phase;
  Unthrowing([&] {
    if (const PhaseTexts* texts = TextsOfPhase(phase)) ReportProgressMessage(texts->start);
    ReportProgressPercent(0.0f);
  });
}

void OnQuarixProgressSize(std::int32_t total) { ProgressTotal = total; }

void OnQuarixProgressIncrement(std::int32_t done) {
  if (ProgressTotal > 0)
    Unthrowing([&] { ReportProgressPercent(static_cast<float>(done) / static_cast<float>(ProgressTotal)); });
}

void OnQuarixProgressEnd() {
  if (ProgressPhase <= 0) return;
  ProgressTotal = -1;
  Unthrowing([&] {
    if (const PhaseTexts* texts = TextsOfPhase(ProgressPhase)) ReportProgressMessage(texts->end);
    ReportProgressPercent(1.0f);
  });
  ProgressPhase = -1;
}

void OnQuarixProgressTitle(const char* name) {
  if (ActiveInputHandler == nullptr) return;
  Unthrowing([&] {
    K_UTF8 utf8;
    utf8.SetEncodedText(name != nullptr ? name : "");
    Utf32String wide(utf8);
    std::wstring text = L"Processing file ";
    if (wide.EncodedText() != nullptr) text += wide.EncodedText();
    ActiveInputHandler->ReportInputProgress(text.c_str());
  });
}

bool QuoteName(const char* text, char* buffer, std::size_t size) {
  std::string quoted = QuoteName(text);
  // The added 1 is room for the NUL: a two-letter name becomes four characters in quotes and needs
  // a size of 5.
  if (buffer == nullptr || quoted.size() + 1 > size) return false;
  quoted.copy(buffer, quoted.size());
  buffer[quoted.size()] = '\0';
  return true;
}

std::string QuoteName(const char* text) {
  std::string quoted = "`";
  for (const char* p = text ? text : ""; *p != '\0'; ++p) {
    // Doubling lets a backquote inside the name be told from the closing one. A null or empty name
    // yields just the two outer quotes.
    if (*p == '`') quoted += '`';
    quoted += *p;
  }
  quoted += '`';
  return quoted;
}
