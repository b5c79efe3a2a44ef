// The import driver: start-up, ownership of the model file, the target segment's options, the
// prototype library, the root segment, and the re-centring of large coordinates.
#include <charconv>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "BREP_Topology.h"
#include "FormattedText.h"
#include "KFolvoQuarixImporter.h"
#include "PhysicalProperties.h"
#include "KUserOptions.h"
#include "ModelTreeWalk.h"
#include "QuarixBinding.h"
#include "QuarixHolders.h"
#include "VListFunctions.h"
#include "vorlan.h"

// Drives one import from the caller's options to the finished segments. Import copies the options
// into members that the walk reads, takes the caller's model file or loads one, and passes it to
// ImportModelFile. That method prepares the shared state (caches, topology, connector, progress
// total), walks the top occurrences with the target segment open, and then clears the state again.
// Re-centring comes last, because it measures the written segments and works through the items
// recorded in m_translatedItems. The model file is deleted after that, and only when the options
// leave its deletion to the importer.
double TransparencyMinimum = 0.0;

namespace {

constexpr std::int32_t kModellerRightHanded = 49;
constexpr std::int32_t kModellerCoarseCreases = 34;
constexpr float kCoarseCreaseCosine = 0.8660254f;  // cos 30 degrees
constexpr float kFineCreaseCosine = 0.9998477f;    // cos 1 degree
// Compared with coordinate divided by radius: at radius 2, x = 30000 gives 15000 and is moved,
// while x = 20000 gives 10000 and stays.
constexpr double kLargeCoordinateRatio = 12000.0;
constexpr size_t kUserOptionsBuffer = 4096;
constexpr size_t kReadBackText = 255;

// A unit of 0 states nothing.
bool HasUnit(const QMXAsmModelFileData& record) { return record.m_hasUnit != 0 && record.m_unit != 0.0; }

// Reads the number at the start of the text and ignores what follows it, so "0.25 x" gives 0.25.
// Null, text without a leading number and a value out of range give 0. Blanks are skipped by hand
// because from_chars does not skip them; it also ignores the locale, so the decimal sign is always
// a point.
double ParseDecimal(const char* text) {
  if (text == nullptr) return 0.0;
  while (*text == ' ' || *text == '\t') ++text;
  double value = 0.0;
  const char* end = text + std::strlen(text);
  const auto [stop, error] = std::from_chars(text, end, value);
  if (error != std::errc() || stop == text) return 0.0;
  return value;
}

}  // namespace

// The options must not be null. The file name matters only when the options carry no model file,
// and m_loadOnly is looked at only for a file loaded here. A failed start returns before any
// member has changed.
KFileIOResult KFolvoQuarixImporter::Import(const wchar_t* fileName, KKey key, KInputHandlerOptions* options) {
  const KFileIOResult started = InitializeQuarix();
  if (started != KFileIOResult::Success) return started;

  m_targetKey = key;
  m_itemHasTopology = false;
  m_view = options->m_view;
  m_markupConnector = options->m_markupConnector;
  m_skipTopology = options->m_skipTopology;
  m_computeBrepProperties = options->m_computeBrepProperties;
  m_connector = options->m_connector;
  m_importHidden = options->m_importHiddenItems;
  m_loadOptionWord = options->m_loadOptionWord != 0 ? 1 : 0;
  m_loadOptionByte = options->m_loadOptionByte;
  m_connectFaces = options->m_connectFaces;
  m_topology = options->m_topology;
  m_targetUnit = options->m_targetUnit;
  m_precisionMode = options->m_precisionMode == 0 ? 3 : options->m_precisionMode;
  m_recentreLargeCoordinates = options->m_recentreLargeCoordinates;
  m_previousImportKey = options->m_previousImportKey;
  m_importAttributes = options->m_importAttributes;

  QMXAsmModelFile* modelFile = static_cast<QMXAsmModelFile*>(options->m_modelFile);
  if (modelFile != nullptr) {
    ImportModelFile(modelFile);
  } else {
    if (LoadModelFile(fileName, options) != KFileIOResult::Success) return KFileIOResult::Failure;
    modelFile = static_cast<QMXAsmModelFile*>(options->m_modelFile);
    if (options->m_importerDeletesModelFile) {
      // The caller's pointer is cleared before the walk, while the local copy lives on for the
      // walk and the deletion at the end. In the other branch the caller keeps the file and
      // receives the callback to delete it with.
      options->m_modelFile = nullptr;
    } else {
      options->m_modelFileReleaseCallback = &KFolvoQuarixImporter::ModelFileReleaseCallback;
    }
    if (!options->m_loadOnly) ImportModelFile(modelFile);
  }

  if (m_recentreLargeCoordinates) RecentreLargeCoordinates();
  options->m_usedDoublePrecision = m_usedDoublePrecision;
  if (options->m_importerDeletesModelFile) {
    QuarixFunctions.QMXAsmModelFileDelete(modelFile);
    options->m_modelFile = nullptr;
  }
  return KFileIOResult::Success;
}

// Called before the walk and again after it. The entries are tied to the segments and entities of
// one import, so a leftover could direct a later walk to a segment that is gone.
void KFolvoQuarixImporter::FlushPrototypeCaches() {
  for (VHash<const void*, KKey>* cache : {&m_partPrototypesDone, &m_partPrototypesFailed, &m_externalPartPrototypesDone,
                                          &m_externalPartPrototypesFailed, &m_occurrencePrototypesDone,
                                          &m_occurrencePrototypesFailed}) {
    cache->Flush();
  }
  m_shared.Clear();
  m_looks.Clear();
  m_pmiBelow.clear();
  m_defaultStyledMarkups.clear();
}

void KFolvoQuarixImporter::ImportModelFile(QMXAsmModelFile* modelFile) {
  ReportImportStart();

  // Kept until the walk has used its occurrence array, and released once, at the end.
  const Query::AsmModelFile model(modelFile);
  const QMXAsmModelFileData& record = model.m_record;
  m_modellerType = record.m_modellerType;
  // Modeller type 34 gets the 30 degree limit, any other type the 1 degree limit.
  m_creaseCosine = m_modellerType == kModellerCoarseCreases ? kCoarseCreaseCosine : kFineCreaseCosine;

  std::unique_ptr<BREP_Topology> ownTopology;
  // A topology or connector made here lives only for this call. The member borrows the pointer and
  // is set back to null before the object is destroyed at the end.
  if (m_topology == nullptr) {
    ownTopology = std::make_unique<BREP_Topology>();
    m_topology = ownTopology.get();
  }
  std::unique_ptr<KIOConnector> ownConnector;
  if (m_connector == nullptr) {
    ownConnector = std::make_unique<KIOConnector>();
    m_connector = ownConnector.get();
  }

  FlushPrototypeCaches();
  m_walkCut = false;
  m_markupSegments = VHashCreate(10, std::malloc, std::free);
  m_faceLoopLists = nullptr;

  {
    const Query::AsmModelFile counted(modelFile);
    const QMXAsmModelFileData& top = counted.m_record;
    // One top occurrence with drawing models is enough to switch the progress unit for the whole
    // file from occurrences to drawing views. The steps that advance m_progressDone must count in
    // the same unit.
    m_drawingProgress = false;
    for (std::uint32_t i = 0; i < top.m_occurrenceCount; ++i) {
      if (ContainsDrawingModels(top.m_occurrences[i])) {
        m_drawingProgress = true;
        break;
      }
    }
    std::uint32_t total = 0;
    if (m_drawingProgress) {
      for (std::uint32_t i = 0; i < top.m_occurrenceCount; ++i) total = SaturatingAdd(total, CountDrawingViews(top.m_occurrences[i]));
    } else {
      // The counts are kept by address, and a new model file may reuse the addresses of an earlier
      // one.
      m_occurrenceCounts.Flush();
      // The top occurrences count for themselves here; the loop adds what CountOccurrences finds
      // for them.
      total = top.m_occurrenceCount;
      for (std::uint32_t i = 0; i < top.m_occurrenceCount; ++i)
        total = SaturatingAdd(total, CountOccurrences(top.m_occurrences[i], m_occurrenceCounts));
    }
    m_progressTotal = total;
    m_progressDone = 0;
  }

  // Stays open until the end of the walk, so the segments opened by name and the options set below
  // all land in the target.
  KC_Open_Segment_By_Key(m_targetKey);
  if (m_modellerType == kModellerRightHanded) KC_Set_Handedness("right");

  // Holds segments that are included elsewhere. It is invisible and excluded from bounding, so its
  // contents neither draw nor enlarge the scene at this place.
  KC_Open_Segment("model_include");
  KC_Set_Visibility("off");
  KC_Set_Heuristics("exclude bounding");
  KC_Set_Rendering_Options("attribute lock = visibility");
  KC_Close_Segment();

  auto userOptions = std::make_unique<KUserOptions>();
  userOptions->Show_One_User_Option("transparency_minimum");
  // Assigned on every import, so a missing option resets the limit to 0 instead of keeping the
  // last model's value.
  TransparencyMinimum = userOptions->IsValid() ? ParseDecimal(userOptions->GetData()) : 0.0;

  DefineTextures();

  const bool hasUnit = HasUnit(record);
  if (hasUnit) {
    // A model_units option already on the target wins over the file's unit.
    if (KC_Show_Existence("user options = model_units") == 0)
      KC_Set_User_Options(FormattedText("model_units = %f", record.m_unit).Text());
    if (m_targetUnit != 0.0f) {
      // For example, a file unit of 10 and a target unit of 1000 scale the model by 0.01. Without
      // a file unit or a target unit no matrix is set.
      const float s = static_cast<float>(record.m_unit / static_cast<double>(m_targetUnit));
      const float scale[16] = {s, 0, 0, 0, 0, s, 0, 0, 0, 0, s, 0, 0, 0, 0, 1};
      KC_Open_Segment("model_root");
      KC_Set_Modelling_Matrix(scale);
      KC_Close_Segment();
    }
  }

  // The same name reaches the segment that carries the unit scale, so everything walked below it
  // is scaled.
  KC_Open_Segment("model_root");
  SetRootBaseNameUserData(reinterpret_cast<const QMXEntity*>(modelFile));

  if (m_computeBrepProperties) {
    QMXPhysicalPropertiesData properties = PhysicalPropertiesRequest();
    if (QuarixFunctions.QMXComputeModelFilePhysicalProperties(modelFile, &properties) == 0)
      SetBrepPropertiesOption(properties);
  }

  QMXMiscCascadedAttributes* rootAttributes = nullptr;
  // The walk then starts with a null parent, and the deletion after the loop is skipped.
  if (QuarixFunctions.QMXMiscCascadedAttributesCreate(&rootAttributes) != 0) rootAttributes = nullptr;

  m_modelUnit = hasUnit ? record.m_unit : 1.0;

  for (std::uint32_t i = 0; i < record.m_occurrenceCount; ++i) {
    QMXAsmProductOccurrence* occurrence = record.m_occurrences[i];
    ImportProductOccurrence(occurrence, rootAttributes);
    vlist_s* keys = VListCreate(std::malloc, std::free);
    // Asked after the occurrence has been imported, since one occurrence may have several segment
    // keys and the default view is set up for each. The list carries the keys as pointer-sized
    // integers and owns nothing behind them.
    m_connector->GetVorlanEntities(occurrence, keys);
    VListResetCursor(keys);
    for (void* item; (item = VListPeekCursor(keys)) != nullptr; VListAdvanceCursor(keys)) {
      ImportDefaultView(occurrence, static_cast<KKey>(reinterpret_cast<std::intptr_t>(item)));
    }
    VListDelete(keys);
  }

  if (rootAttributes != nullptr) QuarixFunctions.QMXMiscCascadedAttributesDelete(rootAttributes);
  KC_Close_Segment();  // model_root

  userOptions.reset();
  KC_Close_Segment();  // target

  FlushPrototypeCaches();
  VHashDelete(m_markupSegments);
  m_markupSegments = nullptr;
  if (ownConnector) {
    m_connector = nullptr;
    ownConnector.reset();
  }
  if (ownTopology) {
    m_topology = nullptr;
    ownTopology.reset();
  }
  ReportImportEnd();
}

unsigned char KFolvoQuarixImporter::ModelFileReleaseCallback(void** modelFile) {
  if (modelFile == nullptr || *modelFile == nullptr) return 1;
  // The pointer is cleared even when the deletion fails, so a second call returns 1 instead of
  // deleting the same file again.
  const QMXStatus status = QuarixFunctions.QMXAsmModelFileDelete(static_cast<QMXAsmModelFile*>(*modelFile));
  *modelFile = nullptr;
  // Only a status of exactly 0 is a deletion; narrowing alone could turn a failure into 0.
  if (status == 0) return 0;
  // A status of 256 has a low byte of 0 and is returned as 1; a status of -1 is returned as 255.
  const auto narrowed = static_cast<unsigned char>(status);
  return narrowed != 0 ? narrowed : 1;
}

void KFolvoQuarixImporter::ReportImportStart() {
  if (m_inputHandler == nullptr) return;
  m_inputHandler->ReportInputProgress("Importing model file into Lumora.");
  m_inputHandler->ReportInputPercentProgress(0.0f);
}

void KFolvoQuarixImporter::ReportImportProgress() {
  // A total of 0 would divide by zero.
  if (m_inputHandler == nullptr || m_progressTotal == 0) return;
  float fraction = static_cast<float>(m_progressDone) / static_cast<float>(m_progressTotal);
  // More steps than were counted, such as 12 of 10, report as complete.
  if (fraction > 1.0f) fraction = 1.0f;
  m_inputHandler->ReportInputPercentProgress(fraction);
}

void KFolvoQuarixImporter::ReportImportEnd() {
  if (m_inputHandler == nullptr) return;
  m_inputHandler->ReportInputProgress("Model file import completed.");
  m_inputHandler->ReportInputPercentProgress(1.0f);
}

// Takes over the translation only if the texts found agree. The first one fills
// m_extractedTranslation, equal ones change nothing, and a differing one sets it back to zero and
// ends the search. Zero means that no translation is known, so RecentreLargeCoordinates then picks
// its own.
void KFolvoQuarixImporter::ReadBackExtractedTranslation() {
  static constexpr char kMarker[] = "extracted translation";
  KC_Open_Segment_By_Key(m_previousImportKey);
  KC_Begin_Contents_Search("....", "user options");
  char type[64];
  KKey found = -1;
  while (KC_Find_Contents(type, &found)) {
    KC_Open_Segment_By_Key(found);
    int length = 0;
    KC_Show_User_Options_Length(&length);
    // Texts that do not fit the read-back buffer are skipped rather than cut.
    if (length >= 0 && static_cast<size_t>(length) < kUserOptionsBuffer) {
      std::vector<char> options(kUserOptionsBuffer, '\0');
      KC_Show_User_Options(options.data());
      const char* start = std::strstr(options.data(), kMarker);
      const char* close = start ? std::strchr(start, ')') : nullptr;
      if (close != nullptr && static_cast<size_t>(close - start + 1) <= kReadBackText) {
        // Cut from the marker to the first closing bracket after it, so other options in the same
        // text do not disturb the parse.
        const std::string text(start, static_cast<size_t>(close - start + 1));
        double t[3];
        if (std::sscanf(text.c_str(), "extracted translation = (%lf, %lf, %lf)", &t[0], &t[1], &t[2]) == 3) {
          double* e = m_extractedTranslation;
          if (e[0] == 0.0 && e[1] == 0.0 && e[2] == 0.0) {
            e[0] = t[0], e[1] = t[1], e[2] = t[2];
          } else if (e[0] != t[0] || e[1] != t[1] || e[2] != t[2]) {
            e[0] = e[1] = e[2] = 0.0;
            // The break skips the close at the end of the loop body, so the found segment is
            // closed here.
            KC_Close_Segment();
            break;
          }
        }
      }
    }
    KC_Close_Segment();
  }
  KC_End_Contents_Search();
  KC_Close_Segment();
}

void KFolvoQuarixImporter::RecentreLargeCoordinates() {
  if (m_previousImportKey != -1) ReadBackExtractedTranslation();

  float centre[3];
  float radius = 0.0f;
  // A sphere without extent gives no scale to compare against: nothing moves.
  const auto usable = [](float r) { return r > 0.0f && std::isfinite(r); };
  // The target's sphere must be usable in either case. Its radius is the measure for a first
  // import; after an earlier import each item is measured by its own sphere.
  if (!KC_Filter_Circumsphere_By_Key(m_targetKey, "", centre, &radius) || !usable(radius)) return;
  for (const TranslatedItem& item : m_translatedItems) {
    if (m_previousImportKey != -1) {
      float itemRadius = 0.0f;
      if (!KC_Filter_Circumsphere_By_Key(item.key, "", centre, &itemRadius) || !usable(itemRadius)) continue;
      radius = itemRadius;
    }
    const double f = 1.0 / static_cast<double>(radius);
    // One coordinate over the limit is enough. Written as a negated test, so that an item whose
    // quotients are not numbers is skipped as well.
    if (!(std::fabs(item.x * f) > kLargeCoordinateRatio || std::fabs(item.y * f) > kLargeCoordinateRatio ||
          std::fabs(item.z * f) > kLargeCoordinateRatio))
      continue;
    KC_Open_Segment_By_Key(item.key);
    double* t = m_extractedTranslation;
    // The first item moved sets the translation unless an earlier import supplied one, and later
    // items reuse it, which keeps their distances: items at x = 30000 and 30010 end at 0 and 10.
    if (t[0] == 0.0 && t[1] == 0.0 && t[2] == 0.0) t[0] = item.x, t[1] = item.y, t[2] = item.z;
    KC_Translate_Object(-t[0], -t[1], -t[2]);
    // ReadBackExtractedTranslation parses exactly this form, so the two must change together. The
    // text keeps six decimals, so a value read back is rounded to that.
    KC_Set_User_Options(FormattedText("extracted translation = (%f, %f, %f)", t[0], t[1], t[2]).Text());
    KC_Close_Segment();
  }
}
