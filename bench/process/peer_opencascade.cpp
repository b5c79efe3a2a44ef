// Open CASCADE's STL reader as a program: reads FILE (binary or ASCII) into one triangulation,
// equal nodes merged, and prints its node and triangle counts and bounds.
#include <Poly_Triangulation.hxx>
#include <RWStl.hxx>

#include <algorithm>
#include <cstdio>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "Usage: bench_peer_opencascade FILE\n");
    return 2;
  }
  Handle(Poly_Triangulation) mesh = RWStl::ReadFile(argv[1]);
  if (mesh.IsNull()) {
    std::fprintf(stderr, "bench_peer_opencascade: %s could not be read\n", argv[1]);
    return 1;
  }
  double low[3] = {1e300, 1e300, 1e300}, high[3] = {-1e300, -1e300, -1e300};
  for (int n = 1; n <= mesh->NbNodes(); ++n) {
    const gp_Pnt p = mesh->Node(n);
    const double xyz[3] = {p.X(), p.Y(), p.Z()};
    for (int c = 0; c < 3; ++c) {
      low[c] = std::min(low[c], xyz[c]);
      high[c] = std::max(high[c], xyz[c]);
    }
  }
  std::printf("%d nodes %d triangles, bounds (%.4f %.4f %.4f) (%.4f %.4f %.4f)\n", mesh->NbNodes(), mesh->NbTriangles(),
              low[0], low[1], low[2], high[0], high[1], high[2]);
  return 0;
}
