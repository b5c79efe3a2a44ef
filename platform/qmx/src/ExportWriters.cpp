// The model-file writers. Each checks its parameter record's size word, runs the write phase of
// the progress callbacks and writes what it says below; none pretends to write a format it does
// not: the PRC writer saves this library's own container and the IGES, STEP and x_t writers
// write a short text summary of this library's own (the STL writer, which writes real binary
// STL, has a file of its own). Every file is written whole or not at all (FileWriting.h).
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <algorithm>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "Container.h"
#include "FileWriting.h"
#include "Entry.h"
#include "Progress.h"
#include "SceneWalk.h"
#include "StlWriter.h"
#include "QMXStandIn.h"
#include "Store.h"

namespace qmx {
namespace {


// The bytes of the last parameter record each writer accepted, for the tests.
std::vector<unsigned char>& lastParameters(const std::string& writer) {
  // Function-local so that the map exists before first use. Looking up a name that has no record
  // yet creates an empty entry, which QMXStandInLastExportParameters reports as "nothing accepted
  // so far".
  static std::unordered_map<std::string, std::vector<unsigned char>> records;
  return records[writer];
}

// The common gate of the export functions. The order of the tests matters: the pointers come
// first, then the size word, and only then are sizeof(R) bytes read. The record is kept before the
// model file is looked up, so a call that ends in QMX_BAD_ENTITY still replaces the stored bytes.
template <class R>
QMXStatus acceptParameters(const char* writer, const void* modelFile, const R* params, const char* path) {
  if (params == nullptr || path == nullptr) return QMX_BAD_ARGUMENT;
  if (params->m_size != sizeof(R)) return QMX_WRONG_SIZE;
  const auto* bytes = reinterpret_cast<const unsigned char*>(params);
  lastParameters(writer).assign(bytes, bytes + sizeof(R));
  // The summary and STL writers dereference the model file's stored record without a null test, so
  // they must not run unless this check has passed.
  const Entity* entity = Store::instance().find(modelFile);
  if (entity == nullptr || entity->type() != QMX_TYPE_ASM_MODEL_FILE) return QMX_BAD_ENTITY;
  return QMX_SUCCESS;
}


// A missing record or a null name becomes "", so callers can append the result without testing it.
// The pointer is the stored record's own string, not a copy.
const char* nameOf(const void* handle) {
  const auto* base = storedRecord<QMXRootBaseData>(handle);
  return base != nullptr && base->m_name != nullptr ? base->m_name : "";
}


// ---- the text summaries of IGES, STEP and x_t ----

class SummaryWalk : public SceneWalk {
 public:
  std::string m_text;

 protected:
  void onOccurrence(const void* occurrence, int depth) override {
    // Two spaces per level: an occurrence at depth 2 is indented by four. The cast to an unsigned
    // type requires that depth is never negative.
    m_text.append(2 * static_cast<size_t>(depth), ' ');
    m_text += "occurrence \"";
    m_text += nameOf(occurrence);
    m_text += "\"\n";
  }
  void onItem(const void* item, const Placement&, int depth) override {
    const Entity* entity = Store::instance().find(item);
    m_text.append(2 * static_cast<size_t>(depth), ' ');
    // An item the store does not find is still listed, with type 0.
    m_text += "item type " + std::to_string(entity ? entity->type() : 0) + " \"" + nameOf(item) + "\"\n";
  }
};

QMXStatus writeSummary(const void* modelFile, const char* format, const char* path) {
  ProgressPhase progress(QMX_PHASE_WRITE, path);
  progress.setTotal(1);
  SummaryWalk walk;
  walk.m_text = std::string("QMX stand-in model summary in place of ") + format +
                " output; this file is not in that format.\n";
  walk.run(*storedRecord<QMXAsmModelFileData>(modelFile));
  const QMXStatus status = writeFileSafely(path, walk.m_text);
  progress.advance(1);
  return status;
}

}  // namespace
}  // namespace qmx

// Writes this library's own container (the one QMXStandInSaveModelFile writes), not real PRC:
// loading it back through QMXAsmModelFileLoadFromFile gives the same model file again.
extern "C" QMXStatus QMXAsmModelFileExportToPrcFile(const QMXAsmModelFile* modelFile,
                                                    const QMXRWParamsExportPrcData* params, const char* path,
                                                    QMXRWParamsPrcWriteHelper** helper) {
  QMX_ENTER();
  // Done before the parameters are checked, so a caller whose parameters are refused also finds a
  // null helper.
  if (helper != nullptr) *helper = nullptr;  // this writer keeps no write helper
  if (const QMXStatus status = qmx::acceptParameters("QMXAsmModelFileExportToPrcFile", modelFile, params, path);
      status != QMX_SUCCESS)
    return status;
  // Opened only after the parameters are accepted, so a refused call starts no write phase.
  qmx::ProgressPhase progress(QMX_PHASE_WRITE, path);
  progress.setTotal(1);
  const QMXStatus status = qmx::saveContainer(modelFile, path);
  progress.advance(1);
  return status;
}

// Binary STL of every triangle of the tessellated items, placed by their occurrences.
extern "C" QMXStatus QMXAsmModelFileExportToStlFile(const QMXAsmModelFile* modelFile,
                                                    const QMXRWParamsExportStlData* params, const char* path) {
  QMX_ENTER();
  if (const QMXStatus status = qmx::acceptParameters("QMXAsmModelFileExportToStlFile", modelFile, params, path);
      status != QMX_SUCCESS)
    return status;
  return qmx::writeStl(*qmx::storedRecord<QMXAsmModelFileData>(modelFile), path);
}

extern "C" QMXStatus QMXAsmModelFileExportToIgesFile(const QMXAsmModelFile* modelFile,
                                                     const QMXRWParamsExportIgesData* params, const char* path) {
  QMX_ENTER();
  if (const QMXStatus status = qmx::acceptParameters("QMXAsmModelFileExportToIgesFile", modelFile, params, path);
      status != QMX_SUCCESS)
    return status;
  return qmx::writeSummary(modelFile, "IGES", path);
}

extern "C" QMXStatus QMXAsmModelFileExportToStepFile(const QMXAsmModelFile* modelFile,
                                                     const QMXRWParamsExportStepData* params, const char* path) {
  QMX_ENTER();
  if (const QMXStatus status = qmx::acceptParameters("QMXAsmModelFileExportToStepFile", modelFile, params, path);
      status != QMX_SUCCESS)
    return status;
  return qmx::writeSummary(modelFile, "STEP", path);
}

extern "C" QMXStatus QMXAsmModelFileExportToParasolidFile(const QMXAsmModelFile* modelFile,
                                                          const QMXRWParamsExportParasolidData* params,
                                                          const char* path) {
  QMX_ENTER();
  if (const QMXStatus status =
          qmx::acceptParameters("QMXAsmModelFileExportToParasolidFile", modelFile, params, path);
      status != QMX_SUCCESS)
    return status;
  return qmx::writeSummary(modelFile, "Parasolid text (x_t)", path);
}

// Has no QMX_ENTER, so it is not counted, needs no initialised library and cannot receive an
// injected failure. The writer is named by its full function name, such as
// "QMXAsmModelFileExportToStlFile", because that is the key acceptParameters stores under.
extern "C" QMXStatus QMXStandInLastExportParameters(const char* writer, void* record, uint32_t size) {
  if (writer == nullptr || record == nullptr) return QMX_BAD_ARGUMENT;
  const std::vector<unsigned char>& bytes = qmx::lastParameters(writer);
  if (bytes.empty()) return QMX_ERROR;
  // The size must match exactly, so the copy below fills the caller's record completely and never
  // runs past it.
  if (bytes.size() != size) return QMX_WRONG_SIZE;
  std::memcpy(record, bytes.data(), size);
  return QMX_SUCCESS;
}
