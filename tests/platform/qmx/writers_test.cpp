// The writers' output: the STL writer takes every triangle of every layout of the face streams,
// and every writer writes its file whole or not at all, saying why it could not.
#include <gtest/gtest.h>

#include <dirent.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "SampleModel.h"
#include "StandInFixture.h"

namespace {

// Small models are built in memory, exported as STL or PRC into a temporary folder, and read back
// from disk. FaceModel packs one face's layout into a model, WriteStl and WritePrc export it, and
// Facets turns the binary STL back into point numbers that a test can list by hand. The remaining
// tests look at the folder itself: its names, permissions, links and old bytes before and after a
// write. The fixture makes a new folder for each test, so a name that the test did not put there
// came from a writer.
std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The stream is a temporary that closes at the end of the statement, so the bytes are in the file
// before the caller goes on to export over it.
void WriteAll(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Names come in readdir's order, unsorted. A folder that cannot be opened gives an empty list,
// just as an empty folder does.
std::vector<std::string> FolderNames(const std::string& folder) {
  std::vector<std::string> names;
  if (DIR* dir = ::opendir(folder.c_str())) {
    while (const dirent* entry = ::readdir(dir))
      if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0) names.push_back(entry->d_name);
    ::closedir(dir);
  }
  return names;
}

// The folder is flat apart from subfolders that a test makes itself. Those must be empty by the
// end of the test, as the clean-up goes only one level deep.
class Writers : public StandInTest {
 protected:
  void SetUp() override {
    StandInTest::SetUp();
    // mkdtemp overwrites the six X characters in place, so it needs a writable string rather than
    // a literal.
    std::string pattern = ::testing::TempDir() + "kq_writers_XXXXXX";
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    // Set only once the folder exists. If mkdtemp fails, folder_ stays empty, and the clean-up,
    // which still runs, lists nothing and removes nothing.
    folder_ = pattern;
  }
  void TearDown() override {
    for (const std::string& name : FolderNames(folder_)) {
      const std::string path = folder_ + "/" + name;
      ::chmod(path.c_str(), 0755);
      // unlink fails on a directory, and rmdir then takes it. For a symbolic link, unlink removes
      // the link and not the file it points to.
      if (::unlink(path.c_str()) != 0) ::rmdir(path.c_str());
    }
    ::rmdir(folder_.c_str());
    // The base class goes last, in the reverse order of SetUp.
    StandInTest::TearDown();
  }

  // Binary output is asked for because Facets reads the binary layout only. The braces zero the
  // struct first, so a field not set here is zero.
  static QMXStatus WriteStl(QMXAsmModelFile* model, const std::string& path) {
    QMXRWParamsExportStlData params{};
    params.m_size = sizeof params;
    params.m_binary = 1;
    return QMXAsmModelFileExportToStlFile(model, &params, path.c_str());
  }
  // PRC output is not decoded here. The tests judge it by the returned status and by what is left
  // in the folder.
  static QMXStatus WritePrc(QMXAsmModelFile* model, const std::string& path) {
    QMXRWParamsExportPrcData params{};
    params.m_size = sizeof params;
    return QMXAsmModelFileExportToPrcFile(model, &params, path.c_str(), nullptr);
  }

  // Without a trailing slash: paths are formed as folder_ + "/name".
  std::string folder_;
};

// Points i = 0..5 at (i, i % 2, 0): a facet's corners name their points by x.
constexpr int kPoints = 6;

// A model of one body whose one face has the given layouts, size words and stream; the single
// normal has the index 0, point i the word 3i, texture coordinates of point i the word 2i.
QMXAsmModelFile* FaceModel(uint16_t variants, std::vector<uint32_t> sizes, std::vector<uint32_t> stream,
                           uint32_t texturesPerVertex) {
  std::vector<double> coordinates, normals{0, 0, 1}, textures;
  for (int i = 0; i < kPoints; ++i) {
    // The alternating y keeps the expected facets from being flat: points 0, 1, 2 lie at (0,0),
    // (1,1), (2,0). Three points of equal parity would lie on one line.
    coordinates.insert(coordinates.end(), {double(i), double(i % 2), 0});
    textures.insert(textures.end(), {0.1 * i, 0.2 * i});
  }
  QMXTessFaceData face{};
  face.m_size = sizeof face;
  face.m_variants = variants;
  face.m_sizeCount = static_cast<uint32_t>(sizes.size());
  face.m_sizes = sizes.data();
  face.m_texturesPerVertex = texturesPerVertex;
  QMXTess3DData data{};
  data.m_size = sizeof data;
  // The counts are of doubles, not of points or vectors: 3 for the one normal, 12 for six texture
  // pairs, 18 for six points. The stream's words are offsets into these arrays, which is why point
  // 2 is the word 6.
  data.m_normalCount = 3;
  data.m_normals = normals.data();
  data.m_textureCount = static_cast<uint32_t>(textures.size());
  data.m_textures = textures.data();
  data.m_triangulatedCount = static_cast<uint32_t>(stream.size());
  data.m_triangulatedIndexes = stream.data();
  data.m_faceCount = 1;
  data.m_faces = &face;
  QMXTess3D* tessellation = nullptr;
  // gtest's ASSERT macros return without a value, so they cannot be used in a function that
  // returns a pointer. A failure here is recorded and the building goes on.
  EXPECT_EQ(QMXTess3DCreate(&data, &tessellation), QMX_SUCCESS);
  QMXTessBaseData base{};
  base.m_size = sizeof base;
  base.m_coordinateCount = static_cast<uint32_t>(coordinates.size());
  base.m_coordinates = coordinates.data();
  // The points are set by a call of their own, through the tessellation's base part;
  // QMXTess3DCreate received only normals, texture coordinates and the face.
  EXPECT_EQ(QMXTessBaseSet(tessellation, &base), QMX_SUCCESS);
  QMXAsmPartDefinition* part =
      samples::MakePart({samples::MakeBodyOf(reinterpret_cast<QMXTessBase*>(tessellation), "body")}, "part");
  return samples::MakeModelFile({samples::MakeOccurrence({.m_name = "face", .m_part = part})}, 1.0, "face");
}

using Facet = std::array<int, 3>;

// The facets of a binary STL by the points their corners lie on; empty when the file is not
// whole.
std::vector<Facet> Facets(const std::string& bytes) {
  std::vector<Facet> out;
  // A binary STL starts with an 80-byte header and a 4-byte facet count, so anything under 84
  // bytes cannot hold even the count.
  if (bytes.size() < 84) return out;
  uint32_t count = 0;
  std::memcpy(&count, bytes.data() + 80, 4);
  // Each facet takes 50 bytes: a normal of 12, three corners of 12 and 2 more. One facet makes 134
  // bytes in all. The size must match exactly, so a truncated file and one with a leftover tail
  // both give an empty result. The cast keeps a huge count from wrapping in 32 bits.
  if (bytes.size() != 84 + 50 * size_t(count)) return out;
  for (uint32_t t = 0; t < count; ++t) {
    Facet facet{};
    for (int v = 0; v < 3; ++v) {
      float x = 0;
      // Skips the facet's normal, then takes the first float of each corner. Facet 1, corner 2 is
      // at 84 + 50 + 12 + 24 = 170. Such offsets are not multiples of four, hence memcpy rather
      // than a float pointer.
      std::memcpy(&x, bytes.data() + 84 + 50 * t + 12 + 12 * v, 4);
      // x equals the point's number, so rounding it names the point. The corner order is kept,
      // which lets a comparison see a facet's winding too.
      facet[v] = static_cast<int>(std::lround(x));
    }
    out.push_back(facet);
  }
  return out;
}

// Each layout's words per vertex: [normal] [texture words] point; a one-normal layout gives the
// normal once per triangle, or once per fan or strip whose size carries the shared flag.
TEST_F(Writers, StlHoldsEveryTriangleOfEveryLayout) {
  // The flag shares a word with the vertex count. A fan of 4 | shared takes one normal and four
  // points, 5 words; a plain 4 takes a normal for each point, 8 words.
  const uint32_t shared = QMX_FACE_SHARED_NORMAL;
  struct Case {
    const char* what;
    uint16_t variants;
    // Layouts present in variants take their sizes in turn: triangles one count, fans and strips a
    // count and then a length for each. {1, 1, 4, 1, 4} is one triangle, one fan of 4 vertices and
    // one strip of 4.
    std::vector<uint32_t> sizes;
    std::vector<uint32_t> stream;
    uint32_t texturesPerVertex;
    // Order, starting corner and winding must all match. Strip 0 1 2 3 4 gives {0, 1, 2}, then {3,
    // 2, 1} turned, then {2, 3, 4}. The turning starts afresh with the next strip.
    std::vector<Facet> facets;
  };
  // The last two rows hold broken streams, and the export still succeeds. The word 300 lies past
  // the 18 coordinates, so only that triangle is dropped. The fan of 4 needs 8 words where 4 are
  // left, so it gives no facet, while the triangle before it stays.
  const Case cases[] = {
      {"triangles", QMX_FACE_TRIANGLE, {2}, {0, 0, 0, 3, 0, 6, 0, 0, 0, 6, 0, 9}, 0, {{0, 1, 2}, {0, 2, 3}}},
      {"a fan", QMX_FACE_FAN, {1, 5}, {0, 0, 0, 3, 0, 6, 0, 9, 0, 12}, 0, {{0, 1, 2}, {0, 2, 3}, {0, 3, 4}}},
      {"a strip, every other triangle turned", QMX_FACE_STRIPE, {1, 5}, {0, 0, 0, 3, 0, 6, 0, 9, 0, 12}, 0,
       {{0, 1, 2}, {3, 2, 1}, {2, 3, 4}}},
      {"two strips", QMX_FACE_STRIPE, {2, 3, 4}, {0, 0, 0, 3, 0, 6, 0, 3, 0, 6, 0, 9, 0, 12}, 0,
       {{0, 1, 2}, {1, 2, 3}, {4, 3, 2}}},
      {"triangles of one normal", QMX_FACE_TRIANGLE_ONE_NORMAL, {2}, {0, 0, 3, 6, 0, 3, 6, 9}, 0, {{0, 1, 2}, {1, 2, 3}}},
      {"a fan of one shared normal", QMX_FACE_FAN_ONE_NORMAL, {1, 4 | shared}, {0, 0, 3, 6, 9}, 0, {{0, 1, 2}, {0, 2, 3}}},
      {"a one-normal strip with normals per vertex", QMX_FACE_STRIPE_ONE_NORMAL, {1, 4}, {0, 0, 0, 3, 0, 6, 0, 9}, 0,
       {{0, 1, 2}, {3, 2, 1}}},
      {"textured triangles", QMX_FACE_TRIANGLE_TEXTURE, {1}, {0, 0, 0, 0, 2, 3, 0, 4, 6}, 1, {{0, 1, 2}}},
      {"a textured fan", QMX_FACE_FAN_TEXTURE, {1, 4}, {0, 0, 0, 0, 2, 3, 0, 4, 6, 0, 6, 9}, 1, {{0, 1, 2}, {0, 2, 3}}},
      {"a textured strip", QMX_FACE_STRIPE_TEXTURE, {1, 4}, {0, 0, 0, 0, 2, 3, 0, 4, 6, 0, 6, 9}, 1,
       {{0, 1, 2}, {3, 2, 1}}},
      {"textured triangles of one normal", QMX_FACE_TRIANGLE_ONE_NORMAL_TEXTURE, {1}, {0, 0, 0, 2, 3, 4, 6}, 1,
       {{0, 1, 2}}},
      {"a textured one-normal strip, shared", QMX_FACE_STRIPE_ONE_NORMAL_TEXTURE, {1, 4 | shared},
       {0, 0, 0, 2, 3, 4, 6, 6, 9}, 1, {{0, 1, 2}, {3, 2, 1}}},
      {"a textured one-normal fan, normals per vertex", QMX_FACE_FAN_ONE_NORMAL_TEXTURE, {1, 3},
       {0, 0, 0, 0, 2, 3, 0, 4, 6}, 1, {{0, 1, 2}}},
      {"triangles, a fan and a strip in turn", QMX_FACE_TRIANGLE | QMX_FACE_FAN | QMX_FACE_STRIPE, {1, 1, 4, 1, 4},
       {0, 0, 0, 3, 0, 6, 0, 15, 0, 0, 0, 3, 0, 6, 0, 6, 0, 9, 0, 12, 0, 15}, 0,
       {{0, 1, 2}, {5, 0, 1}, {5, 1, 2}, {2, 3, 4}, {5, 4, 3}}},
      {"a triangle on a point that is not there", QMX_FACE_TRIANGLE, {2}, {0, 0, 0, 3, 0, 6, 0, 0, 0, 6, 0, 300}, 0,
       {{0, 1, 2}}},
      {"a layout that the stream does not hold ends the face", QMX_FACE_TRIANGLE | QMX_FACE_FAN, {1, 1, 4},
       {0, 0, 0, 3, 0, 6, 0, 0, 0, 3}, 0, {{0, 1, 2}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QMXAsmModelFile* model = FaceModel(c.variants, c.sizes, c.stream, c.texturesPerVertex);
    const std::string path = folder_ + "/layout.stl";
    // All rows write to the same path. Stopping here on a failure keeps the next check from
    // reading the file of an earlier row.
    ASSERT_EQ(WriteStl(model, path), QMX_SUCCESS);
    EXPECT_EQ(Facets(ReadAll(path)), c.facets);
    EXPECT_EQ(QMXAsmModelFileDelete(model), QMX_SUCCESS);
  }
}

// Two ways to have no triangles are covered: an occurrence without a part, and a face that has a
// triangle layout with a count of zero.
TEST_F(Writers, StlOfAModelWithoutTrianglesIsRefused) {
  const std::string path = folder_ + "/nothing.stl";
  // The old text shows whether the refusal came before the file was touched; an export that
  // truncated the file first would leave it empty.
  WriteAll(path, "before");
  QMXAsmModelFile* empty = samples::MakeModelFile({samples::MakeOccurrence({.m_name = "empty"})}, 1.0, "empty");
  QMXAsmModelFile* noTriangles = FaceModel(QMX_FACE_TRIANGLE, {0}, {}, 0);
  for (QMXAsmModelFile* model : {empty, noTriangles}) {
    EXPECT_EQ(WriteStl(model, path), QMX_NOTHING_TO_WRITE);
    EXPECT_EQ(ReadAll(path), "before");
    EXPECT_EQ(QMXAsmModelFileDelete(model), QMX_SUCCESS);
  }
  // The refusal has a message of its own, distinct from the general error's.
  EXPECT_STRNE(QMXMiscGetErrorMsg(QMX_NOTHING_TO_WRITE), QMXMiscGetErrorMsg(QMX_ERROR));
}

// A write replaces the file whole, with the file's permissions, through a link to it, and
// leaves nothing else in the folder.
TEST_F(Writers, AWriteReplacesTheFileWhole) {
  QMXAsmModelFile* model = FaceModel(QMX_FACE_TRIANGLE, {1}, {0, 0, 0, 3, 0, 6}, 0);
  const std::string target = folder_ + "/out.stl", link = folder_ + "/link.stl";
  // Much longer than the 134 bytes of a one-facet STL. If the old bytes were overwritten in place
  // without truncation, the size check in Facets would fail and give no facets.
  WriteAll(target, std::string(10000, 'x'));
  ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
  // The link's text is relative, so it resolves against the folder that holds the link, not
  // against the working directory.
  ASSERT_EQ(::symlink("out.stl", link.c_str()), 0);
  // The second pass writes through the link, over the file from the first pass. Both passes read
  // the target, so a file written in place of the link would be noticed.
  for (const std::string& path : {target, link}) {
    SCOPED_TRACE(path);
    ASSERT_EQ(WriteStl(model, path), QMX_SUCCESS);
    EXPECT_EQ(Facets(ReadAll(target)), (std::vector<Facet>{{0, 1, 2}}));
    struct stat seen {};
    // lstat reports the link itself; stat would follow it and the S_ISLNK check below could not
    // succeed.
    ASSERT_EQ(::lstat(target.c_str(), &seen), 0);
    EXPECT_EQ(seen.st_mode & 07777, 0640u);
    ASSERT_EQ(::lstat(link.c_str(), &seen), 0);
    EXPECT_TRUE(S_ISLNK(seen.st_mode)) << "the link stays a link";
    // The target and the link. A temporary file left by the writer would make a third.
    EXPECT_EQ(FolderNames(folder_).size(), 2u);
  }
  EXPECT_EQ(QMXAsmModelFileDelete(model), QMX_SUCCESS);
}

TEST_F(Writers, AFailedWriteSaysWhyAndLeavesEverythingAsItWas) {
  QMXAsmModelFile* model = FaceModel(QMX_FACE_TRIANGLE, {1}, {0, 0, 0, 3, 0, 6}, 0);
  const std::string readOnly = folder_ + "/read-only", folderTarget = folder_ + "/folder.prc";
  // No write bit, yet still readable, so FolderNames can list it and an empty list means that
  // nothing was made inside.
  ASSERT_EQ(::mkdir(readOnly.c_str(), 0555), 0);
  ASSERT_EQ(::mkdir(folderTarget.c_str(), 0755), 0);
  struct Case {
    std::string path;
    QMXStatus status;
    bool asRoot;  // permissions do not stop the superuser
  } cases[] = {
      {folder_ + "/missing/out.prc", QMX_FILE_NO_FOLDER, true},
      {folderTarget, QMX_FILE_IS_FOLDER, true},
      {readOnly + "/out.prc", QMX_FILE_DENIED, false},
  };
  // Holds the two subfolders made above. FolderNames does not look inside them, so they are
  // checked separately in the loop.
  const std::vector<std::string> before = FolderNames(folder_);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    if (!c.asRoot && ::geteuid() == 0) continue;
    EXPECT_EQ(WritePrc(model, c.path), c.status);
    // The same path goes to both writers, whatever its extension, and must give the same status.
    EXPECT_EQ(WriteStl(model, c.path), c.status);
    EXPECT_EQ(FolderNames(folder_), before);
    EXPECT_TRUE(FolderNames(readOnly).empty());
    EXPECT_TRUE(FolderNames(folderTarget).empty());
  }
  EXPECT_STREQ(QMXMiscGetErrorMsg(QMX_FILE_NO_FOLDER), "no such folder");
  EXPECT_STREQ(QMXMiscGetErrorMsg(QMX_FILE_IS_FOLDER), "is a directory");
  EXPECT_STREQ(QMXMiscGetErrorMsg(QMX_FILE_DENIED), "permission denied");
  EXPECT_EQ(QMXAsmModelFileDelete(model), QMX_SUCCESS);
}

// Past a file size limit (with the limit's signal ignored, as a program that handles the failure
// does) the write fails, and the old file and the folder are as they were.
TEST_F(Writers, AWritePastTheFileSizeLimitKeepsTheOldFile) {
  std::vector<uint32_t> stream;
  // 2000 facets make an STL of 84 + 50 * 2000 = 100084 bytes, far past the limit of 8192 set
  // below.
  for (int t = 0; t < 2000; ++t) stream.insert(stream.end(), {0, 0, 0, 3, 0, 6});
  QMXAsmModelFile* model = FaceModel(QMX_FACE_TRIANGLE, {2000}, stream, 0);
  std::string old;
  for (int i = 0; i < 4000; ++i) old += static_cast<char>('a' + i % 26);
  for (const char* name : {"/limited.stl", "/limited.prc"}) {
    SCOPED_TRACE(name);
    const std::string path = folder_ + name;
    WriteAll(path, old);
    const std::vector<std::string> before = FolderNames(folder_);
    // The limit and the ignored signal are set in a child, as they hold for a whole process and
    // would otherwise affect the tests that follow.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // A failed check in the child would not reach the parent's results, so the child reports by
    // its exit code: 0 for the expected status, 1 for another. It leaves through _exit, which
    // skips the fixture's clean-up and exit handlers, so the folder is still there for the parent.
    if (child == 0) {
      const rlimit limit{8192, 8192};
      ::setrlimit(RLIMIT_FSIZE, &limit);
      ::signal(SIGXFSZ, SIG_IGN);
      const QMXStatus status = std::strstr(name, ".stl") ? WriteStl(model, path) : WritePrc(model, path);
      ::_exit(status == QMX_FILE_TOO_LARGE ? 0 : 1);
    }
    int status = 0;
    // The file and folder may be inspected only after the child has ended.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // WIFEXITED also catches a child killed by a signal, which has no exit code to compare.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the write failed with the size limit's status";
    EXPECT_EQ(ReadAll(path), old);
    EXPECT_EQ(FolderNames(folder_), before) << "no file is left behind";
  }
  EXPECT_EQ(QMXAsmModelFileDelete(model), QMX_SUCCESS);
}

}  // namespace
