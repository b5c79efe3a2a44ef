// Writes the bundled assembly sample: a three-level assembly with shared prototypes and
// tessellated bodies, built through the library's create functions and saved in the library
// stand-in's own container format. The file carries an extension that the plug-in registers
// so that an import reaches the loader, but it is the stand-in's container, not a real PRC.
//   make_samples OUTPUT   (the repository keeps its output as samples/assembly.prc)
#include <cstdio>

#include "QMXLIBS.h"
#include "QMXStandIn.h"
#include "SampleModel.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "Usage: make_samples OUTPUT\n");
    return 2;
  }
  if (QMXDllInitialize(25, 5) != QMX_SUCCESS) return 1;
  QMXAsmModelFile* model = samples::MakeAssembly();
  if (model == nullptr) return 1;
  const QMXStatus status = QMXStandInSaveModelFile(model, argv[1]);
  QMXAsmModelFileDelete(model);
  if (status != QMX_SUCCESS) {
    std::fprintf(stderr, "make_samples: cannot write %s (status %d)\n", argv[1], status);
    return 1;
  }
  return 0;
}
