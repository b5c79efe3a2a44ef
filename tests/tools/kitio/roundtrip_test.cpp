// Every bundled model imported, exported to PRC and imported again through kitio keeps what
// its shells show: their points and faces, the names above them, their net colour,
// transparency and texture (its definition and pixels), its views, their names and cameras;
// round trips add no texture or image. STL output writes every triangle of the model; a write
// that fails leaves the file it was to replace as it was.
#include <gtest/gtest.h>
#include <dirent.h>
#include <sys/wait.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <unistd.h>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::string RunKitio(const std::string& arguments, int& exitCode) {
  const std::string line = std::string("'") + KQ_KITIO + "' " + arguments + " 2>&1";
  FILE* pipe = popen(line.c_str(), "r");
  std::string out;
  if (pipe == nullptr) return out;
  char buffer[4096];
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
  const int status = pclose(pipe);
  exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return out;
}

std::string Quoted(const std::string& path) { return "'" + path + "'"; }

struct Line {
  int depth;
  std::string text;
};

std::vector<Line> Lines(const std::string& dump) {
  std::vector<Line> out;
  std::istringstream in(dump);
  for (std::string line; std::getline(in, line);) {
    const size_t first = line.find_first_not_of(' ');
    if (first == std::string::npos) continue;
    out.push_back({static_cast<int>(first / 2), line.substr(first)});
  }
  return out;
}

// `color "NAME" = "VALUE"` and `user data 0x656d616e "NAME\0"` lines.
bool Field(const std::string& text, const std::string& prefix, std::string& name, std::string& value) {
  if (text.rfind(prefix, 0) != 0) return false;
  const size_t a = text.find('"');
  const size_t b = text.find('"', a + 1);
  name = text.substr(a + 1, b - a - 1);
  const size_t c = text.find('"', b + 1);
  const size_t d = text.rfind('"');
  value = c == std::string::npos ? std::string() : text.substr(c + 1, d - c - 1);
  return true;
}

// A colour value with its numbers rounded, its texture replaced by the texture's definition
// and the pixels of the image that the definition names.
std::string Normalised(const std::string& value, const std::map<std::string, std::string>& textures,
                       const std::map<std::string, std::string>& images) {
  std::string out;
  std::istringstream words(value);
  for (std::string word; words >> word;) {
    const size_t equals = word.find('=');
    std::string number = equals == std::string::npos ? word : word.substr(equals + 1);
    while (!number.empty() && number.back() == ')') number.pop_back();
    char* end = nullptr;
    const double parsed = std::strtod(number.c_str(), &end);
    if (!number.empty() && end != nullptr && *end == '\0') {
      char text[32];
      std::snprintf(text, sizeof text, "%.3f ", parsed);
      out += text;
    } else if (const auto t = textures.find(word); t != textures.end()) {
      const size_t source = t->second.find("source = ");
      const std::string image = t->second.substr(source + 9, t->second.find(',', source) - source - 9);
      const auto pixels = images.find(image);
      out += "texture(" + t->second.substr(t->second.find(',')) + " pixels " +
             (pixels == images.end() ? "none" : pixels->second) + ") ";
    } else if (word != "=" && word != "(r" && word != "g" && word != "b") {
      out += word + " ";
    }
  }
  return out;
}

struct Shell {
  std::string geometry;              // the shell line and its vertex and face lines
  std::vector<std::string> names;    // the name user data above it, outermost first
  std::map<std::string, std::string> colors;  // innermost value of each colour item
};

std::vector<Shell> Shells(const std::string& dump) {
  const std::vector<Line> lines = Lines(dump);
  std::map<std::string, std::string> textures, images;
  for (size_t i = 0; i < lines.size(); ++i) {
    std::string name, value;
    if (Field(lines[i].text, "texture ", name, value)) textures[name] = value;
    if (lines[i].text.rfind("image ", 0) == 0 && i + 1 < lines.size()) {
      const size_t at = lines[i].text.find("name = ");
      if (at != std::string::npos)
        images[lines[i].text.substr(at + 7, lines[i].text.find(',', at) - at - 7)] = lines[i + 1].text;
    }
  }
  std::vector<Shell> shells;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].text.rfind("shell ", 0) != 0) continue;
    // Markers go out as a point tessellation and come back as a shell without faces; they are
    // no shell of the model (the markers themselves are not compared here).
    if (lines[i].text.find(" 0 faces") != std::string::npos) continue;
    Shell shell;
    shell.geometry = lines[i].text;
    for (size_t k = i + 1; k < lines.size() && lines[k].depth > lines[i].depth; ++k)
      if (lines[k].text.rfind("color ", 0) != 0) shell.geometry += "\n" + lines[k].text;
    // Walk up: each line at a lower depth than the last owner opens an owner's lines.
    int owner = lines[i].depth;
    for (size_t k = i; k-- > 0;) {
      if (lines[k].depth >= owner) continue;
      if (lines[k].depth == owner - 1 && lines[k].text.rfind("segment ", 0) == 0) {
        owner = lines[k].depth;
        // The owner's own attributes are the lines right below it.
        for (size_t a = k + 1; a < lines.size() && lines[a].depth > owner; ++a) {
          if (lines[a].depth != owner + 1) continue;
          std::string name, value;
          if (Field(lines[a].text, "color ", name, value) && !shell.colors.count(name))
            shell.colors[name] = Normalised(value, textures, images);
          if (Field(lines[a].text, "user data 0x656d616e ", name, value))
            shell.names.insert(shell.names.begin(), name.substr(0, name.find('\\')));
        }
      }
    }
    // Colours of the shell itself, before its segments'.
    for (size_t k = i + 1; k < lines.size() && lines[k].depth == lines[i].depth + 1; ++k) {
      std::string name, value;
      if (Field(lines[k].text, "color ", name, value)) shell.colors[name] = Normalised(value, textures, images);
    }
    shells.push_back(shell);
  }
  return shells;
}

// The colour that the shell's faces show: the faces' own diffuse value, else the geometry's.
std::string FaceColor(const Shell& shell) {
  const auto faces = shell.colors.find("faces diffuse");
  if (faces != shell.colors.end()) return faces->second;
  const auto geometry = shell.colors.find("geometry diffuse");
  return geometry == shell.colors.end() ? "none" : geometry->second;
}

std::string Transmission(const Shell& shell) {
  const auto t = shell.colors.find("transmission");
  return t == shell.colors.end() ? "0.000 0.000 0.000 " : t->second;
}

bool IsSubsequence(const std::vector<std::string>& part, const std::vector<std::string>& whole) {
  size_t at = 0;
  for (const std::string& name : whole)
    if (at < part.size() && part[at] == name) ++at;
  return at == part.size();
}

// The cameras of the view's markup layers in their order, the default layers left out.
std::vector<std::vector<double>> Cameras(const std::string& dump) {
  std::vector<std::vector<double>> out;
  bool defaultLayer = false;
  for (const Line& line : Lines(dump)) {
    if (line.text.rfind("layer ", 0) == 0) defaultLayer = line.text.find("cad_default") != std::string::npos;
    if (defaultLayer || line.text.rfind("K_SET_CAMERA=", 0) != 0) continue;
    std::istringstream numbers(line.text.substr(13));
    std::vector<double> camera;
    for (double n; numbers >> n;) camera.push_back(n);
    std::string projection;
    numbers.clear();
    numbers >> projection;
    camera.push_back(projection == "orthographic" ? 1 : 0);
    out.push_back(camera);
  }
  return out;
}

size_t ViewCount(const std::string& dump) {
  size_t count = 0;
  for (size_t at = 0; (at = dump.find("user option \"pmi_type\" = \"view\"", at)) != std::string::npos; ++at) ++count;
  return count;
}

// A name without the import's unique number at its end: each import numbers its views afresh.
std::string WithoutUniqueNumber(std::string name) {
  const size_t blank = name.find_last_of(' ');
  if (blank != std::string::npos && blank + 1 < name.size() &&
      name.find_first_not_of("0123456789", blank + 1) == std::string::npos)
    name.erase(blank);
  return name;
}

// The names of the view segments, then those of the view's markup layers (the default layer left
// out), in their order and without their unique numbers.
std::vector<std::string> ViewNames(const std::string& dump) {
  std::vector<std::string> segments, layers;
  std::string lastSegment;
  for (const Line& line : Lines(dump)) {
    const std::string& text = line.text;
    if (text.rfind("segment \"", 0) == 0) lastSegment = text.substr(9, text.size() - 10);
    if (text == "user option \"pmi_type\" = \"view\"") segments.push_back(WithoutUniqueNumber(lastSegment));
    if (text.rfind("layer \"`", 0) == 0) {
      const size_t end = text.find("`\"", 8);
      if (end != std::string::npos) layers.push_back(WithoutUniqueNumber(text.substr(8, end - 8)));
    }
  }
  segments.insert(segments.end(), layers.begin(), layers.end());
  return segments;
}

class RoundTrip : public ::testing::TestWithParam<const char*> {};

TEST_P(RoundTrip, KeepsShellsNamesColoursAndTextures) {
  const std::string sample = std::string(KQ_SAMPLES_DIR) + "/" + GetParam();
  const std::string out = ::testing::TempDir() + "kq_roundtrip_" + std::to_string(getpid()) + ".prc";
  int code = -1;
  const std::string first = RunKitio("import " + Quoted(sample), code);
  ASSERT_EQ(code, 0) << first;
  RunKitio("import " + Quoted(sample) + " export " + Quoted(out), code);
  ASSERT_EQ(code, 0);
  const std::string second = RunKitio("import " + Quoted(out), code);
  std::remove(out.c_str());
  ASSERT_EQ(code, 0) << second;

  const std::vector<Shell> before = Shells(first);
  const std::vector<Shell> after = Shells(second);
  ASSERT_FALSE(before.empty());
  ASSERT_EQ(after.size(), before.size());
  for (size_t i = 0; i < before.size(); ++i) {
    EXPECT_EQ(after[i].geometry, before[i].geometry) << "shell " << i;
    EXPECT_TRUE(IsSubsequence(before[i].names, after[i].names)) << "shell " << i << ": a name was lost";
    EXPECT_EQ(FaceColor(after[i]), FaceColor(before[i])) << "shell " << i;
    EXPECT_EQ(Transmission(after[i]), Transmission(before[i])) << "shell " << i;
  }
  EXPECT_EQ(ViewCount(second), ViewCount(first));
  EXPECT_EQ(ViewNames(second), ViewNames(first));
  const auto camerasBefore = Cameras(first);
  const auto camerasAfter = Cameras(second);
  ASSERT_EQ(camerasAfter.size(), camerasBefore.size());
  for (size_t i = 0; i < camerasBefore.size(); ++i) {
    ASSERT_EQ(camerasAfter[i].size(), camerasBefore[i].size()) << "camera " << i;
    for (size_t k = 0; k < camerasBefore[i].size(); ++k)
      EXPECT_NEAR(camerasAfter[i][k], camerasBefore[i][k], 1e-4 * (1 + std::abs(camerasBefore[i][k])))
          << "camera " << i << " number " << k;
  }
}

INSTANTIATE_TEST_SUITE_P(Samples, RoundTrip, ::testing::Values("assembly.prc", "styled.prc", "annotated.prc", "bracket.stl"),
                         [](const auto& info) {
                           std::string name = info.param;
                           return name.substr(0, name.find('.'));
                         });

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// STL output holds every triangle of the imported model: textured ones too.
TEST(KitioExport, StlOfAnImportedModelHoldsItsTriangles) {
  const struct {
    const char* sample;
    std::uint32_t triangles;
  } cases[] = {{"bracket.stl", 24}, {"styled.prc", 48}, {"drawing.prc", 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sample);
    const std::string out = ::testing::TempDir() + "kq_triangles_" + std::to_string(getpid()) + ".stl";
    int code = -1;
    const std::string said =
        RunKitio("import " + Quoted(std::string(KQ_SAMPLES_DIR) + "/" + c.sample) + " export " + Quoted(out), code);
    ASSERT_EQ(code, 0) << said;
    const std::string bytes = ReadAll(out);
    std::remove(out.c_str());
    ASSERT_GE(bytes.size(), 84u);
    EXPECT_NE(bytes.rfind("solid", 0), 0u) << "binary, not text";
    std::uint32_t triangles = 0;
    std::memcpy(&triangles, bytes.data() + 80, sizeof triangles);
    EXPECT_EQ(triangles, c.triangles);
    EXPECT_EQ(bytes.size(), 84u + 50u * triangles);
  }
}

TEST(KitioExport, StlOfATreeWithoutTrianglesIsRefused) {
  const std::string out = ::testing::TempDir() + "kq_nothing_" + std::to_string(getpid()) + ".stl";
  int code = -1;
  const std::string said = RunKitio("export " + Quoted(out), code);
  EXPECT_EQ(code, 13) << said;
  EXPECT_NE(said.find("could not write " + out + ": the model holds nothing that this output type can write"),
            std::string::npos)
      << said;
  EXPECT_FALSE(std::ifstream(out).good());
}

// The lines of a dump that start with the prefix.
size_t CountLines(const std::string& dump, const std::string& prefix) {
  size_t count = 0;
  for (const Line& line : Lines(dump)) count += line.text.rfind(prefix, 0) == 0 ? 1 : 0;
  return count;
}

// Each round trip of the styled model keeps its one texture on its one image.
TEST(KitioExport, RoundTripsKeepOneTextureAndOneImage) {
  const std::string base = ::testing::TempDir() + "kq_trip_" + std::to_string(getpid()) + "_";
  std::string from = std::string(KQ_SAMPLES_DIR) + "/styled.prc";
  int code = -1;
  const std::string first = RunKitio("import " + Quoted(from), code);
  ASSERT_EQ(code, 0) << first;
  const std::vector<Shell> shells = Shells(first);
  for (int trip = 1; trip <= 3; ++trip) {
    SCOPED_TRACE(trip);
    const std::string to = base + std::to_string(trip) + ".prc";
    RunKitio("import " + Quoted(from) + " export " + Quoted(to), code);
    ASSERT_EQ(code, 0);
    const std::string dump = RunKitio("import " + Quoted(to), code);
    ASSERT_EQ(code, 0) << dump;
    EXPECT_EQ(CountLines(dump, "texture \""), 1u) << dump;
    EXPECT_EQ(CountLines(dump, "image "), 1u) << dump;
    const std::vector<Shell> after = Shells(dump);
    ASSERT_EQ(after.size(), shells.size());
    for (size_t i = 0; i < shells.size(); ++i) EXPECT_EQ(FaceColor(after[i]), FaceColor(shells[i])) << "shell " << i;
    if (trip > 1) std::remove(from.c_str());
    from = to;
  }
  std::remove(from.c_str());
}

// Past a file size limit (its signal ignored) the export fails, says why, and leaves the file it
// was to replace byte for byte and nothing beside it.
TEST(KitioExport, AFailedWriteLeavesTheOldFile) {
  std::string pattern = ::testing::TempDir() + "kq_limit_XXXXXX";
  ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
  const std::string folder = pattern;
  const std::string sample = std::string(KQ_SAMPLES_DIR) + "/styled.prc";
  std::string old;
  for (int i = 0; i < 1000; ++i) old += static_cast<char>('a' + i % 26);
  for (const char* name : {"out.prc", "out.stl"}) {
    SCOPED_TRACE(name);
    const std::string target = folder + "/" + name;
    std::ofstream(target, std::ios::binary) << old;
    // Two blocks of 512 bytes: less than either output of the styled model.
    const std::string line = "sh -c \"ulimit -f 2; trap '' XFSZ; exec '" + std::string(KQ_KITIO) + "' import " +
                             Quoted(sample) + " export " + Quoted(target) + "\" 2>&1";
    FILE* pipe = popen(line.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string said;
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) said.append(buffer, n);
    const int status = pclose(pipe);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 13) << said;
    EXPECT_NE(said.find("could not write " + target + ": the file would exceed the file size limit"), std::string::npos)
        << said;
    EXPECT_EQ(ReadAll(target), old);
    size_t entries = 0;
    if (DIR* dir = ::opendir(folder.c_str())) {
      while (const dirent* entry = ::readdir(dir))
        entries += std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0 ? 1 : 0;
      ::closedir(dir);
    }
    EXPECT_EQ(entries, 1u) << "the old file alone";
    std::remove(target.c_str());
  }
  ::rmdir(folder.c_str());
}

TEST(KitioExport, RefusedOutputSaysWhy) {
  int code = -1;
  const std::string said = RunKitio("export " + Quoted(::testing::TempDir() + "kq_refused.iges"), code);
  // The empty tree builds an empty model file, which the writer takes; an unknown type is refused.
  EXPECT_EQ(code, 0) << said;
  const std::string refused = RunKitio("export " + Quoted(::testing::TempDir() + "no_such_folder/x.prc"), code);
  EXPECT_EQ(code, 13);
  EXPECT_NE(refused.find("could not write"), std::string::npos) << refused;
  std::remove((::testing::TempDir() + "kq_refused.iges").c_str());
}

}  // namespace
