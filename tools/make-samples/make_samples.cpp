// Writes the bundled samples: a three-level assembly with shared prototypes and tessellated
// bodies, (with a second path) an annotated part with views, and (with a third) a model whose
// parts carry colours, a transparent material, a hidden part and a PNG texture; all built
// through the library's create functions and saved in the library stand-in's own container
// format. The files carry an extension that the plug-in registers so that an import reaches
// the loader, but each is the stand-in's container, not a real PRC.
//   make_samples ASSEMBLY [ANNOTATED [STYLED]]   (the repository keeps samples/assembly.prc,
//                                                 samples/annotated.prc and samples/styled.prc)
#include <cstdio>

#include "QMXLIBS.h"
#include "QMXStandIn.h"
#include "SampleModel.h"
#include "ViewSample.h"

namespace {

int Save(QMXAsmModelFile* model, const char* path) {
  if (model == nullptr) return 1;
  const QMXStatus status = QMXStandInSaveModelFile(model, path);
  QMXAsmModelFileDelete(model);
  if (status != QMX_SUCCESS) {
    std::fprintf(stderr, "make_samples: cannot write %s (status %d)\n", path, status);
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argc > 4) {
    std::fprintf(stderr, "Usage: make_samples ASSEMBLY [ANNOTATED [STYLED]]\n");
    return 2;
  }
  if (QMXDllInitialize(25, 5) != QMX_SUCCESS) return 1;
  if (Save(samples::MakeAssembly(), argv[1]) != 0) return 1;
  if (argc >= 3 && Save(samples::MakeAnnotated(), argv[2]) != 0) return 1;
  if (argc == 4 && Save(samples::MakeStyled(), argv[3]) != 0) return 1;
  return 0;
}
