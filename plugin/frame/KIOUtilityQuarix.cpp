#include "KIOUtilityQuarix.h"

#include <exception>
#include <memory>
#include <new>

#include "ExportContext.h"
#include "KFolvoQuarixImporter.h"
#include "UnicodeText.h"
#include "vorlan.h"
#include "vorlan_geometry_queries.h"
#include "vorlan_search.h"

namespace {

constexpr const char* kInputExtensions[] = {
    "prc",        "prd",  "x_t",  "xmt_txt",      "x_b",          "step",  "stp",   "igs",    "iges", "QORPart",
    "QORProduct", "wtk",  "session", "model",     "pvml",         "CADDS", "PD",    "XV3",    "XV0",  "prt",
    "asm",        "xpr",  "xas",  "neu",          "asm.1",        "prt.1", "jt",    "KRBPRT", "KRBASM", "mf1",
    "arc",        "unv",  "pkg",  "sdp",          "sdpc",         "sdw",   "sdwc",  "sda",    "sdac", "sds",
    "sdsc",       "ses",  "bdl",  "psm",          "pwd",          "par",   "asm",   "sat",    "sab",  "ipt",
    "iam",        "ifc",  "u3d",  "exp",          "3dm",          "qordrawing", "dwg_with_prc", "dxf_with_prc", "dwf",
    "dwfx",       "dae",  "rvt",  "rfa",          "gltf",         "glb",   "wrl",   "u3d",    "stl",  "3ds_with_prc",
};
// Ties the table to its expected length: adding or dropping an extension stops the build until
// this number is changed too.
static_assert(sizeof kInputExtensions / sizeof kInputExtensions[0] == 69);

constexpr const char* kOutputExtensions[] = {"prc", "iges", "step", "x_t", "stl"};

// The text handed out by GetInputTypesString. Registration reads the table above instead, so an
// edit to one does not reach the other.
constexpr char kInputTypes[] =
    "prc;prd;x_t;x_b;step;stp;igs;iges;QORPart;QORProduct;wtk;session;model;pvml;CADDS;PD;XV3;XV0;prt;asm;xpr;xas;"
    "neu;asm.1;prt.1;jt;KRBPRT;KRBASM;mf1;arc;unv;pkg;sdp;sdpc;sdw;sdwc;sda;sdac;sds;sdsc;ses;bdl;psm;pwd;par;asm;"
    "sat;sab;ipt;iam;ifc;dae;dwg;dxf";
constexpr char kOutputTypes[] = "prc;iges;step;x_t;stl";
constexpr char kHandlerName[] = "KIOUtilityQuarix";
constexpr char kOptimizeOptions[] = "instance shells, preserve user options=on";
constexpr char kFailed[] = "failed";

// The plug-in runs inside its host's process: no failure of a request may end it. Each entry
// point stops its request at the first exception (memory that ran out, above all), puts the kit
// back as the request found it, reports why and answers its failure result. What the request
// had made in the CAD library and in the plug-in is released by the objects that own it.

// The kit's open segments, searches and geometry when a request starts.
class KitStateMark {
 public:
  KitStateMark() : m_geometry(KC_Show_Open_Geometry()) {
    KC_Show_Open_Segment_Count(&m_segments);
    KC_Show_Search_Count(&m_searches);
  }
  // Closes what the stopped request left open.
  void Restore() const noexcept {
    if (const KKey geometry = KC_Show_Open_Geometry(); geometry != -1 && geometry != m_geometry) KC_Close_Geometry();
    int searches = 0;
    KC_Show_Search_Count(&searches);
    for (; searches > m_searches; --searches) KC_End_Contents_Search();
    int segments = 0;
    KC_Show_Open_Segment_Count(&segments);
    for (; segments > m_segments; --segments) KC_Close_Segment();
  }

 private:
  KKey m_geometry;
  int m_segments = 0;
  int m_searches = 0;
};

// Puts the kit back to the mark when its scope is left by an exception, before the objects made
// ahead of it in the scope are destroyed (the export context deletes its own segments then, which
// must not be open any more).
class RestoreOnException {
 public:
  explicit RestoreOnException(const KitStateMark& mark) : m_mark(mark) {}
  ~RestoreOnException() {
    if (std::uncaught_exceptions() > m_exceptions) m_mark.Restore();
  }
  RestoreOnException(const RestoreOnException&) = delete;
  RestoreOnException& operator=(const RestoreOnException&) = delete;

 private:
  const KitStateMark& m_mark;
  int m_exceptions = std::uncaught_exceptions();
};

// Why a request was stopped, in words that need no memory of their own.
const char* StopReason(const std::exception_ptr& failure, const char* outOfMemory, const char* other) {
  try {
    std::rethrow_exception(failure);
  } catch (const std::bad_alloc&) {
    return outOfMemory;
  } catch (...) {
    return other;
  }
}

// Reports without letting a second failure out: the report itself may find no memory.
template <class Report>
void ReportQuietly(Report report) noexcept {
  try {
    report();
  } catch (...) {
  }
}

// Runs a request of a narrow or 16-bit name on the name as wide text. When the conversion
// itself fails (memory ran out) the request has not started: `report` is told why.
template <class Text, class Request, class Report>
KFileIOResult OnWideName(const Text* fileName, Request request, Report report, const char* outOfMemory,
                         const char* other) {
  try {
    Utf32String name(fileName);
    return request(name.EncodedText());
  } catch (...) {
    const char* reason = StopReason(std::current_exception(), outOfMemory, other);
    ReportQuietly([&] { report(reason); });
    return KFileIOResult::Failure;
  }
}

constexpr char kImportOutOfMemory[] = "Error: the import ran out of memory and was stopped.";
constexpr char kImportStopped[] = "Error: the import was stopped by an unexpected failure.";
constexpr char kExportOutOfMemory[] = "Error: the export ran out of memory and was stopped.";
constexpr char kExportStopped[] = "Error: the export was stopped by an unexpected failure.";
constexpr char kBuildOutOfMemory[] = "Error: building the model file ran out of memory and was stopped.";
constexpr char kBuildStopped[] = "Error: building the model file was stopped by an unexpected failure.";

// Options that the import entry makes when the caller gives none; a model file that the import
// left in them for the caller is released with them, also when the import stopped.
struct DefaultInputOptions {
  std::unique_ptr<KInputHandlerOptions> options;
  ~DefaultInputOptions() {
    if (options && options->m_modelFile != nullptr && options->m_modelFileReleaseCallback != nullptr)
      options->m_modelFileReleaseCallback(&options->m_modelFile);
  }
};

}  // namespace

KIOUtilityQuarix::KIOUtilityQuarix() { m_inputFlags = 2; }

// Both bases are named because a hand-written copy constructor would otherwise default-construct
// them and lose the source's handler state.
KIOUtilityQuarix::KIOUtilityQuarix(const KIOUtilityQuarix& other)
    : KInputHandler(other), KOutputHandler(other), m_ownValue(other.m_ownValue) {}

// The bases must be assigned explicitly here as well; without the two calls they would keep their
// old state.
KIOUtilityQuarix& KIOUtilityQuarix::operator=(const KIOUtilityQuarix& other) {
  KInputHandler::operator=(other);
  KOutputHandler::operator=(other);
  m_ownValue = other.m_ownValue;
  return *this;
}

KIOUtilityQuarix::~KIOUtilityQuarix() = default;

const char* KIOUtilityQuarix::GetInputName() { return kHandlerName; }
const char* KIOUtilityQuarix::GetOutputName() { return kHandlerName; }
KInputHandlerStyle KIOUtilityQuarix::GetInputStyle() { return static_cast<KInputHandlerStyle>(0); }
KOutputHandlerStyle KIOUtilityQuarix::GetOutputStyle() { return static_cast<KOutputHandlerStyle>(0); }
const char* KIOUtilityQuarix::GetInputTypesString() { return kInputTypes; }
const char* KIOUtilityQuarix::GetOutputTypesString() { return kOutputTypes; }

// Binds each extension to this same object, so one handler answers for the whole table.
void KIOUtilityQuarix::RegisterInputHandlerTypes() {
  for (const char* extension : kInputExtensions) {
    KIOManager::GetCurrentKIOManager()->RegisterInputHandler(extension, this);
  }
}

void KIOUtilityQuarix::RegisterOutputHandlerTypes() {
  for (const char* extension : kOutputExtensions) {
    KIOManager::GetCurrentKIOManager()->RegisterOutputHandler(extension, static_cast<KOutputHandler*>(this));
  }
}

KFileIOResult KIOUtilityQuarix::FileInputByKey(const unsigned short* fileName, KKey key,
                                               KInputHandlerOptions* options) {
  return OnWideName(
      fileName, [&](const wchar_t* name) { return FileInputByKey(name, key, options); },
      [&](const char* reason) { ReportInputProgress(reason); }, kImportOutOfMemory, kImportStopped);
}

KFileIOResult KIOUtilityQuarix::FileInputByKey(const char* fileName, KKey key, KInputHandlerOptions* options) {
  return OnWideName(
      fileName, [&](const wchar_t* name) { return FileInputByKey(name, key, options); },
      [&](const char* reason) { ReportInputProgress(reason); }, kImportOutOfMemory, kImportStopped);
}

KFileIOResult KIOUtilityQuarix::FileInputByKey(const wchar_t* fileName, KKey key, KInputHandlerOptions* options) {
  if (fileName == nullptr) return KFileIOResult::BadFileName;
  if (key == -1) return KFileIOResult::Failure;

  const KitStateMark mark;
  try {
    DefaultInputOptions defaultOptions;
    if (options == nullptr) {
      defaultOptions.options = std::make_unique<KInputHandlerOptions>();
      options = defaultOptions.options.get();
    }
    SetStartingInput(fileName);

    KFileIOResult result;
    {
      KFolvoQuarixImporter importer(this);
      const RestoreOnException restore(mark);
      result = importer.Import(fileName, key, options);
    }
    if (result == KFileIOResult::Success) {
      SetFinishedInput();
    } else {
      ReportInputProgress(kFailed);
    }
    if (!options->m_loadOnly && options->m_optimizeTree) KC_Optimize_Segment_Tree_By_Key(key, kOptimizeOptions);
    // Nobody outside sees default options: a model file left in them for the caller goes with them.
    return result;
  } catch (...) {
    mark.Restore();
    const char* reason = StopReason(std::current_exception(), kImportOutOfMemory, kImportStopped);
    ReportQuietly([&] { ReportInputProgress(reason); });
    ReportQuietly([&] { ReportInputProgress(kFailed); });
    return KFileIOResult::Failure;
  }
}

KFileIOResult KIOUtilityQuarix::FileOutputByKey(const unsigned short* fileName, KKey key,
                                                KOutputHandlerOptions* options) {
  return OnWideName(
      fileName,
      [&](const wchar_t* name) { return static_cast<KOutputHandler*>(this)->FileOutputByKey(name, key, options); },
      [&](const char* reason) { ReportOutputProgress(reason); }, kExportOutOfMemory, kExportStopped);
}

KFileIOResult KIOUtilityQuarix::FileOutputByKey(const char* fileName, KKey key, KOutputHandlerOptions* options) {
  return OnWideName(
      fileName,
      [&](const wchar_t* name) { return static_cast<KOutputHandler*>(this)->FileOutputByKey(name, key, options); },
      [&](const char* reason) { ReportOutputProgress(reason); }, kExportOutOfMemory, kExportStopped);
}

KFileIOResult KIOUtilityQuarix::FileOutputByKey(const wchar_t* fileName, KKey key, KOutputHandlerOptions* options) {
  if (fileName == nullptr) return KFileIOResult::BadFileName;
  if (key == -1) return KFileIOResult::Failure;

  const KitStateMark mark;
  try {
    SetStartingOutput();
    KFileIOResult result;
    {
      ExportContext context(this);
      const RestoreOnException restore(mark);
      result = context.WriteFile(fileName, key, options);
    }
    if (result == KFileIOResult::Success) {
      SetFinishedOutput();
    } else {
      ReportOutputProgress(kFailed);
    }
    return result;
  } catch (...) {
    mark.Restore();
    const char* reason = StopReason(std::current_exception(), kExportOutOfMemory, kExportStopped);
    ReportQuietly([&] { ReportOutputProgress(reason); });
    ReportQuietly([&] { ReportOutputProgress(kFailed); });
    return KFileIOResult::Failure;
  }
}

void* KIOUtilityQuarix::BuildPRCModel(KOutputHandlerOptions* options, KKey key) {
  // Without options or a segment there is nothing to build from.
  if (options == nullptr || key == -1) return nullptr;
  const KitStateMark mark;
  try {
    ExportContext context(this);
    const RestoreOnException restore(mark);
    return context.BuildModel(key, options);
  } catch (...) {
    mark.Restore();
    const char* reason = StopReason(std::current_exception(), kBuildOutOfMemory, kBuildStopped);
    ReportQuietly([&] { ReportOutputProgress(reason); });
    return nullptr;
  }
}

extern "C" {

// A handler that cannot be made is none: the manager gets a null pointer. One whose registration
// stops half-way is handed out all the same, since the manager may already name it.
void* CreateInput() {
  KIOUtilityQuarix* handler = nullptr;
  try {
    handler = new KIOUtilityQuarix();
  } catch (...) {
    return nullptr;
  }
  try {
    static_cast<KInputHandler*>(handler)->RegisterInputHandlerTypes();
  } catch (...) {
  }
  return static_cast<KInputHandler*>(handler);
}

void* CreateOutput() {
  KIOUtilityQuarix* handler = nullptr;
  try {
    handler = new KIOUtilityQuarix();
  } catch (...) {
    return nullptr;
  }
  try {
    static_cast<KOutputHandler*>(handler)->RegisterOutputHandlerTypes();
  } catch (...) {
  }
  return static_cast<KInputHandler*>(handler);
}

void* CreateConnector() { return nullptr; }

// Accepts only pointers from CreateInput or CreateOutput; null, which CreateConnector returns, is
// ignored.
void Free(void* handler) {
  if (handler == nullptr) return;
  delete static_cast<KInputHandler*>(handler);
}

}  // extern "C"
