// Writes a bundled sample, built through the library's create functions and saved in the
// library stand-in's own container format. The file carries an extension that the plug-in
// registers so that an import reaches the loader, but it is the stand-in's container, not a
// real PRC.
//   make_samples OUTPUT [MODEL]
// MODEL "assembly" (the default; the repository keeps it as samples/assembly.prc) is a
// three-level assembly with shared prototypes and tessellated bodies; "annotated"
// (samples/annotated.prc) a part with B-rep faces and PMI markups; "styled"
// (samples/styled.prc) parts with colours, a transparent material, a hidden part and a PNG
// texture; "drawing"
// (samples/drawing.prc) a 2D drawing with sheets, blocks and a clipped view.
#include <cstdio>
#include <cstring>

#include "QMXLIBS.h"
#include "QMXStandIn.h"
#include "SampleAnnotations.h"
#include "SampleDrawing.h"
#include "SampleModel.h"

int main(int argc, char** argv) {
  if (argc != 2 && argc != 3) {
    std::fprintf(stderr, "Usage: make_samples OUTPUT [assembly|annotated|styled|drawing]\n");
    return 2;
  }
  const char* which = argc == 3 ? argv[2] : "assembly";
  QMXAsmModelFile* (*make)() = nullptr;
  if (std::strcmp(which, "assembly") == 0) make = samples::MakeAssembly;
  if (std::strcmp(which, "annotated") == 0) make = samples::MakeAnnotatedModel;
  if (std::strcmp(which, "styled") == 0) make = samples::MakeStyled;
  if (std::strcmp(which, "drawing") == 0) make = [] { return samples::MakeDrawingModelFile(); };
  if (make == nullptr) {
    std::fprintf(stderr, "make_samples: unknown model %s\n", which);
    return 2;
  }
  if (QMXDllInitialize(25, 5) != QMX_SUCCESS) return 1;
  QMXAsmModelFile* model = make();
  if (model == nullptr) return 1;
  const QMXStatus status = QMXStandInSaveModelFile(model, argv[1]);
  QMXAsmModelFileDelete(model);
  if (status != QMX_SUCCESS) {
    std::fprintf(stderr, "make_samples: cannot write %s (status %d)\n", argv[1], status);
    return 1;
  }
  return 0;
}
