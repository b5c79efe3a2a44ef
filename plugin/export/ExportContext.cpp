#include "ExportContext.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <cwctype>
#include <string>

#include "KBaseView.h"
#include "ProgressRelay.h"
#include "QuarixBinding.h"
#include "UnicodeText.h"
#include "vorlan.h"

// Global, not per context: a PRC export with options overwrites it, and the value stays for later
// exports without options and for BuildModel, which doesn't set it.
std::int64_t WireMergeThreshold = 100;

namespace {

constexpr std::size_t kExtensionRoom = 128;

// The loop stops at the end of the shorter text, so the last comparison rejects a mere prefix:
// "x_" against "x_t" compares the terminator with t.
bool SameNoCase(const wchar_t* a, const wchar_t* b) {
  for (; *a != L'\0' && *b != L'\0'; ++a, ++b)
    if (std::towlower(static_cast<wint_t>(*a)) != std::towlower(static_cast<wint_t>(*b))) return false;
  return *a == *b;
}

enum class OutputType { None, Iges, Step, Parasolid, Stl, Prc };

// Only the spellings in the table count, in either case: "STEP" matches, while "stp" yields None
// and makes WriteFile fail.
OutputType OutputTypeOf(const wchar_t* fileName) {
  std::array<wchar_t, kExtensionRoom> extension{};
  if (!KUtility::FindFileNameExtension(fileName, extension.data(), extension.size())) return OutputType::None;
  static const std::pair<const wchar_t*, OutputType> kTypes[] = {{L"iges", OutputType::Iges},
                                                                  {L"step", OutputType::Step},
                                                                  {L"x_t", OutputType::Parasolid},
                                                                  {L"stl", OutputType::Stl},
                                                                  {L"prc", OutputType::Prc}};
  for (const auto& [name, type] : kTypes)
    if (SameNoCase(extension.data(), name)) return type;
  return OutputType::None;
}

// The two segment keys of a view object that sit above the root on the key path.
void ViewKeys(const KBaseView* view, KKey& first, KKey& second) {
  // The keys are read at fixed byte offsets, so this depends on the exact layout of KBaseView and
  // must be checked again whenever that layout changes.
  const auto* bytes = reinterpret_cast<const unsigned char*>(view);
  std::memcpy(&first, bytes + 248, sizeof first);
  std::memcpy(&second, bytes + 344, sizeof second);
}

// The path of the segment that the view draws in; empty without one.
std::string ViewSegmentPath(const KBaseView* view) {
  const KKey scene = view->GetSceneKey();
  int length = 0;
  if (scene != -1) KC_Show_Segment_Length(scene, &length);
  if (length <= 0) return std::string();
  std::string path(static_cast<std::size_t>(length) + 1, '\0');
  KC_Show_Segment(scene, path.data());
  return path.c_str();
}

// Callers hold the K_UTF8 in a named local until the writer returns, so the text behind this
// pointer outlasts the call.
const char* Utf8Name(const K_UTF8& text) {
  const char* units = reinterpret_cast<const char*>(text.EncodedText());
  return units != nullptr ? units : "";
}

// The result of a writer's status; a failure tells the handler why, as the library words it
// ("Failed to write out.prc: no space left on the device."), before the entry reports "failed".
KFileIOResult WriterResult(QMXStatus status, const char* fileName, KOutputHandler* handler) {
  if (status == QMX_SUCCESS) return KFileIOResult::Success;
  if (handler != nullptr) {
    const char* reason =
        QuarixFunctions.QMXMiscGetErrorMsg != nullptr ? QuarixFunctions.QMXMiscGetErrorMsg(status) : nullptr;
    std::string text = std::string("Failed to write ") + fileName + ": ";
    text += reason != nullptr && reason[0] != '\0' ? reason : "the CAD library failed";
    text += ".";
    handler->ReportOutputProgress(text.c_str());
  }
  return KFileIOResult::Failure;
}

// Writes a caller's model file through one of the writers that take no helper.
template <class Record, class Writer>
KFileIOResult WriteCallerModel(Writer writer, const Record& record, void* modelFile, const wchar_t* fileName,
                               KOutputHandler* handler) {
  const K_UTF8 name(fileName);
  return WriterResult(writer(modelFile, &record, Utf8Name(name)), Utf8Name(name), handler);
}

}  // namespace

ExportContext::ExportContext(KOutputHandler* handler) : outputHandler(handler) {
  pictureIndices.max_load_factor(1.0f);
  pictureIndices.reserve(8);
  textureIndices.max_load_factor(1.0f);
  textureIndices.reserve(8);
  fontFamilies.max_load_factor(1.0f);
  fontFamilies.reserve(8);
  includeProgress.max_load_factor(1.0f);
  includeProgress.reserve(8);
  SetActiveOutputHandler(handler);
}

ExportContext::~ExportContext() {
  ClearActiveHandlers();
  // Left over only when a build did not finish.
  if (includeOccurrences != nullptr) VHashDelete(includeOccurrences);
  if (pmiMarkups != nullptr) VHashDelete(pmiMarkups);
  if (ownMeasuringSegment != -1) KC_Delete_By_Key(ownMeasuringSegment);
}

KFileIOResult ExportContext::WriteFile(const wchar_t* fileName, KKey key, KOutputHandlerOptions* callOptions) {
  const KFileIOResult started = InitializeQuarix();
  if (started != KFileIOResult::Success) return started;
  rootKey = key;
  view = callOptions != nullptr ? callOptions->m_view : nullptr;

  const OutputType type = OutputTypeOf(fileName);
  if (type == OutputType::None) return KFileIOResult::Failure;

  if (type != OutputType::Prc) {
    if (callOptions == nullptr || callOptions->m_modelFileToWrite == nullptr) return KFileIOResult::Failure;
    void* modelFile = callOptions->m_modelFileToWrite;
    switch (type) {
      case OutputType::Iges: {
        QMXRWParamsExportIgesData record{};
        record.m_size = sizeof record;
        return WriteCallerModel(QuarixFunctions.QMXAsmModelFileExportToIgesFile, record, modelFile, fileName,
                                outputHandler);
      }
      case OutputType::Step: {
        QMXRWParamsExportStepData record{};
        record.m_size = sizeof record;
        record.m_format = 1;
        return WriteCallerModel(QuarixFunctions.QMXAsmModelFileExportToStepFile, record, modelFile, fileName,
                                outputHandler);
      }
      case OutputType::Parasolid: {
        QMXRWParamsExportParasolidData record{};
        record.m_size = sizeof record;
        return WriteCallerModel(QuarixFunctions.QMXAsmModelFileExportToParasolidFile, record, modelFile, fileName,
                                outputHandler);
      }
      default: {
        QMXRWParamsExportStlData record{};
        record.m_size = sizeof record;
        record.m_binary = callOptions->m_stlFlag ? 0 : 1;
        record.m_field4 = 2;
        record.m_field72 = 2;
        return WriteCallerModel(QuarixFunctions.QMXAsmModelFileExportToStlFile, record, modelFile, fileName,
                                outputHandler);
      }
    }
  }

  if (callOptions != nullptr) WireMergeThreshold = callOptions->m_wireMergeThreshold;
  QMXAsmModelFile* modelFile = nullptr;
  bool built = false;
  if (callOptions != nullptr && callOptions->m_prcModelFile != nullptr) {
    modelFile = callOptions->m_prcModelFile;
  } else {
    modelFile = BuildModelFromTree(callOptions);
    built = true;
  }

  QMXRWParamsExportPrcData record{};
  record.m_size = sizeof record;
  if (callOptions != nullptr) {
    const std::int32_t choice = callOptions->m_prcCompression;
    if (choice >= 1 && choice <= 3) {
      record.m_compress = 1;
      record.m_compressionLevel = choice - 1;
    }
    record.m_byte3 = callOptions->m_prcByte3;
    record.m_byte8 = callOptions->m_prcByte8;
    record.m_byte9 = callOptions->m_prcByte9;
  }
  const K_UTF8 name(fileName);
  const QMXStatus status =
      QuarixFunctions.QMXAsmModelFileExportToPrcFile(modelFile, &record, Utf8Name(name), nullptr);
  if (built) QuarixFunctions.QMXAsmModelFileDelete(modelFile);
  return WriterResult(status, Utf8Name(name), outputHandler);
}

// Hands the finished model to the caller without deleting it; null when Quarix can't be
// initialized.
void* ExportContext::BuildModel(KKey key, KOutputHandlerOptions* callOptions) {
  view = callOptions != nullptr ? callOptions->m_view : nullptr;
  rootKey = key;
  if (InitializeQuarix() != KFileIOResult::Success) return nullptr;
  return BuildModelFromTree(callOptions);
}

QMXAsmModelFile* ExportContext::BuildModelFromTree(KOutputHandlerOptions* callOptions) {
  if (outputHandler != nullptr) {
    outputHandler->ReportOutputProgress("Building model file from Lumora scene graph.");
    outputHandler->ReportOutputPercentProgress(0.0f);
  }
  options = callOptions;
  includeOccurrences = VHashCreate(10, std::malloc, std::free);
  if (pmiMarkups != nullptr) VHashDelete(pmiMarkups);
  pmiMarkups = VHashCreate(10, std::malloc, std::free);

  includeProgress.clear();
  progressTotal = CountSegmentsAndIncludes(rootKey, includeProgress);
  progressDone = 0;
  pictureIndices.clear();
  textureIndices.clear();

  bool viewPushed = false;
  if (options != nullptr && options->m_view != nullptr) {
    KKey first = -1, second = -1;
    ViewKeys(options->m_view, first, second);
    keyPath.Push(first);
    keyPath.Push(second);
    viewPushed = true;
  }
  keyPath.SetBaseDepth(keyPath.Depth() + 1);

  QMXAsmProductOccurrence* root = ExportSegment(rootKey, false, false);

  QMXAsmProductOccurrence* roots[1] = {root};
  QMXAsmModelFileData record{};
  record.m_size = sizeof record;
  record.m_unit = 1.0;
  record.m_occurrenceCount = 1;
  record.m_occurrences = roots;
  QMXAsmModelFile* modelFile = nullptr;
  QuarixFunctions.QMXAsmModelFileCreate(&record, &modelFile);

  if (viewPushed) {
    keyPath.Pop();
    keyPath.Pop();
  }
  VHashDelete(includeOccurrences);
  includeOccurrences = nullptr;
  VHashDelete(pmiMarkups);
  pmiMarkups = nullptr;

  if (outputHandler != nullptr) {
    outputHandler->ReportOutputProgress("Completed building model file.");
    outputHandler->ReportOutputPercentProgress(1.0f);
  }
  return modelFile;
}

std::string ExportContext::MeasuringSegment() {
  // The kit's view object here is known by its interface only, so its drawing segment comes
  // from its scene key rather than from a fixed place inside the object.
  if (view != nullptr) {
    const std::string path = ViewSegmentPath(view);
    if (!path.empty()) return path;
  }
  if (ownMeasuringSegment == -1) {
    KC_Open_Segment("/");
    ownMeasuringSegment = KC_Open_Segment("");
    KC_Close_Segment();
    KC_Close_Segment();
  }
  int length = 0;
  KC_Show_Segment_Length(ownMeasuringSegment, &length);
  std::string path(static_cast<std::size_t>(length < 0 ? 0 : length) + 1, '\0');
  KC_Show_Segment(ownMeasuringSegment, path.data());
  return path.c_str();
}

void ExportContext::ReportWalkProgress() {
  // An empty count (a root that the kit does not know) gives no fraction to report.
  if (outputHandler == nullptr || progressTotal <= 0) return;
  // The clamp keeps the fraction within 0 and 1: 12 done of 10 reports 1.
  const std::int64_t done = std::clamp<std::int64_t>(progressDone, 0, progressTotal);
  outputHandler->ReportOutputPercentProgress(static_cast<float>(done) / static_cast<float>(progressTotal));
}

bool ExportContext::IsBeingExported(KKey segment) const {
  // The path from the current segment up to the root; keys above the root (a view's) are no
  // part of the walk.
  const std::int64_t walked = keyPath.Depth() - keyPath.BaseDepth() + 1;
  // With two view keys the base depth is 3; at depth 4, root plus one child, walked is 2 and only
  // indices 0 and 1 are compared. Before the root is pushed walked is 0 and nothing matches.
  for (std::int64_t i = 0; i < walked && i < keyPath.Depth(); ++i)
    if (keyPath.Keys()[i] == segment) return true;
  return false;
}
