// The CAD library stand-in's readers: the input read as STL and as a container. Whatever loads
// is saved as a container, loaded again and saved again; the two saves must agree byte for
// byte, and nothing may stay checked out of the store. STL read by one worker and by three (a
// text in pieces) must agree too.
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "QMXLIBS.h"
#include "QMXStandIn.h"

namespace {

QMXRWParamsLoadData LoadParameters() {
  QMXRWParamsLoadData params{};
  params.m_size = sizeof params;
  params.m_tessellation.m_size = 72;
  params.m_configuration.m_size = 16;
  return params;
}

QMXAsmModelFile* Load(const std::string& path) {
  const QMXRWParamsLoadData params = LoadParameters();
  QMXAsmModelFile* model = nullptr;
  const QMXStatus status = QMXAsmModelFileLoadFromFile(path.c_str(), &params, &model);
  FUZZ_REQUIRE((status == QMX_SUCCESS) == (model != nullptr));
  return model;
}

void SaveReloadAgree(QMXAsmModelFile* model) {
  const std::string first = fuzz::ScratchPath("first.prc");
  const std::string second = fuzz::ScratchPath("second.prc");
  FUZZ_REQUIRE(QMXStandInSaveModelFile(model, first.c_str()) == QMX_SUCCESS);
  QMXAsmModelFile* reloaded = Load(first);
  FUZZ_REQUIRE(reloaded != nullptr);
  FUZZ_REQUIRE(QMXStandInSaveModelFile(reloaded, second.c_str()) == QMX_SUCCESS);
  FUZZ_REQUIRE(fuzz::ReadFile(first) == fuzz::ReadFile(second));
  QMXAsmModelFileDelete(reloaded);
  std::remove(first.c_str());
  std::remove(second.c_str());
}

// A load by the given number of STL workers, with the reason of a refusal.
struct Loaded {
  QMXStatus status;
  QMXAsmModelFile* model;
  std::string reason;
};
Loaded LoadBy(const std::string& path, std::uint32_t workers) {
  QMXStandInSetStlWorkers(workers);
  const QMXRWParamsLoadData params = LoadParameters();
  Loaded loaded{QMX_SUCCESS, nullptr, ""};
  loaded.status = QMXAsmModelFileLoadFromFile(path.c_str(), &params, &loaded.model);
  if (loaded.status != QMX_SUCCESS) loaded.reason = QMXMiscGetErrorMsg(loaded.status);
  QMXStandInSetStlWorkers(0);
  FUZZ_REQUIRE((loaded.status == QMX_SUCCESS) == (loaded.model != nullptr));
  return loaded;
}

// An STL file read on three workers (a text in pieces) gives what one gives: the same status
// and reason, or the same model.
void WorkersAgree(const std::string& path) {
  const Loaded one = LoadBy(path, 1);
  const Loaded three = LoadBy(path, 3);
  FUZZ_REQUIRE(one.status == three.status && one.reason == three.reason);
  if (one.model == nullptr) return;
  const std::string first = fuzz::ScratchPath("one.prc");
  const std::string second = fuzz::ScratchPath("three.prc");
  FUZZ_REQUIRE(QMXStandInSaveModelFile(one.model, first.c_str()) == QMX_SUCCESS);
  FUZZ_REQUIRE(QMXStandInSaveModelFile(three.model, second.c_str()) == QMX_SUCCESS);
  FUZZ_REQUIRE(fuzz::ReadFile(first) == fuzz::ReadFile(second));
  QMXAsmModelFileDelete(one.model);
  QMXAsmModelFileDelete(three.model);
  std::remove(first.c_str());
  std::remove(second.c_str());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  for (const char* name : {"input.stl", "input.prc"}) {
    QMXStandInReset();
    FUZZ_REQUIRE(QMXDllInitialize(25, 5) == QMX_SUCCESS);
    const std::string path = fuzz::ScratchPath(name);
    fuzz::WriteFile(path, data, size);
    if (std::string(name) == "input.stl") WorkersAgree(path);
    if (QMXAsmModelFile* model = Load(path)) {
      SaveReloadAgree(model);
      QMXAsmModelFileDelete(model);
    }
    std::remove(path.c_str());
    FUZZ_REQUIRE(QMXStandInLiveGets() == 0);
  }
  QMXStandInReset();
  return 0;
}
