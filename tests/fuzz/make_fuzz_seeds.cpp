// Writes the seed corpus of every fuzz target, and, with a second folder, the inputs of the
// faults that hostile files found (kept under tests/fuzz/findings and replayed by the tests):
//   make_fuzz_seeds SEEDS [FINDINGS]
// Model files are built through the CAD library stand-in's create functions and saved in its
// container; the other targets take operation sequences as their fuzz entry points read them.
#include <zip.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "HostileModels.h"
#include "MarkupCodeWords.h"
#include "QMXLIBS.h"
#include "QMXStandIn.h"
#include "SampleAnnotations.h"
#include "SampleDrawing.h"
#include "SampleModel.h"

namespace fs = std::filesystem;

namespace {

using Bytes = std::string;

bool Write(const fs::path& path, const Bytes& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return out.good();
}

// The bytes of a literal, zeros included.
template <std::size_t N>
Bytes Raw(const char (&text)[N]) {
  return Bytes(text, N - 1);
}

Bytes Read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The container of a model file built by `make`, or empty when it could not be saved.
template <class Make>
Bytes Container(const fs::path& scratch, Make&& make) {
  QMXStandInReset();
  if (QMXDllInitialize(25, 5) != QMX_SUCCESS) return {};
  QMXAsmModelFile* model = make();
  if (model == nullptr) return {};
  const QMXStatus status = QMXStandInSaveModelFile(model, scratch.c_str());
  QMXAsmModelFileDelete(model);
  QMXStandInReset();
  return status == QMX_SUCCESS ? Read(scratch) : Bytes();
}

QMXAsmModelFile* OneBox() {
  QMXAsmPartDefinition* part = samples::MakePart({samples::MakeBody(samples::BoxMesh({0, 0, 0}, {1, 2, 3}), "box")}, "Box");
  return samples::MakeModelFile({samples::MakeOccurrence({.m_name = "Box", .m_part = part})}, 1.0, "box");
}

// Each level lists the next one twice: 2^(levels-1) paths through a file that grows by one
// occurrence a level.
QMXAsmModelFile* SharedChildren(int levels) {
  QMXAsmPartDefinition* part = samples::MakePart({samples::MakeBody(samples::TetraMesh(1), "tip")}, "Tip");
  QMXAsmProductOccurrence* level = samples::MakeOccurrence({.m_part = part});
  for (int i = 1; i < levels; ++i) level = samples::MakeOccurrence({.m_children = {level, level}});
  return samples::MakeModelFile({level}, 1.0, "shared");
}

// A chain of occurrences, each the only child (or the prototype) of the one above.
QMXAsmModelFile* Chain(int length, bool prototypes) {
  QMXAsmProductOccurrence* chain = samples::MakeOccurrence({.m_part = samples::MakePart({}, "end")});
  for (int i = 0; i < length; ++i)
    chain = prototypes ? samples::MakeOccurrence({.m_prototype = chain}) : samples::MakeOccurrence({.m_children = {chain}});
  return samples::MakeModelFile({chain}, 1.0, "chain");
}

Bytes AsciiStl() {
  return "solid tri\n facet normal 0 0 1\n  outer loop\n   vertex 0 0 0\n   vertex 1 0 0\n   vertex 0 1 0\n"
         "  endloop\n endfacet\nendsolid tri\n";
}

// Two solids as other tools write them: upper case, a byte-order mark, lines ending in CR.
Bytes AsciiStlSolids() {
  return "\xEF\xBB\xBFSOLID A\rFACET NORMAL nan 0 0\rOUTER LOOP\rVERTEX 0 0 0\rVERTEX 1 0 0\rVERTEX 0 1 0\r"
         "ENDLOOP\rENDFACET\rENDSOLID A\rsolid b facet normal 0 0 1 outer loop vertex 0 0 1 vertex 1.5e0 0 1 "
         "vertex 0 +1 1 endloop endfacet endsolid b\r";
}

Bytes BinaryStl() {
  Bytes bytes(80, '\0');
  const std::uint32_t count = 1;
  bytes.append(reinterpret_cast<const char*>(&count), 4);
  const float triangle[12] = {0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0};
  bytes.append(reinterpret_cast<const char*>(triangle), sizeof triangle);
  bytes.append(2, '\0');
  return bytes;
}

void Word(Bytes& out, std::uint32_t word) { out.append(reinterpret_cast<const char*>(&word), 4); }
void Double(Bytes& out, double value) { out.append(reinterpret_cast<const char*>(&value), 8); }

// A markup stream as the decoder target reads it: code count and codes, double count and
// doubles, texts separated by zero bytes.
Bytes Markup(const std::vector<std::uint32_t>& codes, const std::vector<double>& doubles, const std::vector<Bytes>& texts) {
  Bytes out(1, static_cast<char>(codes.size()));
  for (std::uint32_t code : codes) Word(out, code);
  out.push_back(static_cast<char>(doubles.size()));
  for (double value : doubles) Double(out, value);
  for (const Bytes& text : texts) out += text + '\0';
  return out;
}

// A ".zip" of the named entries (a name ending in "/" is a folder), written with minizip; empty
// when it could not be written.
Bytes Zip(const fs::path& scratch, const std::vector<std::pair<std::string, Bytes>>& entries) {
  zipFile zip = zipOpen64(scratch.c_str(), APPEND_STATUS_CREATE);
  if (zip == nullptr) return {};
  bool good = true;
  for (const auto& [name, data] : entries) {
    zip_fileinfo info{};
    good = good && zipOpenNewFileInZip(zip, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                       Z_DEFAULT_COMPRESSION) == ZIP_OK;
    good = good && (data.empty() || zipWriteInFileInZip(zip, data.data(), static_cast<unsigned>(data.size())) == ZIP_OK);
    good = good && zipCloseFileInZip(zip) == ZIP_OK;
  }
  good = zipClose(zip, nullptr) == ZIP_OK && good;
  const Bytes bytes = good ? Read(scratch) : Bytes();
  fs::remove(scratch);
  return bytes;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    std::fprintf(stderr, "Usage: make_fuzz_seeds SEEDS [FINDINGS]\n");
    return 2;
  }
  const fs::path seeds = argv[1];
  fs::create_directories(seeds);
  const fs::path scratch = seeds / "scratch.prc";
  bool good = true;
  const auto put = [&](const fs::path& path, const Bytes& bytes) { good = !bytes.empty() && Write(path, bytes) && good; };

  const Bytes assembly = Container(scratch, [] { return samples::MakeAssembly(); });
  const Bytes box = Container(scratch, OneBox);
  const Bytes annotated = Container(scratch, [] { return samples::MakeAnnotatedModel(); });
  const Bytes drawing = Container(scratch, [] { return samples::MakeDrawingModelFile(); });
  put(seeds / "qmx_readers/ascii.stl", AsciiStl());
  put(seeds / "qmx_readers/solids.stl", AsciiStlSolids());
  put(seeds / "qmx_readers/binary.stl", BinaryStl());
  put(seeds / "qmx_readers/assembly.prc", assembly);
  put(seeds / "qmx_readers/box.prc", box);
  put(seeds / "qmx_readers/annotated.prc", annotated);
  put(seeds / "qmx_readers/drawing.prc", drawing);
  put(seeds / "import/ascii.stl", "\x01" + AsciiStl());
  put(seeds / "import/solids.stl", "\x01" + AsciiStlSolids());
  put(seeds / "import/binary.stl", "\x01" + BinaryStl());
  put(seeds / "import/assembly.prc", Bytes(1, '\0') + assembly);
  put(seeds / "import/box.prc", Bytes(1, '\0') + box);
  put(seeds / "import/annotated.prc", Bytes(1, '\0') + annotated);
  put(seeds / "import/drawing.prc", Bytes(1, '\0') + drawing);
  // One occurrence under parents of two looks; entities that refer to themselves; a drawing
  // after shared occurrences; picture patterns drawn twice over.
  namespace hostile = samples::hostile;
  const struct {
    const char* name;
    QMXAsmModelFile* (*make)();
  } hostileModels[] = {
      {"import/hidden-then-shown.prc", hostile::HiddenThenShownModel},
      {"import/two-colours.prc", hostile::TwoColourOverridesModel},
      {"import/self-referring-occurrence.prc", hostile::SelfReferringOccurrenceModel},
      {"import/self-containing-sets.prc",
       [] {
         return hostile::ViewOfAnnotationModel(hostile::SelfContainingAnnotationSet(), "self sets");
       }},
      {"import/self-listing-block.prc", hostile::SelfListingBlockModel},
      {"import/self-containing-item-set.prc", hostile::SelfContainingItemSetModel},
      {"import/drawing-after-shared.prc", [] { return hostile::DrawingAfterSharedChildrenModel(6); }},
      {"import/shared-patterns.prc", [] { return hostile::SharedPatternsModel(6); }},
  };
  for (const auto& model : hostileModels) put(seeds / model.name, Bytes(1, '\0') + Container(scratch, model.make));

  using namespace MarkupCode;
  put(seeds / "markup_decoder/polyline", Markup({kColorWord, 3, kPolylineWord, 6}, {0, 0, 0, 1, 1, 1}, {}));
  put(seeds / "markup_decoder/text", Markup({kFontWord, 0, 0, kTextWord, kTextDoubles, 0}, {2, 3}, {"label"}));
  put(seeds / "markup_decoder/triangles",
      Markup({kTrianglesWord + 1, kTriangleDoubles, kPolygonWord, 9}, {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 1, 0}, {}));
  Bytes matrix = Markup({kMatrixWord, kMatrixDoubles, kPolylineWord, 3, kMatrixWord, 0},
                        {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 5, 5, 5, 1, 1, 2, 3}, {});
  put(seeds / "markup_decoder/matrix", matrix);

  // Text: edits of each coding (step selector, position, wide text, edit kind, its operands).
  put(seeds / "text/utf8-edits", Raw("\x00\x05\x02\x41\x00\x00\x00\x42\x00\x00\x00\x01"
                                       "\x00\x03\x00\x03\x02"));
  put(seeds / "text/utf16-replace", Raw("\x01\x01\x01\xE9\x00\x00\x00\x04\x06\x00"));
  put(seeds / "text/conversions", Raw("\x04\x03\x61\x00\x00\x00\x00\x01\x01\x00\x05\x06\x05"));
  put(seeds / "text/format", Raw("\x06\x05hello\x2A\x00\x00\x00\x40\x00\x00\x00\x03"));
  // Containers: array, list and hash operation sequences.
  put(seeds / "containers/array", Raw("\x00\x05\x00\x07\x01\x09\x02\x20\x03"));
  put(seeds / "containers/list", Raw("\x01\x01\x01\x05\x02\x09\x0A\x0C\x06\x03\x07"));
  put(seeds / "containers/hash", Raw("\x02\x03\x01\x00\x00\x01\x00\x00\x00\x01\x00\x01\x00\x04\x02\x00\x02"));
  // Archives of the converter: the bundled one, and one with folders, a model entry by the
  // folder's name, and names that try to leave the folder.
  put(seeds / "archive/bracket.zip", Read(fs::path(KQ_SAMPLES_DIR) / "bracket.zip"));
  put(seeds / "archive/folders.zip", Zip(seeds / "scratch.zip", {{"a/", ""},
                                                                  {"a/b.x", "b"},
                                                                  {"a/model", AsciiStl()},
                                                                  {"../escape", "e"},
                                                                  {"/absolute", "a"},
                                                                  {"a\\..\\..\\back", "k"}}));
  fs::remove(scratch);

  if (argc == 3) {
    const fs::path findings = argv[2];
    const fs::path scratch2 = findings / "scratch.prc";
    fs::create_directories(findings);
    // Occurrences listed twice per level: walked path by path, 24 levels were 2^23 imports.
    const Bytes shared = Container(scratch2, [] { return SharedChildren(24); });
    put(findings / "qmx_readers/shared-children-24.prc", shared);
    put(findings / "import/shared-children-24.prc", Bytes(1, '\0') + shared);
    // Chains deeper than the stack: the walks recursed once per link.
    put(findings / "import/child-chain-3000.prc", Bytes(1, '\0') + Container(scratch2, [] { return Chain(3000, false); }));
    put(findings / "import/prototype-chain-3000.prc", Bytes(1, '\0') + Container(scratch2, [] { return Chain(3000, true); }));
    // Add before a past-the-end cursor after an add at the end: a node was lost.
    put(findings / "containers/add-before-past-the-end", Raw("\x01\x01\x01\x05\x05\x01\x02"));
    // Raw UTF-8 ending in a cut lead byte, then units that complete it: positions disagreed.
    put(findings / "text/append-completes-cut-lead", Raw("\x00\x00\x00\x00\x02\x61\xC3"
                                                           "\x00\x1F\x00\x05\x02\xA9\x62"));
    fs::remove(scratch2);
  }
  if (!good) std::fprintf(stderr, "make_fuzz_seeds: could not write every input\n");
  return good ? 0 : 1;
}
