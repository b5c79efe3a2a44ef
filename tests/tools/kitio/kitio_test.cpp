// kitio as a user runs it: the bundled samples import through the plug-in and print their
// tree; missing files, unknown types and unreadable files give their exit codes.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

namespace {

struct KitioRun {
  int exitCode;
  std::string out;
};

// Runs kitio with the arguments (each quoted) and collects its standard output.
KitioRun Kitio(const std::string& command, const std::string& file) {
  const std::string line = std::string("'") + KQ_KITIO + "' " + command + " '" + file + "' 2>/dev/null";
  FILE* pipe = popen(line.c_str(), "r");
  if (pipe == nullptr) return {-1, ""};
  std::string out;
  char buffer[4096];
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
  const int status = pclose(pipe);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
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

TEST(Kitio, StlSampleImportsWithAShell) {
  const KitioRun run = Kitio("import", Sample("bracket.stl"));
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_NE(run.out.find("shell "), std::string::npos) << run.out;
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

}  // namespace
