/*
 * Connects the kit's I/O manager to the CAD importer and exporter. The exported create functions
 * build a handler and register its extensions; later requests arrive at the file methods by name
 * and segment key. Narrow and 16-bit names are converted first and passed on to the wide forms,
 * which do the checking, progress reports and work. Each request gets its own importer or export
 * context on the stack, so no import or export state stays in the handler's own members between
 * requests.
 */
#include "KIOUtilityQuarix.h"

#include <memory>

#include "ExportContext.h"
#include "KFolvoQuarixImporter.h"
#include "UnicodeText.h"
#include "vorlan.h"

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

// The converted name lives in a local that lasts until the nested call returns, so the pointer
// passed on stays valid throughout the import.
KFileIOResult KIOUtilityQuarix::FileInputByKey(const unsigned short* fileName, KKey key,
                                               KInputHandlerOptions* options) {
  Utf32String name(fileName);
  return FileInputByKey(name.EncodedText(), key, options);
}

KFileIOResult KIOUtilityQuarix::FileInputByKey(const char* fileName, KKey key, KInputHandlerOptions* options) {
  Utf32String name(fileName);
  return FileInputByKey(name.EncodedText(), key, options);
}

KFileIOResult KIOUtilityQuarix::FileInputByKey(const wchar_t* fileName, KKey key, KInputHandlerOptions* options) {
  // Both refusals come before SetStartingInput, so a rejected request reports neither a start nor
  // an end. A key of -1 means no segment.
  if (fileName == nullptr) return KFileIOResult::BadFileName;
  if (key == -1) return KFileIOResult::Failure;

  // Stands in for missing options, so that the code below can read them without a null test. The
  // owner pointer also records whose options they are: it stays empty when the caller brought its
  // own.
  std::unique_ptr<KInputHandlerOptions> defaultOptions;
  if (options == nullptr) {
    defaultOptions = std::make_unique<KInputHandlerOptions>();
    options = defaultOptions.get();
  }
  SetStartingInput(fileName);

  KFolvoQuarixImporter importer(this);
  KFileIOResult result = importer.Import(fileName, key, options);
  if (result == KFileIOResult::Success) {
    SetFinishedInput();
  } else {
    // A failed import ends with this progress text in place of SetFinishedInput; the result code
    // still goes back to the caller unchanged.
    ReportInputProgress(kFailed);
  }
  // Runs whatever the import's result was, on the tree under the caller's key. Either m_loadOnly
  // set or m_optimizeTree cleared leaves the tree as the importer built it.
  if (!options->m_loadOnly && options->m_optimizeTree) KC_Optimize_Segment_Tree_By_Key(key, kOptimizeOptions);
  // Nobody outside sees default options: a model file left in them for the caller is released.
  if (defaultOptions && defaultOptions->m_modelFile != nullptr && defaultOptions->m_modelFileReleaseCallback != nullptr)
    defaultOptions->m_modelFileReleaseCallback(&defaultOptions->m_modelFile);
  defaultOptions.reset();
  return result;
}

// The call through the output base is virtual and comes back to the wide override below.
KFileIOResult KIOUtilityQuarix::FileOutputByKey(const unsigned short* fileName, KKey key,
                                                KOutputHandlerOptions* options) {
  Utf32String name(fileName);
  return static_cast<KOutputHandler*>(this)->FileOutputByKey(name.EncodedText(), key, options);
}

KFileIOResult KIOUtilityQuarix::FileOutputByKey(const char* fileName, KKey key, KOutputHandlerOptions* options) {
  Utf32String name(fileName);
  return static_cast<KOutputHandler*>(this)->FileOutputByKey(name.EncodedText(), key, options);
}

// Mirrors the wide input form, with the same two refusals before any progress report. Options are
// handed to the context as received, null included; no defaults are made here.
KFileIOResult KIOUtilityQuarix::FileOutputByKey(const wchar_t* fileName, KKey key, KOutputHandlerOptions* options) {
  if (fileName == nullptr) return KFileIOResult::BadFileName;
  if (key == -1) return KFileIOResult::Failure;

  SetStartingOutput();
  ExportContext context(this);
  KFileIOResult result = context.WriteFile(fileName, key, options);
  if (result == KFileIOResult::Success) {
    SetFinishedOutput();
  } else {
    ReportOutputProgress(kFailed);
  }
  return result;
}

// Shares the export context with the file output but reports no start or finish, since no file is
// written.
void* KIOUtilityQuarix::BuildPRCModel(KOutputHandlerOptions* options, KKey key) {
  // Without options or a segment there is nothing to build from.
  if (options == nullptr || key == -1) return nullptr;
  ExportContext context(this);
  return context.BuildModel(key, options);
}

extern "C" {

// The caller owns the new handler and gives it back through Free. Only input extensions are
// registered here, although the object can also export.
void* CreateInput() {
  auto* handler = new KIOUtilityQuarix();
  static_cast<KInputHandler*>(handler)->RegisterInputHandlerTypes();
  return static_cast<KInputHandler*>(handler);
}

void* CreateOutput() {
  auto* handler = new KIOUtilityQuarix();
  static_cast<KOutputHandler*>(handler)->RegisterOutputHandlerTypes();
  // Returns the input base even for an output handler. The two bases sit at different addresses
  // inside the object, and a void pointer forgets which one it held, so both create functions must
  // hand out the type that Free casts back to.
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
