// Assimp's reader as a program: reads FILE without post-processing and prints its meshes'
// vertex and face counts and bounds, as kitio prints a summary of what it read.
#include <assimp/Importer.hpp>
#include <assimp/scene.h>

#include <algorithm>
#include <cstdio>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "Usage: bench_peer_assimp FILE\n");
    return 2;
  }
  Assimp::Importer importer;
  const aiScene* scene = importer.ReadFile(argv[1], 0);
  if (scene == nullptr || scene->mNumMeshes == 0) {
    std::fprintf(stderr, "bench_peer_assimp: %s\n", importer.GetErrorString());
    return 1;
  }
  for (unsigned m = 0; m < scene->mNumMeshes; ++m) {
    const aiMesh& mesh = *scene->mMeshes[m];
    aiVector3D low(1e30f), high(-1e30f);
    for (unsigned v = 0; v < mesh.mNumVertices; ++v) {
      const aiVector3D& p = mesh.mVertices[v];
      low = aiVector3D(std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z));
      high = aiVector3D(std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z));
    }
    std::printf("mesh %u: %u vertices %u faces, bounds (%.4f %.4f %.4f) (%.4f %.4f %.4f)\n", m, mesh.mNumVertices,
                mesh.mNumFaces, low.x, low.y, low.z, high.x, high.y, high.z);
  }
  return 0;
}
