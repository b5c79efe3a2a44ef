// Builds model files through the library's create functions: closed triangle meshes as bodies,
// parts, occurrences with names and locations, and the bundled three-level assembly. Shared by
// the sample generator and the tests that need a real assembly.
#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "QMXLIBS.h"

namespace samples {

using Point = std::array<double, 3>;

// Triangles name their corners by position in m_points, so neighbouring faces share points. Corner
// order matters because MakeTessellation derives each normal from it: swapping two corners turns
// that normal inward. Indexes are used unchecked, so each must be below m_points.size().
struct Mesh {
  std::vector<Point> m_points;
  std::vector<std::array<uint32_t, 3>> m_triangles;  // outward by the right-hand rule
};

// Axis-aligned box from low to high, twelve triangles.
inline Mesh BoxMesh(Point low, Point high) {
  Mesh mesh;
  // Bit 0 of i picks the high x, bit 1 the high y and bit 2 the high z, so corner 5 (binary 101)
  // is (high x, low y, high z). The quads below rely on this numbering. low must be below high on
  // every axis: equal values give triangles without area, whose normal has length 0 in
  // MakeTessellation.
  for (int i = 0; i < 8; ++i)
    mesh.m_points.push_back({(i & 1) ? high[0] : low[0], (i & 2) ? high[1] : low[1], (i & 4) ? high[2] : low[2]});
  // The faces are low z, high z, low y, high y, low x, high x, each wound counter-clockwise seen
  // from outside. In a unit box {0, 2, 3, 1} has the edges (0, 1, 0) and (1, 1, 0) from corner 0;
  // their cross product (0, 0, -1) points out of the bottom.
  const uint32_t quads[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
  for (const auto& q : quads) {
    // Both halves share the diagonal from q[0] to q[2] and keep the quad's winding, so they get
    // the same normal.
    mesh.m_triangles.push_back({q[0], q[1], q[2]});
    mesh.m_triangles.push_back({q[0], q[2], q[3]});
  }
  return mesh;
}

// Tetrahedron on the origin with edges a along the axes.
inline Mesh TetraMesh(double a) {
  // Three faces lie in the coordinate planes and face the negative axes; {1, 2, 3} is the slanted
  // one, with cross product (100, 100, 100) for a = 10. a must be positive: a negative one mirrors
  // the solid and turns the normals inward.
  return Mesh{{{0, 0, 0}, {a, 0, 0}, {0, a, 0}, {0, 0, a}}, {{0, 2, 1}, {0, 1, 3}, {0, 3, 2}, {1, 2, 3}}};
}

// One tessellated face of `triangles` triangles in the given layout over the arrays.
inline QMXTessBase* MakeFaceTessellation(std::vector<double>& coordinates, std::vector<double>& normals,
                                         std::vector<double> textures, std::vector<uint32_t>& indexes,
                                         uint16_t variant, size_t triangles) {
  // The size is a count of triangles, not of indexes. A box passes 12 here, while its index array
  // holds 72 entries without texture coordinates and 108 with them.
  uint32_t sizes[1] = {static_cast<uint32_t>(triangles)};
  QMXTessFaceData face{};
  face.m_size = sizeof face;
  // The variant must match the order in which the caller filled indexes: normal, point per corner
  // for QMX_FACE_TRIANGLE, and normal, texture, point for QMX_FACE_TRIANGLE_TEXTURE.
  face.m_variants = variant;
  face.m_sizeCount = 1;
  face.m_sizes = sizes;
  face.m_texturesPerVertex = textures.empty() ? 0 : 1;
  QMXTess3DData data{};
  data.m_size = sizeof data;
  data.m_normalCount = static_cast<uint32_t>(normals.size());
  data.m_normals = normals.data();
  data.m_textureCount = static_cast<uint32_t>(textures.size());
  data.m_textures = textures.empty() ? nullptr : textures.data();
  data.m_triangulatedCount = static_cast<uint32_t>(indexes.size());
  data.m_triangulatedIndexes = indexes.data();
  data.m_faceCount = 1;
  // The face record and its sizes are locals and the arrays belong to the caller or the
  // parameters, so the pointers in these records must not be used after this function returns.
  data.m_faces = &face;
  QMXTess3D* tessellation = nullptr;
  if (QMXTess3DCreate(&data, &tessellation) != QMX_SUCCESS) return nullptr;
  // The point coordinates are not in the 3D record: they are set in a second step, through the
  // base record of the same entity. The handle is returned only when both steps succeed.
  QMXTessBaseData base{};
  base.m_size = sizeof base;
  base.m_coordinateCount = static_cast<uint32_t>(coordinates.size());
  base.m_coordinates = coordinates.data();
  if (QMXTessBaseSet(reinterpret_cast<QMXTessBase*>(tessellation), &base) != QMX_SUCCESS) return nullptr;
  return reinterpret_cast<QMXTessBase*>(tessellation);
}

// One tessellated face of triangles with one normal per vertex position (the face's normal).
inline QMXTessBase* MakeTessellation(const Mesh& mesh) {
  std::vector<double> coordinates;
  // Points are flattened to x, y, z in a row, so point i starts at 3 * i.
  for (const Point& p : mesh.m_points) coordinates.insert(coordinates.end(), p.begin(), p.end());
  std::vector<double> normals;
  std::vector<uint32_t> indexes;
  for (const auto& t : mesh.m_triangles) {
    const Point& a = mesh.m_points[t[0]];
    const Point& b = mesh.m_points[t[1]];
    const Point& c = mesh.m_points[t[2]];
    const Point u{b[0] - a[0], b[1] - a[1], b[2] - a[2]}, v{c[0] - a[0], c[1] - a[1], c[2] - a[2]};
    // Taken before the normal is appended, this is the offset of its first number, not its
    // ordinal: the third triangle gets 6.
    const uint32_t normal = static_cast<uint32_t>(normals.size());
    // The cross product of the two edges from corner a follows the winding and so points outward.
    // Dividing by its length makes it a unit vector, which needs a triangle with area.
    const Point n{u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
    const double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    normals.insert(normals.end(), {n[0] / length, n[1] / length, n[2] / length});
    // Each corner adds an offset pair into the flat arrays: corner 5 of the third triangle gives
    // {6, 15}. Corners at a shared point can thus keep different normals, which keeps box edges
    // sharp.
    for (uint32_t corner : t) indexes.insert(indexes.end(), {normal, 3 * corner});
  }
  return MakeFaceTessellation(coordinates, normals, {}, indexes, QMX_FACE_TRIANGLE, mesh.m_triangles.size());
}

// Names are set through the root base record, so one helper serves parts, occurrences, bodies,
// sheets and model files. The entity must exist first; the cast is needed because the record's
// name field is not const.
inline void SetName(void* entity, const char* name) {
  QMXRootBaseData base{};
  base.m_size = sizeof base;
  base.m_name = const_cast<char*>(name);
  QMXRootBaseSet(static_cast<QMXEntity*>(entity), &base);
}

// Declared ahead because MakeBody calls it and its definition comes further down.
inline QMXRiRepresentationItem* MakeBodyOf(QMXTessBase* tessellation, const char* name);

// A closed poly B-rep body carrying the mesh.
inline QMXRiRepresentationItem* MakeBody(const Mesh& mesh, const char* name) {
  return MakeBodyOf(MakeTessellation(mesh), name);
}

// Makes the part from its bodies and, optionally, annotations and views, then names it. Returns
// null if creation fails, in which case no name is set.
inline QMXAsmPartDefinition* MakePart(std::vector<QMXRiRepresentationItem*> items, const char* name,
                                      std::vector<QMXEntity*> annotations = {}, std::vector<QMXMkpView*> views = {}) {
  QMXAsmPartDefinitionData data{};
  data.m_size = sizeof data;
  // Nested records carry their own m_size, so the box and both its corners need one too. The
  // extents themselves stay zero.
  data.m_box.m_size = sizeof data.m_box;
  data.m_box.m_min.m_size = data.m_box.m_max.m_size = sizeof data.m_box.m_min;
  data.m_itemCount = static_cast<uint32_t>(items.size());
  data.m_items = items.data();
  data.m_annotationCount = static_cast<uint32_t>(annotations.size());
  data.m_annotations = annotations.empty() ? nullptr : annotations.data();
  data.m_viewCount = static_cast<uint32_t>(views.size());
  data.m_views = views.empty() ? nullptr : views.data();
  QMXAsmPartDefinition* part = nullptr;
  if (QMXAsmPartDefinitionCreate(&data, &part) != QMX_SUCCESS) return nullptr;
  SetName(part, name);
  return part;
}

// Only the origin differs from an identity placement. The axes and the scale must be filled in,
// since the zeroed record would otherwise hold axes of no length and a scale of 0.
inline QMXMiscCartesianTransformation* MakeTranslation(Point offset) {
  QMXMiscCartesianTransformationData data{};
  data.m_size = sizeof data;
  for (QMXVector3dData* v : {&data.m_origin, &data.m_xAxis, &data.m_yAxis, &data.m_scale}) v->m_size = sizeof *v;
  data.m_origin.m_x = offset[0];
  data.m_origin.m_y = offset[1];
  data.m_origin.m_z = offset[2];
  data.m_xAxis.m_x = 1;
  data.m_yAxis.m_y = 1;
  data.m_scale.m_x = data.m_scale.m_y = data.m_scale.m_z = 1;
  QMXMiscCartesianTransformation* made = nullptr;
  return QMXMiscCartesianTransformationCreate(&data, &made) == QMX_SUCCESS ? made : nullptr;
}

// Named arguments for MakeOccurrence; omitted fields stay null, empty or 0. Designated
// initialisers must follow declaration order, so reordering these fields breaks the callers.
struct OccurrenceRecipe {
  const char* m_name = nullptr;
  std::vector<QMXAsmProductOccurrence*> m_children;
  QMXAsmPartDefinition* m_part = nullptr;
  QMXAsmProductOccurrence* m_prototype = nullptr;
  QMXMiscCartesianTransformation* m_location = nullptr;
  uint32_t m_configurationFlags = 0;
};

// An occurrence gets its content from children, a part or a prototype: "Bolt.1" has only a
// prototype and a location, "Plate" only a part. Null handles are passed on as they are, and a
// null name leaves the occurrence unnamed.
inline QMXAsmProductOccurrence* MakeOccurrence(OccurrenceRecipe recipe) {
  QMXAsmProductOccurrenceData data{};
  data.m_size = sizeof data;
  data.m_childCount = static_cast<uint32_t>(recipe.m_children.size());
  data.m_children = recipe.m_children.data();
  data.m_part = recipe.m_part;
  data.m_prototype = recipe.m_prototype;
  data.m_location = recipe.m_location;
  data.m_configurationFlags = recipe.m_configurationFlags;
  QMXAsmProductOccurrence* occurrence = nullptr;
  if (QMXAsmProductOccurrenceCreate(&data, &occurrence) != QMX_SUCCESS) return nullptr;
  if (recipe.m_name != nullptr) SetName(occurrence, recipe.m_name);
  return occurrence;
}

// Takes the root occurrences only; the rest of the tree is reached through their children and
// prototypes. A null name is skipped, and null is returned if creation fails.
inline QMXAsmModelFile* MakeModelFile(std::vector<QMXAsmProductOccurrence*> top, double unit, const char* name) {
  QMXAsmModelFileData data{};
  data.m_size = sizeof data;
  data.m_hasUnit = 1;
  data.m_unit = unit;
  data.m_occurrenceCount = static_cast<uint32_t>(top.size());
  data.m_occurrences = top.data();
  QMXAsmModelFile* model = nullptr;
  if (QMXAsmModelFileCreate(&data, &model) != QMX_SUCCESS) return nullptr;
  if (name != nullptr) SetName(model, name);
  return model;
}

// The bundled assembly: "Assembly" holds two instances of the prototype "Frame"; a frame holds
// two instances of the prototype "Bolt" (a tetrahedron) and a "Plate" (a box). Three levels,
// two shared prototypes, five tessellated bodies in the scene from two meshes.
inline QMXAsmModelFile* MakeAssembly() {
  // Prototypes are built before their instances, which need the handles. Expanded, two frames of
  // two bolts and one plate place six bodies. Locations add up along the tree: "Bolt.2" at (80,
  // 10, 5) within "Frame.2" at (0, 0, 100) ends at (80, 10, 105).
  QMXAsmPartDefinition* boltPart = MakePart({MakeBody(TetraMesh(10), "Bolt body")}, "Bolt part");
  QMXAsmProductOccurrence* bolt = MakeOccurrence({.m_name = "Bolt", .m_part = boltPart});
  QMXAsmPartDefinition* platePart = MakePart({MakeBody(BoxMesh({0, 0, 0}, {100, 50, 5}), "Plate body")}, "Plate part");
  QMXAsmProductOccurrence* frame = MakeOccurrence(
      {.m_name = "Frame",
       .m_children = {MakeOccurrence({.m_name = "Bolt.1", .m_prototype = bolt, .m_location = MakeTranslation({10, 10, 5})}),
                      MakeOccurrence({.m_name = "Bolt.2", .m_prototype = bolt, .m_location = MakeTranslation({80, 10, 5})}),
                      MakeOccurrence({.m_name = "Plate", .m_part = platePart})}});
  QMXAsmProductOccurrence* root = MakeOccurrence(
      {.m_name = "Assembly",
       .m_children = {MakeOccurrence({.m_name = "Frame.1", .m_prototype = frame}),
                      MakeOccurrence({.m_name = "Frame.2", .m_prototype = frame, .m_location = MakeTranslation({0, 0, 100})})}});
  return MakeModelFile({root}, 1.0, "assembly");
}


// One tessellated face of triangles with (u, v) texture coordinates at every corner, taken
// from the x and y of the point over the given extent.
inline QMXTessBase* MakeTexturedTessellation(const Mesh& mesh, double extent) {
  std::vector<double> coordinates;
  for (const Point& p : mesh.m_points) coordinates.insert(coordinates.end(), p.begin(), p.end());
  // All corners share this one normal at offset 0, including those on the sides and the bottom, so
  // it does not follow the winding as in MakeTessellation.
  std::vector<double> normals{0, 0, 1};
  std::vector<double> textures;
  std::vector<uint32_t> indexes;
  for (const auto& t : mesh.m_triangles)
    for (uint32_t corner : t) {
      // Each corner gets its own (u, v) pair, even at a shared point, and the offset is taken
      // before the pair is appended. extent must not be 0. The tile, with y from 20 to 30 over an
      // extent of 10, gets v from 2 to 3.
      const uint32_t texture = static_cast<uint32_t>(textures.size());
      textures.insert(textures.end(), {mesh.m_points[corner][0] / extent, mesh.m_points[corner][1] / extent});
      indexes.insert(indexes.end(), {0, texture, 3 * corner});
    }
  return MakeFaceTessellation(coordinates, normals, textures, indexes, QMX_FACE_TRIANGLE_TEXTURE,
                              mesh.m_triangles.size());
}

// A closed poly B-rep body carrying the tessellation.
inline QMXRiRepresentationItem* MakeBodyOf(QMXTessBase* tessellation, const char* name) {
  QMXRiPolyBrepModelData data{};
  data.m_size = sizeof data;
  // The body is declared closed here, not tested for it, so the mesh should have no open edges.
  data.m_isClosed = 1;
  QMXRiPolyBrepModel* body = nullptr;
  if (QMXRiPolyBrepModelCreate(&data, &body) != QMX_SUCCESS) return nullptr;
  // The tessellation belongs to the general representation item, so the same handle is viewed as
  // that type and filled in a second call.
  auto* item = reinterpret_cast<QMXRiRepresentationItem*>(body);
  QMXRiRepresentationItemData itemData{};
  itemData.m_size = sizeof itemData;
  itemData.m_tessellation = tessellation;
  QMXRiRepresentationItemSet(item, &itemData);
  SetName(item, name);
  return item;
}

// Components run from 0 to 1. The result is the index the library reports, to be stored in other
// records; it stays 0xFFFFFFFF if the call does not write one.
inline uint32_t InsertColor(double red, double green, double blue) {
  QMXGraphRgbColorData color{};
  color.m_size = sizeof color;
  color.m_red = red;
  color.m_green = green;
  color.m_blue = blue;
  uint32_t index = 0xFFFFFFFFu;
  QMXGlobalInsertGraphRgbColor(&color, &index);
  return index;
}

// diffuse is an index from InsertColor, not a colour component. The other colours are fixed: white
// ambient, black emissive and specular. The alphas are all 1, so the see-through look of "Glass"
// comes from the opacity of its style.
inline uint32_t InsertMaterial(uint32_t diffuse) {
  QMXGraphMaterialData material{};
  material.m_size = sizeof material;
  material.m_ambient = InsertColor(1, 1, 1);
  material.m_diffuse = diffuse;
  material.m_emissive = InsertColor(0, 0, 0);
  material.m_specular = InsertColor(0, 0, 0);
  material.m_diffuseAlpha = material.m_ambientAlpha = material.m_emissiveAlpha = material.m_specularAlpha = 1;
  uint32_t index = 0xFFFFFFFFu;
  QMXGlobalInsertGraphMaterial(&material, &index);
  return index;
}

// A style naming a colour, or a material or texture application; opacity 255 is opaque.
inline uint32_t InsertStyle(uint32_t index, bool material, uint8_t opacity) {
  QMXGraphStyleData style{};
  style.m_size = sizeof style;
  // Set explicitly because the zeroed record would name pattern 0.
  style.m_linePatternIndex = 0xFFFFFFFFu;
  style.m_isMaterial = material ? 1 : 0;
  // This one field holds either kind of index, and m_isMaterial tells which. A texture application
  // also needs material = true, as "Tile" does.
  style.m_colorIndex = index;
  style.m_isTransparencyDefined = opacity != 255;
  style.m_opacity = opacity;
  uint32_t inserted = 0xFFFFFFFFu;
  QMXGlobalInsertGraphStyle(&style, &inserted);
  return inserted;
}

// Graphics with a style (65535 for none); behaviour 131 shows the entity, 130 hides it.
inline void SetGraphics(void* entity, uint32_t style, uint16_t behaviour) {
  // Works in two steps: a graphics entity is created, then linked to the given one. If creation
  // fails, the entity keeps what it had. The behaviours 131 and 130 differ only in the lowest bit.
  // No style is 65535 here, not the 0xFFFFFFFF used for other indexes.
  QMXGraphicsData data{};
  data.m_size = sizeof data;
  data.m_styleIndex = style;
  data.m_behaviour = behaviour;
  QMXGraphics* graphics = nullptr;
  if (QMXGraphicsCreate(&data, &graphics) != QMX_SUCCESS) return;
  QMXRootBaseWithGraphicsData link{};
  link.m_size = sizeof link;
  link.m_graphics = graphics;
  QMXRootBaseWithGraphicsSet(static_cast<QMXEntity*>(entity), &link);
}

// A 2 x 2 PNG picture (red, green / blue, yellow) as the texture of a texture application.
inline uint32_t InsertPngTexture() {
  static const uint8_t kPng[] = {
      0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44, 0x52, 0x00, 0x00, 0x00,
      0x02, 0x00, 0x00, 0x00, 0x02, 0x08, 0x02, 0x00, 0x00, 0x00, 0xfd, 0xd4, 0x9a, 0x73, 0x00, 0x00, 0x00, 0x14, 0x49,
      0x44, 0x41, 0x54, 0x78, 0x9c, 0x63, 0xf8, 0xcf, 0xc0, 0xc0, 0x00, 0xc2, 0x0c, 0xff, 0xff, 0xff, 0x67, 0x00, 0x00,
      0x1e, 0xef, 0x04, 0xfc, 0xa3, 0xc8, 0xb4, 0xf7, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60,
      0x82};
  QMXGraphPictureData picture{};
  picture.m_size = sizeof picture;
  picture.m_format = 0;  // PNG
  picture.m_byteCount = sizeof kPng;
  picture.m_bytes = const_cast<uint8_t*>(kPng);
  // Width and height are given by hand and must agree with the picture bytes if those are
  // replaced.
  picture.m_width = 2;
  picture.m_height = 2;
  uint32_t pictureIndex = 0xFFFFFFFFu;
  QMXGlobalInsertGraphPicture(&picture, &pictureIndex);
  QMXGraphTextureDefinitionData definition{};
  definition.m_size = sizeof definition;
  // The records form a chain, each holding the index of the one before: picture, definition,
  // application, then the style made by the caller. They must be inserted in this order.
  definition.m_pictureIndex = pictureIndex;
  definition.m_mappingAttributes = 1;
  definition.m_textureFunction = 1;
  definition.m_tilingMode = definition.m_tilingModeT = 1;
  uint32_t definitionIndex = 0xFFFFFFFFu;
  QMXGlobalInsertGraphTextureDefinition(&definition, &definitionIndex);
  QMXGraphTextureApplicationData application{};
  application.m_size = sizeof application;
  application.m_materialIndex = InsertMaterial(InsertColor(1, 1, 1));
  application.m_textureDefinitionIndex = definitionIndex;
  application.m_parameters.m_size = sizeof application.m_parameters;
  // Ends the list of texture applications; a zero here would name application 0 as the next.
  application.m_nextTextureApplicationIndex = 0xFFFFFFFFu;
  uint32_t index = 0xFFFFFFFFu;
  QMXGlobalInsertGraphTextureApplication(&application, &index);
  return index;
}

// The bundled styled model: "Styled" holds a red "Crate", a blue "Lid" with a colour of its own,
// a half-transparent "Glass" of a material, a "Hidden" part that is not shown, and a "Tile"
// whose body carries a PNG texture with texture coordinates.
inline QMXAsmModelFile* MakeStyled() {
  // The name goes to both the body and its part; the occurrence gets its own shorter name below.
  auto box = [](const char* name, Point low, Point high) {
    return MakePart({MakeBody(BoxMesh(low, high), name)}, name);
  };
  QMXAsmProductOccurrence* crate = MakeOccurrence({.m_name = "Crate", .m_part = box("Crate body", {0, 0, 0}, {10, 10, 10})});
  // Graphics are attached to the occurrences, not to parts or bodies, so a part used by another
  // occurrence would not take this style from here.
  SetGraphics(crate, InsertStyle(InsertColor(1, 0, 0), false, 255), 131);
  QMXAsmProductOccurrence* lid = MakeOccurrence({.m_name = "Lid", .m_part = box("Lid body", {0, 0, 10}, {10, 10, 11})});
  SetGraphics(lid, InsertStyle(InsertColor(0, 0, 1), false, 255), 131);
  QMXAsmProductOccurrence* glass =
      MakeOccurrence({.m_name = "Glass", .m_part = box("Glass body", {20, 0, 0}, {30, 10, 10})});
  SetGraphics(glass, InsertStyle(InsertMaterial(InsertColor(0.5, 0.75, 1)), true, 128), 131);
  QMXAsmProductOccurrence* hidden =
      MakeOccurrence({.m_name = "Hidden", .m_part = box("Hidden body", {40, 0, 0}, {50, 10, 10})});
  // It has no style and is still a child of the root: hiding changes its behaviour value, not the
  // tree.
  SetGraphics(hidden, 65535, 130);
  QMXAsmPartDefinition* tilePart =
      MakePart({MakeBodyOf(MakeTexturedTessellation(BoxMesh({0, 20, 0}, {10, 30, 1}), 10), "Tile body")}, "Tile");
  QMXAsmProductOccurrence* tile = MakeOccurrence({.m_name = "Tile", .m_part = tilePart});
  SetGraphics(tile, InsertStyle(InsertPngTexture(), true, 255), 131);
  QMXAsmProductOccurrence* root =
      MakeOccurrence({.m_name = "Styled", .m_children = {crate, lid, glass, hidden, tile}});
  return MakeModelFile({root}, 1.0, "styled");
}

}  // namespace samples
