// A segment's own geometry as representation items of one part definition: surfaces as
// tessellated B-rep items, curves as wire items (many lines merged into one), and all markers
// as one item.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "ExportContext.h"
#include "GeneratedShell.h"
#include "QuarixBinding.h"
#include "vorlan.h"
#include "vorlan_geometry_queries.h"
#include "vorlan_kit.h"
#include "vorlan_materials.h"

namespace {

// Builds the representation items of one segment's geometry and gathers them in a part definition.
// CreatePartDefinition lists the contents, sends surfaces and curves to CreateRepresentationItem,
// resolves references through CreateReferenceItem, and holds lines back until their number decides
// between single items and a merged one. Item makers create the library object first and then set
// its tessellation. GeneratedShell supplies a shell for geometry that is not one, for as long as
// the object lives. The code relies on keyPath standing at the exported segment, because colours,
// marker symbols and visibility are resolved along it.
constexpr float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

bool IsOneOf(const char* type, std::initializer_list<const char*> names) {
  for (const char* name : names)
    if (std::strcmp(type, name) == 0) return true;
  return false;
}

// Decides in CreateRepresentationItem between a wire item and a B-rep item; every type not listed
// here is treated as a surface.
bool IsWireType(const char* type) {
  return IsOneOf(type, {"polyline", "line", "circular arc", "ellipse", "elliptical arc", "nurbs curve"});
}

// Sets the tessellation on the item; a tessellation that could not be made leaves it bare.
void SetTessellation(QMXRiRepresentationItem* item, QMXTessBase* tessellation) {
  if (tessellation == nullptr) return;
  // Zeroed apart from its size, so the tessellation is the only field given a value.
  QMXRiRepresentationItemData data{};
  data.m_size = sizeof data;
  data.m_tessellation = tessellation;
  QuarixFunctions.QMXRiRepresentationItemSet(item, &data);
}

struct Found {
  std::string type;
  KKey key;
};

}  // namespace

// Takes a shell as it is and generates one for the listed surface types. Any other type opens no
// segment and generates nothing.
GeneratedShell::GeneratedShell(KKey geometry, int pathCount, const KKey* path) {
  char type[64] = {};
  KC_Show_Key_Type(geometry, type, sizeof type);
  if (std::strcmp(type, "shell") == 0) {
    m_shellKey = geometry;
  } else if (IsOneOf(type, {"sphere", "mesh", "polycylinder", "cylinder", "nurbs surface", "polygon"})) {
    m_generated = true;
    std::string option(4096, '\0');
    // Reads the tessellation options that hold along the given path, so the generated shell
    // follows the settings of the place where the geometry is drawn.
    KC_PShow_One_Net_Rendering_Opti(pathCount, path, "tessellation", option.data(), static_cast<int>(option.size()));
    KC_Open_Segment("/");
    // An unnamed segment below the root keeps the generated shell out of the exported tree. Two
    // segments are open now, hence the two closes.
    m_segmentKey = KC_Open_Segment("");
    m_shellKey = KC_Generate_Shell_From_Geometry(geometry, option.c_str());
    KC_Close_Segment();
    KC_Close_Segment();
  }
}

GeneratedShell::~GeneratedShell() {
  // Deletes the scratch segment and the generated shell with it, so the shell key must not be used
  // after this object is gone. A shell that was passed in is left alone.
  if (m_generated && m_segmentKey != -1) KC_Delete_By_Key(m_segmentKey);
}

// The items come out in a fixed order: the marker item, then surfaces, references and curves other
// than lines and polylines as the search found them, then the lines and polylines, merged or
// single.
QMXAsmPartDefinition* ExportContext::CreatePartDefinition(KKey segment, bool inheritGraphics, bool linesVisible,
                                                          bool facesVisible) {
  KC_Open_Segment_By_Key(segment);
  // Equal flags take every type, also when both are off: the items are then made all the same and
  // CreateGraphics is told that they are hidden. References are in all three filters because the
  // type they point to is known only after they are resolved.
  const char* filter =
      linesVisible == facesVisible
          ? "shell, nurbs surface, mesh, sphere, polygon, cylinder, polycylinder, line, polyline, circular arc, "
            "elliptical arc, ellipse, nurbs curve, reference"
      : facesVisible ? "shell, nurbs surface, mesh, polygon, sphere, cylinder, polycylinder, reference"
                     : "line, polyline, circular arc, elliptical arc, ellipse, nurbs curve, reference";

  // The search is read out whole first: building an item opens segments and starts searches
  // of its own.
  std::vector<Found> found;
  KC_Begin_Contents_Search(".", filter);
  char type[64] = {};
  KKey key = -1;
  while (KC_Find_Contents(type, sizeof type, &key)) found.push_back({type, key >= 0 ? KC_Show_Original_Key(key) : key});
  KC_End_Contents_Search();

  std::vector<QMXRiRepresentationItem*> items;
  items.reserve(found.size() + 1);
  // Called after the search above has ended, since it runs a search of its own.
  if (QMXRiRepresentationItem* markers = CreateMarkerItem(segment, inheritGraphics)) items.push_back(markers);

  bool objectTexture = false;
  float textureTransform[16];
  // Read once while the segment is open and passed on to every item made from it.
  ReadTextureMapping(objectTexture, textureTransform);

  std::vector<KKey> wires;
  for (const Found& item : found) {
    if (item.type == "reference") {
      if (QMXRiRepresentationItem* made = CreateReferenceItem(item.key, inheritGraphics, linesVisible, facesVisible,
                                                              objectTexture, textureTransform))
        items.push_back(made);
      continue;
    }
    if (item.type == "line" || item.type == "polyline") {
      // Kept back because the choice between merging and single items needs the full count. The
      // equal-flags filter also finds lines when both flags are off; they are dropped here.
      if (linesVisible) wires.push_back(item.key);
      continue;
    }
    if (QMXRiRepresentationItem* made = CreateRepresentationItem(item.key, inheritGraphics, linesVisible, facesVisible,
                                                                 objectTexture, textureTransform))
      items.push_back(made);
  }

  // Compared unsigned: a negative threshold never merges, 0 always does.
  if (static_cast<std::uint64_t>(wires.size()) >= static_cast<std::uint64_t>(WireMergeThreshold)) {
    if (QMXRiRepresentationItem* merged = CreateMergedPolyWireItem(wires)) items.push_back(merged);
  } else {
    for (KKey wire : wires)
      if (QMXRiRepresentationItem* made = CreateRepresentationItem(wire, inheritGraphics, linesVisible, facesVisible,
                                                                   objectTexture, textureTransform))
        items.push_back(made);
  }
  // Closes the segment opened at the start, only after the last item has been built.
  KC_Close_Segment();

  QMXAsmPartDefinitionData record{};
  record.m_size = sizeof record;
  // The nested box and both its corners are structures with size fields of their own, so each is
  // set separately.
  record.m_box.m_size = sizeof record.m_box;
  record.m_box.m_min.m_size = sizeof record.m_box.m_min;
  record.m_box.m_max.m_size = sizeof record.m_box.m_max;
  record.m_itemCount = static_cast<std::uint32_t>(items.size());
  // The record only points at the list, so items has to stay unchanged until the create call has
  // returned.
  record.m_items = items.empty() ? nullptr : items.data();
  QMXAsmPartDefinition* part = nullptr;
  QuarixFunctions.QMXAsmPartDefinitionCreate(&record, &part);
  return part;
}

// Makes a temporary copy of the referenced shell, moves its points to where the reference draws
// them, and exports the copy like a shell of the segment itself.
QMXRiRepresentationItem* ExportContext::CreateReferenceItem(KKey reference, bool inheritGraphics, bool linesVisible,
                                                            bool facesVisible, bool objectTexture,
                                                            const float* textureTransform) {
  const KKey referenced = KC_Show_Reference_Geometry(reference);
  char type[64] = {};
  // A reference that leads nowhere has a negative key; the type then stays empty and the test
  // below ends the method.
  if (referenced >= 0) KC_Show_Key_Type(referenced, type, sizeof type);
  if (std::strcmp(type, "shell") != 0) return nullptr;  // only shells are drawn by reference

  float matrix[16];
  // A reference without a modelling matrix keeps the identity, so the points stay where they are.
  std::memcpy(matrix, kIdentity, sizeof matrix);
  KC_Open_Geometry(reference);
  if (KC_Show_Existence("modelling matrix") > 0) KC_Show_Modelling_Matrix(matrix);
  KC_Close_Geometry();

  // The copy lives in an unnamed segment of the export's own: no path of anyone's tree names
  // it, so deleting it by its key takes nothing of the user's with it.
  KC_Open_Segment("/");
  const KKey scratch = KC_Open_Segment("");
  // The reference is on the path only for this one question, so that its own colour counts too.
  // The pop must follow before anything else uses keyPath.
  keyPath.Push(reference);
  std::string color(4096, '\0');
  const int colorLength = KC_PShow_Net_Color(static_cast<int>(keyPath.Depth()), keyPath.Keys(), color.data(),
                                             static_cast<int>(color.size()));
  keyPath.Pop();
  // Set only when there is a colour and it fitted the buffer, as a cut-off text would be a
  // different colour. It goes on the open scratch segment, where the copy below picks it up.
  if (colorLength > 0 && colorLength < static_cast<int>(color.size())) KC_Set_Color(color.c_str());
  const KKey copy = KC_Copy_Geometry(referenced, ".");
  KC_Close_Segment();
  KC_Close_Segment();

  QMXRiRepresentationItem* item = nullptr;
  if (copy >= 0) {
    KShellWrapper wrapper(copy);
    // Source and target are the same array, so the matrix ends up in the points themselves. This
    // has to happen before the item is built from the copy.
    KC_Compute_Transformed_Points(wrapper.GetPointCount(), wrapper.GetPoints(), matrix, wrapper.GetPoints());
    wrapper.Regenerate(-1, false, true);
    item = CreateRepresentationItem(copy, inheritGraphics, linesVisible, facesVisible, objectTexture, textureTransform);
  }
  // Runs after the item has been built, since that step still reads the copy, and also when the
  // copy failed, so the scratch segment never stays behind.
  KC_Delete_By_Key(scratch);
  return item;
}

QMXRiRepresentationItem* ExportContext::CreateRepresentationItem(KKey geometry, bool inheritGraphics,
                                                                 bool linesVisible, bool facesVisible,
                                                                 bool objectTexture, const float* textureTransform) {
  char type[64] = {};
  KC_Show_Key_Type(geometry, type, sizeof type);
  const bool wire = IsWireType(type);
  QMXRiRepresentationItem* item = nullptr;
  if (wire) {
    // Lines are left out only when faces alone are wanted. With both flags off the item is made
    // and marked as hidden below. The surface branch has the mirrored test.
    if (!linesVisible && facesVisible) return nullptr;
    QMXRiPolyWireData record{};
    record.m_size = sizeof record;
    if (QuarixFunctions.QMXRiPolyWireCreate(&record, &item) == QMX_SUCCESS)
      SetTessellation(item, CreateWireTessellation(geometry));
    else
      item = nullptr;
  } else {
    if (!facesVisible && linesVisible) return nullptr;
    QMXRiPolyBrepModelData record{};
    record.m_size = sizeof record;
    if (QuarixFunctions.QMXRiPolyBrepModelCreate(&record, &item) == QMX_SUCCESS)
      SetTessellation(item, CreateShellTessellation(geometry, objectTexture, textureTransform));
    else
      item = nullptr;
  }
  if (item != nullptr && inheritGraphics)
    CreateGraphics(item, geometry, inheritGraphics, linesVisible || facesVisible, wire ? "lines" : "faces");
  return item;
}

QMXRiRepresentationItem* ExportContext::CreateMergedPolyWireItem(std::vector<KKey> keys) {
  QMXRiPolyWireData record{};
  record.m_size = sizeof record;
  QMXRiRepresentationItem* item = nullptr;
  // Gives up before the merged tessellation is built, because there would be no item to carry it.
  if (QuarixFunctions.QMXRiPolyWireCreate(&record, &item) != QMX_SUCCESS) return nullptr;
  SetTessellation(item, CreateMergedWireTessellation(std::move(keys)));
  return item;
}

// Collects all markers of the segment in one item. The symbol and the visibility are asked along
// keyPath, which must therefore already end at this segment, as it does when ExportSegment has
// pushed it.
QMXRiRepresentationItem* ExportContext::CreateMarkerItem(KKey segment, bool inheritGraphics) {
  KC_Open_Segment_By_Key(segment);
  KC_Begin_Contents_Search(".", "markers");
  int count = 0;
  KC_Show_Contents_Count(&count);
  // Leaves early without an item; the search and the segment are both closed first to keep the
  // calls balanced.
  if (count <= 0) {
    KC_End_Contents_Search();
    KC_Close_Segment();
    return nullptr;
  }
  std::vector<float> positions;
  positions.reserve(3 * static_cast<std::size_t>(count));
  char type[64] = {};
  KKey key = -1;
  while (KC_Find_Contents(type, sizeof type, &key)) {
    float x = 0, y = 0, z = 0;
    KC_Show_Marker(key, &x, &y, &z);
    positions.insert(positions.end(), {x, y, z});
  }
  KC_End_Contents_Search();

  char symbol[256] = {};
  const int symbolLength =
      KC_PShow_Net_Marker_Symbol(static_cast<int>(keyPath.Depth()), keyPath.Keys(), symbol, sizeof symbol);
  // A symbol too long for the buffer is drawn as the default symbol, which is no point.
  if (symbolLength < 0 || symbolLength >= static_cast<int>(sizeof symbol)) std::strcpy(symbol, "(*)");
  const std::size_t markers = positions.size() / 3;
  QMXRiRepresentationItem* item = nullptr;
  // Only the plain dot becomes a point set. All other symbols become a B-rep item whose
  // tessellation holds just the marker positions.
  if (std::strcmp(symbol, ".") == 0) {
    std::vector<QMXVector3dData> points(markers);
    for (std::size_t i = 0; i < markers; ++i) {
      points[i].m_size = sizeof points[i];
      points[i].m_x = positions[3 * i];
      points[i].m_y = positions[3 * i + 1];
      points[i].m_z = positions[3 * i + 2];
    }
    QMXRiPointSetData record{};
    record.m_size = sizeof record;
    // Counts points, whereas the coordinate count in the other branch counts single numbers: 4
    // markers give 4 here and 12 there.
    record.m_pointCount = static_cast<std::uint32_t>(markers);
    record.m_points = points.data();
    if (QuarixFunctions.QMXRiPointSetCreate(&record, &item) != QMX_SUCCESS) item = nullptr;
  } else {
    QMXRiPolyBrepModelData body{};
    body.m_size = sizeof body;
    if (QuarixFunctions.QMXRiPolyBrepModelCreate(&body, &item) != QMX_SUCCESS) {
      item = nullptr;
    } else {
      // The tessellation describes no faces: the face count is 0 and the only normal is a zero
      // vector. Both arrays still point at real storage, which has to last until the create call.
      double normal[3] = {0, 0, 0};
      QMXTessFaceData face{};
      face.m_size = sizeof face;
      QMXTess3DData record{};
      record.m_size = sizeof record;
      record.m_normalCount = 3;
      record.m_normals = normal;
      record.m_faceCount = 0;
      record.m_faces = &face;
      QMXTess3D* tessellation = nullptr;
      // Coordinates go only on a tessellation that was made.
      if (QuarixFunctions.QMXTess3DCreate(&record, &tessellation) == QMX_SUCCESS) {
        std::vector<double> coordinates(positions.begin(), positions.end());
        // Coordinates are not part of the record used for creation but of the base data, so they
        // are set in a second call on the finished tessellation.
        QMXTessBaseData base{};
        base.m_size = sizeof base;
        base.m_coordinateCount = static_cast<std::uint32_t>(coordinates.size());
        base.m_coordinates = coordinates.data();
        QuarixFunctions.QMXTessBaseSet(tessellation, &base);
        SetTessellation(item, tessellation);
      }
    }
  }
  KC_Close_Segment();
  if (item == nullptr) return nullptr;

  // Starts empty, and only the exact answer "on" counts as visible, so no answer means hidden.
  char shown[16] = {};
  KC_PShow_One_Net_Visibility(static_cast<int>(keyPath.Depth()), keyPath.Keys(), "markers only", shown, sizeof shown);
  // Called whether or not graphics are inherited, unlike in CreateRepresentationItem, and with the
  // segment's key, since the item stands for many markers and not for one piece of geometry.
  CreateGraphics(item, segment, inheritGraphics, std::strcmp(shown, "on") == 0, "markers");
  return item;
}
