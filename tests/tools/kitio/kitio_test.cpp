// kitio as a user runs it: the bundled samples import through the plug-in and print their
// tree; missing files, unknown types and unreadable files give their exit codes.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <regex>
#include <string>
#include <vector>

namespace {

struct KitioRun {
  int exitCode;
  std::string out;
};

// Runs kitio with the arguments (each quoted) and collects its standard output; a variant of
// the CAD library, when named, is found first on the search path.
KitioRun Kitio(const std::string& command, const std::string& file, const std::string& variant = "") {
  const std::string environment = variant.empty() ? "" : "LD_LIBRARY_PATH='" + std::string(KQ_QMX_VARIANTS) + "/" + variant + "' ";
  const std::string line = environment + "'" + KQ_KITIO + "' " + command + " '" + file + "' 2>/dev/null";
  FILE* pipe = popen(line.c_str(), "r");
  if (pipe == nullptr) return {-1, ""};
  std::string out;
  char buffer[4096];
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
  const int status = pclose(pipe);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

// The same run's standard error alone.
KitioRun KitioErrors(const std::string& command, const std::string& file) {
  const std::string line = "'" + std::string(KQ_KITIO) + "' " + command + " '" + file + "' 2>&1 >/dev/null";
  FILE* pipe = popen(line.c_str(), "r");
  if (pipe == nullptr) return {-1, ""};
  std::string errors;
  char buffer[4096];
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) errors.append(buffer, n);
  const int status = pclose(pipe);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, errors};
}

std::string Sample(const char* name) { return std::string(KQ_SAMPLES_DIR) + "/" + name; }

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(Kitio, AssemblySampleImportsAsTheReviewedTree) {
  const KitioRun run = Kitio("import", Sample("assembly.prc"));
  ASSERT_EQ(run.exitCode, 0);
  const std::string golden = ReadFile(std::string(KQ_KITIO_GOLDEN) + "/assembly.txt");
  ASSERT_FALSE(golden.empty());
  EXPECT_EQ(run.out, golden);
}

// The annotated part: its "_pmi" segment holds one markup segment per markup of the sample
// (the note listed twice gives one), each with its kind, texts and graphics; its views are
// segments marked as views, with a cutting plane and conditional styles of linked items, and
// the markup layers carry their cameras, the default layer current.
TEST(Kitio, AnnotatedSampleImportsAsTheReviewedTree) {
  const KitioRun run = Kitio("import", Sample("annotated.prc"));
  ASSERT_EQ(run.exitCode, 0);
  const std::string golden = ReadFile(std::string(KQ_KITIO_GOLDEN) + "/annotated.txt");
  ASSERT_FALSE(golden.empty());
  EXPECT_EQ(run.out, golden);
  for (const char* expected : {"user option \"pmi_type\" = \"view\"", "cutting plane ", "conditional style ",
                               "layer \"cad_default\" (current)", "K_SET_CAMERA="})
    EXPECT_NE(run.out.find(expected), std::string::npos) << expected;
}

TEST(Kitio, StlSampleImportsWithAShell) {
  const KitioRun run = Kitio("import", Sample("bracket.stl"));
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_NE(run.out.find("shell "), std::string::npos) << run.out;
}

// A binary STL of a side * side grid of points, two triangles per cell, facing up.
void WriteGridStl(const std::string& path, int side) {
  std::string bytes(80, 'g');
  const auto count = static_cast<uint32_t>(2 * (side - 1) * (side - 1));
  bytes.append(reinterpret_cast<const char*>(&count), 4);
  auto put = [&](float x, float y, float z) {
    for (float value : {x, y, z}) bytes.append(reinterpret_cast<const char*>(&value), 4);
  };
  for (int y = 0; y + 1 < side; ++y)
    for (int x = 0; x + 1 < side; ++x) {
      const float a = float(x), b = float(y);
      put(0, 0, 1), put(a, b, 0), put(a + 1, b, 0), put(a + 1, b + 1, 0), bytes.append(2, '\0');
      put(0, 0, 1), put(a, b, 0), put(a + 1, b + 1, 0), put(a, b + 1, 0), bytes.append(2, '\0');
    }
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

size_t CountOf(const std::string& text, const std::string& word) {
  size_t count = 0;
  for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) ++count;
  return count;
}

// A large shell prints as a summary unless --full asks for every vertex and face.
TEST(Kitio, LargeShellsPrintAsASummaryUnlessFull) {
  const std::string path = ::testing::TempDir() + "kitio_grid_" + std::to_string(::getpid()) + ".stl";
  WriteGridStl(path, 40);
  const KitioRun summary = Kitio("import", path);
  ASSERT_EQ(summary.exitCode, 0);
  EXPECT_NE(summary.out.find("shell 1600 points 3042 faces (summary)\n"), std::string::npos) << summary.out;
  EXPECT_NE(summary.out.find("bounds (0.0000 0.0000 0.0000) (39.0000 39.0000 0.0000)\n"), std::string::npos);
  EXPECT_EQ(CountOf(summary.out, "vertex "), 0u);
  EXPECT_LT(summary.out.size(), 2000u);

  const KitioRun full = Kitio("--full import", path);
  ASSERT_EQ(full.exitCode, 0);
  EXPECT_NE(full.out.find("shell 1600 points 3042 faces\n"), std::string::npos);
  EXPECT_EQ(CountOf(full.out, "vertex "), 1600u);
  EXPECT_EQ(CountOf(full.out, "face "), 3042u);
  std::remove(path.c_str());
}

// Every solid of an ASCII file is a body of its own, named after its solid, and an export to
// STL keeps every triangle.
TEST(Kitio, EverySolidOfAnStlFileIsABodyAndExportsWhole) {
  const std::string path = ::testing::TempDir() + "kitio_solids_" + std::to_string(::getpid()) + ".stl";
  const std::string out = ::testing::TempDir() + "kitio_solids_out_" + std::to_string(::getpid()) + ".stl";
  auto facet = [](int z) {
    const std::string h = std::to_string(z);
    return "facet normal 0 0 1\nouter loop\nvertex 0 0 " + h + "\nvertex 1 0 " + h + "\nvertex 0 1 " + h +
           "\nendloop\nendfacet\n";
  };
  std::ofstream(path) << "solid PartA\n" + facet(0) + "endsolid PartA\nSOLID partB\n" + facet(1) + facet(2) +
                             "ENDSOLID partB\n";
  const KitioRun run = Kitio("import '" + path + "' export", out);
  ASSERT_EQ(run.exitCode, 0);
  EXPECT_EQ(CountOf(run.out, "segment \"Representation Item "), 2u) << run.out;
  EXPECT_NE(run.out.find("user data 0x656d616e \"PartA\\0\""), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("user data 0x656d616e \"partB\\0\""), std::string::npos) << run.out;
  const std::string written = ReadFile(out);
  ASSERT_EQ(written.size(), 84u + 3 * 50u);
  uint32_t count = 0;
  std::memcpy(&count, written.data() + 80, 4);
  EXPECT_EQ(count, 3u);
  std::remove(path.c_str());
  std::remove(out.c_str());
}

TEST(Kitio, FailuresGiveTheirExitCodes) {
  const std::string folder = ::testing::TempDir();
  const std::string unknown = folder + "kitio_model.unknownext";
  const std::string garbage = folder + "kitio_garbage.prc";
  std::ofstream(unknown) << "anything";
  std::ofstream(garbage) << "not a model file of any kind";
  struct Case {
    const char* what;
    std::string file;
    int exitCode;
  };
  const Case cases[] = {{"missing file", folder + "kitio_missing.prc", 3},
                        {"unknown extension", unknown, 4},
                        {"unreadable file with a registered extension", garbage, 13}};
  for (const Case& c : cases) {
    const KitioRun run = Kitio("import", c.file);
    EXPECT_EQ(run.exitCode, c.exitCode) << c.what;
    EXPECT_TRUE(run.out.empty()) << c.what << ": " << run.out;
  }
  std::remove(unknown.c_str());
  std::remove(garbage.c_str());
}

// A refused file is named with the library's reason, ahead of the request's result; progress
// texts are not printed.
TEST(Kitio, ARefusedFileIsNamedWithItsReason) {
  const std::string folder = ::testing::TempDir() + "kitio_reasons_" + std::to_string(::getpid()) + "/";
  std::filesystem::create_directories(folder + "folder.stl");
  std::ofstream(folder + "empty.stl").close();
  std::ofstream(folder + "garbage.prc") << "not a model file of any kind";
  std::ofstream(folder + "four.stl") << "solid q\nfacet normal 0 0 1\nouter loop\nvertex 0 0 0\nvertex 1 0 0\n"
                                        "vertex 0 1 0\nvertex 1 1 0\nendloop\nendfacet\nendsolid q\n";
  const struct {
    const char* file;
    const char* reason;
  } cases[] = {{"folder.stl", "is a directory"},
               {"empty.stl", "the file is empty"},
               {"garbage.prc", "neither STL nor a model file of this library's own"},
               {"four.stl", "line 7: a facet with 4 vertices (facet 1)"}};
  for (const auto& c : cases) {
    const KitioRun run = KitioErrors("import", folder + c.file);
    EXPECT_EQ(run.exitCode, 13) << c.file;
    const std::string expected = "kitio: " + folder + c.file + ": " + c.reason;
    EXPECT_EQ(run.out.rfind(expected, 0), 0u) << run.out;
    // The reason and the request's result, nothing else.
    EXPECT_EQ(CountOf(run.out, "\n"), 2u) << run.out;
    EXPECT_NE(run.out.find("\nkitio: import failed: the request failed (code 3)\n"), std::string::npos) << run.out;
  }
  EXPECT_TRUE(KitioErrors("import", Sample("bracket.stl")).out.empty());
  std::filesystem::remove_all(folder);
}

// The markup lines of a printed tree below its "_pmi" segments, in order: kinds, subtypes and
// texts.
std::vector<std::string> MarkupLines(const std::string& tree) {
  static const std::regex kMarkup(R"(^\s*(user option "pmi_type" = .*|user option "[a-z]+_subtype" = .*|text ".*)$)");
  std::vector<std::string> out;
  std::istringstream lines(tree);
  std::size_t pmiDepth = std::string::npos;  // indentation of the "_pmi" segment being read
  for (std::string line; std::getline(lines, line);) {
    const std::size_t depth = line.find_first_not_of(' ');
    if (depth == std::string::npos) continue;
    if (pmiDepth != std::string::npos && depth <= pmiDepth) pmiDepth = std::string::npos;
    if (line.compare(depth, std::string::npos, "segment \"_pmi\"") == 0) {
      pmiDepth = depth;
      continue;
    }
    std::smatch match;
    if (pmiDepth != std::string::npos && std::regex_match(line, match, kMarkup)) out.push_back(match[1]);
  }
  return out;
}

TEST(Kitio, AnnotatedSampleKeepsItsMarkupsThroughExportAndImport) {
  const std::string out = ::testing::TempDir() + "kitio_annotated.prc";
  const KitioRun first = Kitio("import '" + Sample("annotated.prc") + "' export", out);
  ASSERT_EQ(first.exitCode, 0);
  const KitioRun second = Kitio("import", out);
  ASSERT_EQ(second.exitCode, 0);
  std::remove(out.c_str());
  const std::vector<std::string> before = MarkupLines(first.out);
  EXPECT_GE(before.size(), 10u) << first.out;
  EXPECT_EQ(MarkupLines(second.out), before) << second.out;
}

// The plug-in's own results, 10 above: a library that refuses to start (2) and one that cannot be
// bound (8). A missing name (5) cannot come from kitio, which always passes one.
TEST(Kitio, LibraryResultsGiveTheirExitCodes) {
  const struct {
    const char* variant;
    int exitCode;
  } cases[] = {{"version-25-4", 12}, {"init-fails", 12}, {"missing-name", 18}, {"no-resolver", 18}};
  for (const auto& c : cases) {
    const KitioRun run = Kitio("import", Sample("bracket.stl"), c.variant);
    EXPECT_EQ(run.exitCode, c.exitCode) << c.variant;
    EXPECT_TRUE(run.out.empty()) << c.variant << ": " << run.out;
  }
}

TEST(Kitio, ExportWritesTheImportedTreeWhichImportsAgain) {
  const std::string out = ::testing::TempDir() + "kitio_roundtrip.prc";
  const KitioRun first = Kitio("import '" + Sample("assembly.prc") + "' export", out);
  ASSERT_EQ(first.exitCode, 0);
  EXPECT_NE(first.out.find("wrote " + out), std::string::npos) << first.out;
  const KitioRun second = Kitio("import", out);
  ASSERT_EQ(second.exitCode, 0);
  // The placements and the shared prototypes of the sample come back.
  EXPECT_NE(second.out.find("| 80 10 5 1"), std::string::npos) << second.out;
  EXPECT_NE(second.out.find("| 0 0 100 1"), std::string::npos) << second.out;
  EXPECT_NE(second.out.find("include \"/model/model_include/"), std::string::npos) << second.out;
  std::remove(out.c_str());

  // Without an import first the tree is empty.
  const std::string empty = ::testing::TempDir() + "kitio_empty.prc";
  EXPECT_EQ(Kitio("export", empty).exitCode, 0);
  std::remove(empty.c_str());
  EXPECT_EQ(Kitio("export a.prc export", "b.prc").exitCode, 2) << "one export per run";
}

// kitio run by the shell with `arguments` as they stand, standard output sent as `redirect`
// says (collected when empty); the error stream is collected.
struct ShellRun {
  int exitCode;
  std::string out;
  std::string err;
};
ShellRun KitioLine(const std::string& arguments, const std::string& redirect = "") {
  const std::string errFile = ::testing::TempDir() + "kitio_err_" + std::to_string(::getpid());
  const std::string line = "'" + std::string(KQ_KITIO) + "' " + arguments + " " + redirect + " 2>'" + errFile + "'";
  FILE* pipe = popen(line.c_str(), "r");
  if (pipe == nullptr) return {-1, "", ""};
  std::string out;
  char buffer[4096];
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
  const int status = pclose(pipe);
  ShellRun run{WIFEXITED(status) ? WEXITSTATUS(status) : -1, out, ReadFile(errFile)};
  std::remove(errFile.c_str());
  return run;
}

// An output type that nothing writes is refused before the import runs, with the types that
// can be written.
TEST(Kitio, UnwritableOutputTypeIsRefusedBeforeTheImport) {
  const std::string out = ::testing::TempDir() + "kitio_out.xyz";
  const ShellRun run = KitioLine("import '" + Sample("bracket.stl") + "' export '" + out + "'");
  EXPECT_EQ(run.exitCode, 4);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "kitio: no output handler for " + out + "; the types that can be written: prc, iges, step, x_t, stl\n");
  std::ifstream written(out);
  EXPECT_FALSE(written.good());
}

// A printout that does not reach standard output is a failure, told on the error stream.
TEST(Kitio, LostPrintoutIsAFailure) {
  const struct {
    const char* redirect;
    std::string err;
  } cases[] = {{"> /dev/full", "kitio: write error: No space left on device\n"},
               {">&-", "kitio: write error: Bad file descriptor\n"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.redirect);
    const ShellRun run = KitioLine("import '" + Sample("bracket.stl") + "'", c.redirect);
    EXPECT_EQ(run.exitCode, 6);
    EXPECT_EQ(run.err, c.err);
  }
  // A short printout is lost at the end only, when it is flushed.
  const ShellRun types = KitioLine("types", "> /dev/full");
  EXPECT_EQ(types.exitCode, 6);
  EXPECT_EQ(types.err.rfind("kitio: write error", 0), 0u) << types.err;
}

TEST(Kitio, PluginThatCannotLoadIsToldWithTheLoadersReason) {
  const ShellRun run = KitioLine("--plugin /nonexistent/folder/x.kio types");
  EXPECT_EQ(run.exitCode, 5);
  EXPECT_EQ(run.err.rfind("kitio: cannot load the plug-in /nonexistent/folder/x.kio: ", 0), 0u) << run.err;
  EXPECT_NE(run.err.find("No such file or directory"), std::string::npos) << run.err;
}

}  // namespace

namespace {

// The kit prints every misuse on standard error as kitio runs: the import of a drawing whose
// filled area has loops without points (a fuzz finding, here without the fuzz target's leading
// byte) asked the kit for a clip region of such loops, which the kit refuses; it now asks nothing.
TEST(Kitio, AFilledAreaWithoutPointsImportsWithoutMisusingTheKit) {
  const std::string finding =
      ReadFile(std::string(KQ_SAMPLES_DIR) + "/../tests/fuzz/findings/import/filled-area-without-points");
  ASSERT_GT(finding.size(), 1u);
  const std::string model = ::testing::TempDir() + "kq_kitio_filled_area.prc";
  const std::string errors = ::testing::TempDir() + "kq_kitio_filled_area.err";
  std::ofstream(model, std::ios::binary) << finding.substr(1);
  const std::string line = "'" + std::string(KQ_KITIO) + "' import '" + model + "' >/dev/null 2>'" + errors + "'";
  const int status = std::system(line.c_str());
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  const std::string printed = ReadFile(errors);
  EXPECT_EQ(printed.find("kit error"), std::string::npos) << printed;
  std::remove(model.c_str());
  std::remove(errors.c_str());
}

}  // namespace
