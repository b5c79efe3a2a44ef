// Writes the bundled samples: a three-level assembly with shared prototypes and tessellated
// bodies, and a model whose parts carry colours, a transparent material, a hidden part and a
// PNG texture; built through the library's create functions and saved in the library
// stand-in's own container format. The file carries an extension that the plug-in registers
// so that an import reaches the loader, but it is the stand-in's container, not a real PRC.
//   make_samples ASSEMBLY [STYLED]   (the repository keeps samples/assembly.prc and
//                                     samples/styled.prc)
#include <cstdio>

#include "QMXLIBS.h"
#include "QMXStandIn.h"
#include "SampleModel.h"

int main(int argc, char** argv) {
  if (argc != 2 && argc != 3) {
    std::fprintf(stderr, "Usage: make_samples ASSEMBLY [STYLED]\n");
    return 2;
  }
  if (QMXDllInitialize(25, 5) != QMX_SUCCESS) return 1;
  QMXAsmModelFile* (*const makers[])() = {samples::MakeAssembly, samples::MakeStyled};
  for (int i = 1; i < argc; ++i) {
    QMXAsmModelFile* model = makers[i - 1]();
    if (model == nullptr) return 1;
    const QMXStatus status = QMXStandInSaveModelFile(model, argv[i]);
    QMXAsmModelFileDelete(model);
    if (status != QMX_SUCCESS) {
      std::fprintf(stderr, "make_samples: cannot write %s (status %d)\n", argv[i], status);
      return 1;
    }
  }
  return 0;
}
