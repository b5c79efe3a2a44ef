// Views of parts and occurrences: the view segment with its annotations, conditional includes,
// cutting planes and annotation frame; the conditional styles of its linked items; its markup
// layer with camera; the default display of "_pmi" markups; and the default view's layer.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <unordered_set>
#include <vector>

#include "CameraOption.h"
#include "FormattedText.h"
#include "KFolvoQuarixImporter.h"
#include "ModelTreeWalk.h"
#include "PMI.h"
#include "PMIView.h"
#include "ProgressRelay.h"
#include "QuarixHolders.h"
#include "RecordHolders.h"
#include "VListFunctions.h"
#include "vorlan.h"
#include "vorlan_geometry_queries.h"
#include "vorlan_materials.h"

namespace {

// Counts every view imported in the process, named or not; numbers the unnamed ones.
unsigned int g_viewCounter = 0;

// Room of the fixed texts: quoted view names, segment names and layer option texts.
constexpr std::size_t kConditionRoom = 1024;
// A view name is quoted into a buffer of this size in several methods, and ImportView shortens the
// name until it fits. Keep those buffers equal, or a name accepted there could be refused in a
// later step.
constexpr std::size_t kOptionRoom = 4096;
constexpr int kKeyPathRoom = 4096;

// Key of the name user data: the bytes "name" in memory order.
constexpr long long kNameUserDataIndex = 0x656D616E;

// Bits of the graphics behaviour word. The shown bit selects between displaying and hiding, while
// the removed bit makes ImportView pass over the whole view.
constexpr std::uint16_t kBehaviourShown = 0x0001;
constexpr std::uint16_t kBehaviourRemoved = 0x2000;

// The kit keys connected to an entity, in connection order.
std::vector<KKey> ConnectedKeys(KIOConnector* connector, const void* entity) {
  // A missing connector or entity gives an empty result, so callers need no check of their own.
  // They accept an entity only when it has exactly one key and pass over ambiguous connections.
  std::vector<KKey> keys;
  if (connector == nullptr || entity == nullptr) return keys;
  vlist_s* list = VListCreate(std::malloc, std::free);
  connector->GetVorlanEntities(const_cast<void*>(entity), list);
  VListResetCursor(list);
  // The list stores keys as pointer values, so each item is converted back through an integer and
  // never dereferenced. A null item ends the walk.
  for (void* item; (item = VListPeekCursor(list)) != nullptr; VListAdvanceCursor(list))
    keys.push_back(static_cast<KKey>(reinterpret_cast<std::intptr_t>(item)));
  VListDelete(list);
  return keys;
}

// Sets a user option text on the open segment unless it is longer than the kit's option buffer.
void SetOption(const FormattedText& text) {
  // The limit is strict because the terminator needs a place too: 4095 characters are the longest
  // text that is written, and a longer one is dropped whole rather than cut.
  if (std::strlen(text.Text()) < kOptionRoom) KC_Set_User_Options(text.Text());
}

// Opens the layer by key and closes it again, so the segment that the caller has open stays the
// current one.
void SetLayerOption(KKey layer, const char* text) {
  KC_Open_Segment_By_Key(layer);
  KC_Set_User_Options(text);
  KC_Close_Segment();
}

// Full path name of a segment; empty when it does not fit the kit's segment name buffer.
std::string SegmentName(KKey key) {
  int length = 0;
  KC_Show_Segment_Length(key, &length);
  if (length < 0 || static_cast<std::size_t>(length) >= kOptionRoom) return std::string();
  // One extra byte takes the terminator, so a length of 10 needs 11 bytes. The resize below then
  // cuts the string back to the characters really written, since the terminator must not count as
  // part of the name.
  std::string name(static_cast<std::size_t>(length) + 1, '\0');
  KC_Show_Segment(key, name.data());
  name.resize(std::strlen(name.c_str()));
  return name;
}

// "owner_mdl" and "condition" on the layer; an option whose text would not fit is left out.
void WriteLayerOwner(KKey layer, KKey owner, const char* condition) {
  KC_Open_Segment_By_Key(layer);
  const std::string ownerName = SegmentName(owner);
  if (!ownerName.empty()) SetOption(FormattedText("owner_mdl = %s", ownerName.c_str()));
  SetOption(FormattedText("condition = %s", condition));
  KC_Close_Segment();
}

void Cross(const float a[3], const float b[3], float out[3]) { KC_Compute_Cross_Product(a, b, out); }

// Bytes that a text takes inside a quoted name: a backquote is doubled.
std::size_t QuotedLength(const std::string& text) {
  std::size_t length = text.size();
  for (char c : text) length += c == '`' ? 1 : 0;
  return length;
}

// The longest start of the text, cut before a UTF-8 character (or at its very start), that
// takes no more than `room` bytes inside a quoted name.
std::size_t FittingLength(const std::string& text, std::size_t room) {
  std::size_t fitting = 0;
  std::size_t used = 0;
  for (std::size_t at = 0; at < text.size(); ++at) {
    if ((static_cast<unsigned char>(text[at]) & 0xC0) != 0x80) fitting = at;
    used += text[at] == '`' ? 2 : 1;
    if (used > room) return fitting;
  }
  return text.size();
}

// Replaces byte for byte, so the length stays the same. The callers pass ASCII characters only,
// which never occur inside a multi-byte UTF-8 character, so other letters are left intact.
void ReplaceAll(std::string& text, char from, char to) {
  for (char& c : text)
    if (c == from) c = to;
}

}  // namespace

void KFolvoQuarixImporter::ImportViews(KKey key, const QMXEntity* const* views, std::uint32_t count) {
  for (std::uint32_t i = 0; views != nullptr && i < count; ++i) ImportView(views[i], key);
}

// The style segment is made on first use and its key kept, with -1 meaning not made yet. Views,
// linked items and markups all share this one segment, so a change to its attributes affects all
// of them.
KKey KFolvoQuarixImporter::DefaultDisplayStyle() {
  if (m_defaultDisplayStyle == -1) {
    m_defaultDisplayStyle = KC_Open_Segment("?Style Library/reset_style/default_display");
    KC_Set_Visibility("lines = on, faces = on, text = on");
    KC_Set_Heuristics("exclude bounding = off");
    KC_Close_Segment();
  }
  return m_defaultDisplayStyle;
}

// Counterpart of DefaultDisplayStyle, made on demand in the same way. It is applied under a view's
// condition to linked items whose shown bit is clear.
KKey KFolvoQuarixImporter::HideAllStyle() {
  if (m_hideAllStyle == -1) {
    m_hideAllStyle = KC_Open_Segment("?Style Library/reset_style/hide_all");
    KC_Set_Visibility("everything = off");
    KC_Close_Segment();
  }
  return m_hideAllStyle;
}

void KFolvoQuarixImporter::ImportView(const QMXEntity* view, KKey key) {
  Record<QMXMkpViewData> record(view, QuarixFunctions.QMXMkpViewGet);
  if (!record.m_valid) return;
  std::uint16_t behaviour = 1;
  GetGraphicsFlags(view, nullptr, nullptr, &behaviour);
  if ((behaviour & kBehaviourRemoved) != 0) return;

  Query::RootBase base(view);
  const std::string raw = base.m_valid && base.m_record.m_name != nullptr ? base.m_record.m_name : "";
  const std::uint32_t firstId = base.m_valid ? base.m_record.m_identifier : 0;
  const std::uint32_t secondId = base.m_valid ? base.m_record.m_persistentIdentifier : 0;

  std::string stem;
  std::string suffix;
  if (raw.empty()) {
    const int unique = KDB::GetUniqueID();
    if (firstId != 0) stem = FormattedText("%s%u %d", "View_id ", firstId, unique).Text();
    else if (secondId != 0) stem = FormattedText("%s%u %d", "View_id", secondId, unique).Text();
    else stem = FormattedText("%s%u %d", "View_#", g_viewCounter, unique).Text();
  } else {
    stem = raw;
    ReplaceAll(stem, '*', '0');
    for (char c : {'/', '[', ']', '&', '@', '(', ')', ','}) ReplaceAll(stem, c, '-');
    suffix = FormattedText(" %d", KDB::GetUniqueID()).Text();
  }
  ++g_viewCounter;
  const std::string prefix = record.m_record.m_isAnnotationView == 1 ? "Annotation view - " : "";

  // The quoted name must fit the kit's condition buffer: a longer name loses whole characters
  // at the end of the CAD name, so that the unique number still tells views apart.
  const std::size_t fixed = 2 + QuotedLength(prefix) + QuotedLength(suffix) + 1;  // backquotes and NUL
  if (fixed > kConditionRoom) return;
  stem.resize(FittingLength(stem, kConditionRoom - fixed));
  const std::string name = prefix + stem + suffix;
  char quoted[kConditionRoom];
  if (!QuoteName(name.c_str(), quoted, sizeof quoted)) return;

  BuildViewDefinition(record.m_record, name.c_str(), key, behaviour);
  // The segment name carries the unique number and the annotation prefix; the CAD name itself
  // goes to the view segment's name user data, so that an export names the view as it was read.
  KC_Open_Segment(quoted);
  if (raw.empty()) KC_Set_User_Data(kNameUserDataIndex, "", 1);
  else SetRootBaseNameUserData(view);
  KC_Close_Segment();
  ApplyLinkedItemStyles(record.m_record, name.c_str());
  CreateViewMarkupLayer(view, record.m_record, key, name.c_str());
}

void KFolvoQuarixImporter::BuildViewDefinition(const QMXMkpViewData& record, const char* name, KKey key,
                                               std::uint16_t behaviour) {
  char condition[kConditionRoom];
  if (!QuoteName(name, condition, sizeof condition)) return;
  const KKey viewSegment = KC_Open_Segment(condition);
  KC_Create_Segment("definition");
  {
    PMI::ViewEntity entity(viewSegment);
    entity.SetName(condition);
    m_linkedSets.clear();

    for (std::uint32_t i = 0; record.m_annotations != nullptr && i < record.m_annotationCount; ++i) {
      const QMXEntity* annotation = record.m_annotations[i];
      const auto hashKey = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(annotation));
      void* found = nullptr;
      if (m_markupSegments == nullptr || VHashLookup(m_markupSegments, hashKey, &found) == 0) {
        if (m_markupSegments != nullptr) VHashInsert(m_markupSegments, hashKey, nullptr);
        ImportAnnotation(annotation);
      }
      LinkViewAnnotation(annotation, condition, record.m_isDefaultView == 1);
    }

    if (!m_viewEntities.empty()) {
      entity.SetAssociatedEntities(static_cast<int>(m_viewEntities.size()), m_viewEntities.data());
      for (PMI::Entity* e : m_viewEntities) delete e;
      m_viewEntities.clear();
    }

    if (record.m_isAnnotationView == 1) {
      Record<QMXSurfPlaneData> plane(record.m_annotationPlane, QuarixFunctions.QMXSurfPlaneGet);
      if (plane.m_valid) {
        float p[16];
        float inverse[16];
        SetCartesianMatrix(plane.m_record.m_transformation);
        KC_Show_Modelling_Matrix(p);
        KC_UnSet_Modelling_Matrix();
        float low[3];
        float high[3];
        const bool boxed = KC_Compute_Circumcuboid(".", low, high) || KC_Compute_Circumcuboid_By_Key(key, low, high);
        if (!boxed || !KC_Compute_Matrix_Inverse(p, inverse)) {
          KC_Close_Segment();
          return;
        }
        const float corners[6] = {low[0], low[1], low[2], high[0], high[1], high[2]};
        float local[6];
        KC_Compute_Transformed_Points(2, corners, inverse, local);
        local[2] = 0.0f;
        const float dx = (local[3] - local[0]) * 0.16666667f;
        const float dy = (local[4] - local[1]) * 0.16666667f;
        const float outline[15] = {local[0] - dx, local[1] - dy, 0, local[3] + dx, local[1] - dy, 0,
                                   local[3] + dx, local[4] + dy, 0, local[0] - dx, local[4] + dy, 0,
                                   local[0] - dx, local[1] - dy, 0};
        float placed[15];
        KC_Compute_Transformed_Points(5, outline, p, placed);
        KC_Define_Line_Style("myLineStyle", "3.0 oru dash, 3.0 oru blank");
        std::vector<KPoint> points;
        for (int i = 0; i < 5; ++i) points.emplace_back(placed[3 * i], placed[3 * i + 1], placed[3 * i + 2]);
        PMI::Polyline polyline;
        polyline.SetPoints(std::move(points));
        polyline.SetRGBColor(KPoint(1.0f, 1.0f, 0.0f));
        polyline.SetLinePattern("myLineStyle");
        PMI::Frame frame;
        frame.SetPolylines(1, &polyline);
        entity.SetFrame(frame);
        if ((behaviour & kBehaviourShown) != 0 && record.m_annotationCount > 0) {
          const KKey style = DefaultDisplayStyle();
          KC_Open_Segment("frame");
          KC_Conditional_Style_By_Key(style, "cad_default");
          KC_Close_Segment();
        }
      }
    }
  }
  KC_Close_Segment();
}

void KFolvoQuarixImporter::LinkViewAnnotation(const QMXEntity* annotation, const char* condition, bool isDefault) {
  QMXTypeCode type = QMX_TYPE_UNKNOWN;
  if (annotation == nullptr || QuarixFunctions.QMXEntityGetType(annotation, &type) != QMX_SUCCESS) return;
  if (type == QMX_TYPE_MKP_ANNOTATION_ITEM) {
    Record<QMXMkpAnnotationItemData> item(annotation, QuarixFunctions.QMXMkpAnnotationItemGet);
    if (!item.m_valid) return;
    const std::vector<KKey> keys = ConnectedKeys(m_connector, item.m_record.m_markup);
    if (keys.size() != 1) return;
    KC_Conditional_Include_By_Key(keys[0], condition);
    KC_Open_Segment_By_Key(keys[0]);
    KC_Set_User_Options(isDefault ? "view_assoc=default_view" : "view_assoc=yes");
    KC_Close_Segment();
  } else if (type == QMX_TYPE_MKP_ANNOTATION_SET) {
    // A set that the view has linked already adds nothing more; one that contains itself, or
    // nests too deep, ends there.
    if (!m_linkedSets.insert(annotation).second) return;
    WalkGuard guard(*this, kWalkLinkedAnnotation, annotation);
    if (!guard.entered()) return;
    Record<QMXMkpAnnotationSetData> set(annotation, QuarixFunctions.QMXMkpAnnotationSetGet);
    for (std::uint32_t i = 0; set.m_valid && set.m_record.m_annotations != nullptr && i < set.m_record.m_annotationCount; ++i)
      LinkViewAnnotation(set.m_record.m_annotations[i], condition, isDefault);
  }
}

// For each linked item, binds up to two styles to the segment of the referenced entity, both under
// the view's condition: one with the item's placement and one that shows or hides it. The two are
// independent, so an item without a usable placement still gets its visibility.
void KFolvoQuarixImporter::ApplyLinkedItemStyles(const QMXMkpViewData& record, const char* name) {
  char condition[kConditionRoom];
  if (!QuoteName(name, condition, sizeof condition)) return;
  std::vector<const void*> seen;
  for (std::uint32_t i = 0; record.m_linkedItems != nullptr && i < record.m_linkedItemCount; ++i) {
    Record<QMXMiscMarkupLinkedItemData> item(record.m_linkedItems[i], QuarixFunctions.QMXMiscMarkupLinkedItemGet);
    if (!item.m_valid) continue;
    const void* entity = item.m_record.m_reference;
    // The first linked item that refers to an entity decides, and later ones with the same
    // reference are passed over, so an entity does not get competing styles in one view. The
    // reference is noted before its keys are checked, so a repeat is not tried again after a
    // failure either.
    bool handled = false;
    for (const void* s : seen) handled = handled || s == entity;
    if (handled) continue;
    seen.push_back(entity);

    const FormattedText styleName("style li #%d of view %s ", static_cast<int>(i), condition);
    if (entity == nullptr || m_connector == nullptr) continue;
    const std::vector<KKey> keys = ConnectedKeys(m_connector, entity);
    if (keys.size() != 1) continue;
    const KKey d = keys[0];

    // The moved placement: these reads depend on the item only, so a failure passes over the key.
    Record<QMXMiscEntityReferenceData> reference(record.m_linkedItems[i], QuarixFunctions.QMXMiscEntityReferenceGet);
    if (reference.m_valid) {
      Record<QMXRiCoordinateSystemData> system(reference.m_record.m_coordinateSystem,
                                               QuarixFunctions.QMXRiCoordinateSystemGet);
      if (system.m_valid) {
        Record<QMXMiscCartesianTransformationData> transformation(system.m_record.m_transformation,
                                                                  QuarixFunctions.QMXMiscCartesianTransformationGet);
        if (transformation.m_valid && m_view != nullptr) {
          const auto& t = transformation.m_record;
          const float x[3] = {float(t.m_xAxis.m_x), float(t.m_xAxis.m_y), float(t.m_xAxis.m_z)};
          const float y[3] = {float(t.m_yAxis.m_x), float(t.m_yAxis.m_y), float(t.m_yAxis.m_z)};
          float z[3];
          // The third axis is not read but derived, and a mirrored system swaps the factors to
          // turn it round. With x = (1,0,0) and y = (0,1,0), z is (0,0,1) normally and (0,0,-1)
          // when mirrored.
          if ((t.m_behaviour & QMX_TRANSFORMATION_MIRROR) != 0) Cross(y, x, z);
          else Cross(x, y, z);
          // Each axis fills one row and the origin the last one, so the translation is in elements
          // 12 to 14.
          const float m[16] = {x[0], x[1], x[2], 0, y[0], y[1], y[2], 0, z[0], z[1], z[2], 0,
                               float(t.m_origin.m_x), float(t.m_origin.m_y), float(t.m_origin.m_z), 1};
          std::vector<KKey> path(kKeyPathRoom);
          const int count = KUtility::CalculateKeyPath(d, m_view, path.data(), kKeyPathRoom);
          float toObject[16];
          // The placement is given in world coordinates, but the style acts on the entity's own
          // segment. The key path from the view to that segment yields the conversion; without a
          // path, no placement style is made.
          if (count > 0 && KC_Compute_Transform_By_Path(count, path.data(), "world", "object", toObject)) {
            float placed[16];
            KC_Compute_Matrix_Product(toObject, m, placed);
            char styleSegment[kOptionRoom];
            if (QuoteName(styleName.Text(), styleSegment, sizeof styleSegment)) {
              // The style is created as a child of the open style segment and stays unnoticed
              // until its condition holds. Three segments are opened here and three closed: the
              // style first, then the entity, then the parent of the styles.
              KC_Open_Segment("?Style Library/reset_style");
              const KKey style = KC_Open_Segment(styleSegment);
              KC_Set_Modelling_Matrix(placed);
              KC_Close_Segment();
              KC_Open_Segment_By_Key(d);
              KC_Conditional_Style_By_Key(style, condition);
              KC_Close_Segment();
              KC_Close_Segment();
            }
          }
        }
      }
    }

    // Shown or hidden while the view is active.
    Record<QMXRootBaseWithGraphicsData> link(record.m_linkedItems[i], QuarixFunctions.QMXRootBaseWithGraphicsGet);
    if (link.m_valid && link.m_record.m_graphics != nullptr) {
      Record<QMXGraphicsData> graphics(link.m_record.m_graphics, QuarixFunctions.QMXGraphicsGet);
      if (graphics.m_valid) {
        const KKey style = (graphics.m_record.m_behaviour & kBehaviourShown) != 0 ? DefaultDisplayStyle() : HideAllStyle();
        KC_Open_Segment_By_Key(d);
        KC_Conditional_Style_By_Key(style, condition);
        KC_Close_Segment();
      }
    }
  }
}

// Opens a markup layer under the quoted view name, which is also written as the layer's condition,
// and then stores either a camera or "camera = no". Cutting planes are read only for views that
// are not annotation views, as they come with the scene parameters.
void KFolvoQuarixImporter::CreateViewMarkupLayer(const QMXEntity* view, const QMXMkpViewData& record, KKey key,
                                                 const char* name) {
  KMarkupManager* manager = m_view != nullptr ? m_view->GetMarkupManager() : nullptr;
  if (manager == nullptr) return;
  char condition[kConditionRoom];
  if (!QuoteName(name, condition, sizeof condition)) return;
  // Change announcements are off while the layer is built and the earlier setting is put back at
  // the end. A new return in between would have to restore it too.
  const unsigned char announce = manager->m_announceChanges;
  manager->m_announceChanges = 0;

  const KKey layer = manager->OpenMarkupLayer(condition, true, true);
  manager->SetNoResetOnCameraChange();
  if (m_connector != nullptr) m_connector->AddConnection(layer, const_cast<QMXEntity*>(view));
  WriteLayerOwner(layer, key, condition);

  if (record.m_isAnnotationView != 1) {
    Record<QMXGraphSceneDisplayParametersData> scene(record.m_displayParameters,
                                                     QuarixFunctions.QMXGraphSceneDisplayParametersGet);
    if (!scene.m_valid) {
      SetLayerOption(layer, "camera = no");
    } else {
      if (scene.m_record.m_camera != nullptr) SetCameraFromView(scene.m_record.m_camera, key, layer);
      else SetLayerOption(layer, "camera = no");
      const std::uint32_t planes = scene.m_record.m_clippingPlanes != nullptr ? scene.m_record.m_clippingPlaneCount : 0;
      SetLayerOption(layer, planes > 0 ? "cp = yes" : "cp = no");
      // The result is ignored on purpose of the loop: a plane that cannot be used is left out and
      // the following ones are still imported.
      for (std::uint32_t i = 0; i < planes; ++i) ImportCuttingPlane(key, scene.m_record.m_clippingPlanes[i], condition);
    }
  } else if (record.m_annotationPlane != nullptr) {
    KC_Open_Segment_By_Key(layer);
    // Written first so that the early returns of SetCameraFromAnnotationPlane leave a layer marked
    // as having no camera.
    KC_Set_User_Options("camera = no");
    SetCameraFromAnnotationPlane(key, record, name, layer);
    KC_Close_Segment();
  } else {
    SetLayerOption(layer, "camera = no");
  }
  manager->m_announceChanges = announce;
}

// Writes the camera option on the layer, or "camera = no" when no view can be built from the
// values, and returns 0 only in the first case. An unreadable camera returns 1 before the layer is
// touched.
int KFolvoQuarixImporter::SetCameraFromView(const QMXEntity* camera, KKey key, KKey layer) {
  (void)key;
  Record<QMXGraphCameraData> record(camera, QuarixFunctions.QMXGraphCameraGet);
  if (!record.m_valid) return 1;
  const QMXGraphCameraData& c = record.m_record;
  const float p[3] = {float(c.m_location.m_x), float(c.m_location.m_y), float(c.m_location.m_z)};
  const float t[3] = {float(c.m_lookAt.m_x), float(c.m_lookAt.m_y), float(c.m_lookAt.m_z)};
  const float rawUp[3] = {float(c.m_up.m_x), float(c.m_up.m_y), float(c.m_up.m_z)};
  float u[3] = {rawUp[0], rawUp[1], rawUp[2]};
  KC_Compute_Normalized_Vector(rawUp, u);
  float d[3] = {t[0] - p[0], t[1] - p[1], t[2] - p[2]};
  // The distance has to be measured before the next line turns the vector into a direction in
  // place; the perspective field sizes below depend on it.
  const double length = KC_Compute_Vector_Length(d);
  KC_Compute_Normalized_Vector(d, d);
  float side[3];
  Cross(u, d, side);
  const double sideLength = KC_Compute_Vector_Length(side);
  // A camera whose numbers are not finite cannot be placed either.
  const bool degenerate = !(sideLength > 9.999999682655225e-21) || !std::isfinite(length);
  float width = 0.0f;
  float height = 0.0f;
  // Orthographic values are doubled, so 5 gives a field 10 wide at any distance. Perspective
  // values are factors of the distance: 0.5 at a distance of 20 also gives 10.
  if (c.m_orthographic != 0) {
    width = static_cast<float>(c.m_xFov * 2.0);
    height = static_cast<float>(c.m_yFov * 2.0);
  } else {
    width = static_cast<float>(c.m_xFov * length);
    height = static_cast<float>(c.m_yFov * length);
  }
  KC_Open_Segment_By_Key(layer);
  const bool written = !degenerate && SetCameraOption(p, t, u, width, height, c.m_orthographic != 0 ? "orthographic" : "perspective");
  if (!written) KC_Set_User_Options("camera = no");
  KC_Close_Segment();
  return written ? 0 : 1;
}

void KFolvoQuarixImporter::SetCameraFromAnnotationPlane(KKey key, const QMXMkpViewData& record, const char* name,
                                                        KKey layer) {
  (void)name;
  (void)layer;
  // Identity, so that the plane's matrix is used as it is when no occurrence is current.
  float n[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  if (m_currentOccurrenceSegment != -1) {
    KC_Open_Segment_By_Key(m_currentOccurrenceSegment);
    KC_PShow_Net_Modelling_Matrix(1, &m_currentOccurrenceSegment, n);
    KC_Close_Segment();
  }
  Record<QMXSurfPlaneData> plane(record.m_annotationPlane, QuarixFunctions.QMXSurfPlaneGet);
  if (!plane.m_valid) return;
  float p[16];
  SetCartesianMatrix(plane.m_record.m_transformation);
  KC_Show_Modelling_Matrix(p);
  KC_UnSet_Modelling_Matrix();
  float w[16];
  KC_Compute_Matrix_Product(p, n, w);
  float low[3];
  float high[3];
  if (!KC_Compute_Circumcuboid_By_Key(key, low, high)) return;
  float size = 0.0f;
  float centre[3];
  for (int i = 0; i < 3; ++i) {
    // The largest edge of the box is used for both field width and height: a box of 4 by 10 by 2
    // gives a field of 10 by 10.
    size = std::fmax(size, high[i] - low[i]);
    centre[i] = (low[i] + high[i]) * 0.5f;
  }
  const float x[3] = {w[0], w[1], w[2]};
  const float y[3] = {w[4], w[5], w[6]};
  float normal[3];
  Cross(x, y, normal);
  // The camera sits in the centre of the box and looks against the plane's normal. The factor 10
  // only sets the distance of the target; the size of an orthographic picture comes from the
  // field.
  const float target[3] = {centre[0] - 10.0f * normal[0], centre[1] - 10.0f * normal[1], centre[2] - 10.0f * normal[2]};
  // The layer is open already.
  if (!SetCameraOption(centre, target, y, size, size, "orthographic")) KC_Set_User_Options("camera = no");
}

// Returns -1 when the plane cannot be read or its points do not define one, before any segment is
// opened. Otherwise the plane is stored below the view segment and included in the owner segment
// under the view's condition.
int KFolvoQuarixImporter::ImportCuttingPlane(KKey key, const QMXEntity* plane, const char* condition) {
  float coefficients[4];
  {
    Record<QMXSurfPlaneData> record(plane, QuarixFunctions.QMXSurfPlaneGet);
    if (!record.m_valid) return -1;
    const auto& t = record.m_record.m_transformation;
    // Three points fix the plane: the origin and one point 10 units along each axis. For an origin
    // of (0,0,5) with the x and y unit axes, they are (0,0,5), (10,0,5) and (0,10,5).
    const float points[9] = {float(t.m_origin.m_x),
                             float(t.m_origin.m_y),
                             float(t.m_origin.m_z),
                             float(t.m_origin.m_x + 10.0 * t.m_xAxis.m_x),
                             float(t.m_origin.m_y + 10.0 * t.m_xAxis.m_y),
                             float(t.m_origin.m_z + 10.0 * t.m_xAxis.m_z),
                             float(t.m_origin.m_x + 10.0 * t.m_yAxis.m_x),
                             float(t.m_origin.m_y + 10.0 * t.m_yAxis.m_y),
                             float(t.m_origin.m_z + 10.0 * t.m_yAxis.m_z)};
    if (!KC_Compute_Polygon_Plane(3, points, "right", coefficients)) return -1;
  }
  std::vector<KKey> path(kKeyPathRoom);
  const int count = KUtility::CalculateKeyPath(key, m_view, path.data(), kKeyPathRoom);
  float toObject[16];
  if (count > 0 && KC_Compute_Transform_By_Path(count, path.data(), "world", "object", toObject)) {
    // Coefficients are replaced only after a successful transformation, so on failure the plane
    // keeps the values computed from the file.
    float moved[4];
    if (KC_Compute_Transformed_Plane(coefficients, toObject, moved))
      for (int i = 0; i < 4; ++i) coefficients[i] = moved[i];
  }
  KC_Open_Segment(condition);
  KC_Set_Visibility("cutting planes = off");
  const KKey cutting = KC_Open_Segment("cutting plane");
  KC_Insert_Cutting_Plane(coefficients[0], coefficients[1], coefficients[2], coefficients[3]);
  KC_Close_Segment();
  KC_Open_Segment_By_Key(key);
  KC_Set_Visibility("cutting planes = off");
  KC_Conditional_Include_By_Key(cutting, condition);
  KC_Close_Segment();
  KC_Close_Segment();
  return 0;
}

namespace {

std::vector<KKey> ChildSegments(KKey key) {
  std::vector<KKey> children;
  char kind[64];
  KC_Open_Segment_By_Key(key);
  KC_Begin_Contents_Search(".", "segments");
  for (KKey child; KC_Find_Contents(kind, &child);) children.push_back(child);
  KC_End_Contents_Search();
  KC_Close_Segment();
  return children;
}

bool IsPmiSegment(KKey key) {
  int length = 0;
  KC_Show_Segment_Name_Length(key, &length);
  if (length != 4) return false;
  char name[8] = {};
  KC_Show_Segment_Name(key, name);
  return std::strcmp(name, "_pmi") == 0;
}

}  // namespace

// In the order of a search of every segment below the key: the first segment named "_pmi",
// or the direct "_pmi" child of a part segment met before it. What lies below a segment is
// remembered for the import: the walk calls this for every occurrence, each time after the
// subtrees below are complete, so that a deep assembly is searched once, not once per level.
KKey KFolvoQuarixImporter::FirstPmiSegment(KKey key) {
  for (KKey child : ChildSegments(key)) {
    if (IsPmiSegment(child)) return child;
    char type[kOptionRoom];
    if (KUtility::ShowOneUserOption(child, "vqmx_type", type, sizeof type) && std::strcmp(type, "part") == 0)
      for (KKey grandchild : ChildSegments(child))
        if (IsPmiSegment(grandchild)) return grandchild;
    const auto known = m_pmiBelow.find(child);
    const KKey below = known != m_pmiBelow.end() ? known->second : FirstPmiSegment(child);
    if (known == m_pmiBelow.end()) m_pmiBelow.emplace(child, below);
    if (below != -1) return below;
  }
  return -1;
}

void KFolvoQuarixImporter::ApplyViewStyles(KKey key, const QMXEntity* const* views, std::uint32_t count) {
  const KKey style = DefaultDisplayStyle();
  int defaultView = -1;
  for (std::uint32_t i = 0; views != nullptr && i < count && defaultView < 0; ++i) {
    Record<QMXMkpViewData> record(views[i], QuarixFunctions.QMXMkpViewGet);
    if (record.m_valid && record.m_record.m_isDefaultView == 1) defaultView = static_cast<int>(i);
  }

  // The "_pmi" segment: the first one below the key, or the direct child of a part found on the way.
  const KKey pmiKey = FirstPmiSegment(key);
  if (pmiKey == -1) return;

  char kind[64];
  std::vector<KKey> children;
  KC_Open_Segment_By_Key(pmiKey);
  KC_Begin_Contents_Search(".", "segments");
  for (KKey child; KC_Find_Contents(kind, &child);) children.push_back(child);
  KC_End_Contents_Search();
  KC_Close_Segment();

  char value[kOptionRoom];
  for (KKey child : children) {
    // A markup styled for "cad_default" stays so: every occurrence above that finds the same
    // "_pmi" passes it over without asking again.
    if (m_defaultStyledMarkups.count(child) != 0) continue;
    if (!KUtility::ShowOneUserOption(child, "pmi_type", value, sizeof value)) continue;
    char assoc[kOptionRoom];
    char visibility[kOptionRoom];
    const bool hasAssoc = KUtility::ShowOneUserOption(child, "view_assoc", assoc, sizeof assoc);
    const bool hasVisibility = KUtility::ShowOneUserOption(child, "default_visibility", visibility, sizeof visibility);
    bool styled = false;
    KC_Open_Segment_By_Key(child);
    KC_Begin_Contents_Search(".", "style");
    char condition[kOptionRoom];
    for (KKey item; !styled && KC_Find_Contents(kind, &item);)
      styled = KC_Show_Conditional_Style(item, nullptr, condition) && std::strcmp(condition, "cad_default") == 0;
    KC_End_Contents_Search();
    bool apply = false;
    if (!styled) {
      bool decided = false;
      if (defaultView >= 0 && hasAssoc) {
        if (std::strcmp(assoc, "default_view") == 0) {
          apply = true;
          decided = true;
        } else if (std::strcmp(assoc, "no") != 0) {
          decided = true;
        }
      }
      if (!decided && hasVisibility && std::strcmp(visibility, "on") == 0) apply = true;
    }
    if (apply) KC_Conditional_Style_By_Key(style, "cad_default");
    if (apply || styled) m_defaultStyledMarkups.insert(child);
    KC_Close_Segment();
  }
}

// A drawing whose sheet has exactly one key activates that sheet's layer and needs no default
// camera. In all other cases a "cad_default" layer is built and made current. Without a markup
// manager the result is -1.
int KFolvoQuarixImporter::ImportDefaultView(const QMXAsmProductOccurrence* occurrence, KKey key) {
  KMarkupManager* manager = m_view != nullptr ? m_view->GetMarkupManager() : nullptr;
  if (manager == nullptr) return -1;
  if (m_drawingProgress) {
    const QMXDrawingSheet* sheet = FindDrawingModel(occurrence);
    const std::vector<KKey> keys = ConnectedKeys(m_connector, sheet);
    if (sheet != nullptr && keys.size() == 1) {
      manager->SetSheetLayersMode(true);
      for (KKey layer : keys) {
        manager->SetCurrentLayer(layer, true);
        manager->m_announceChanges = 0;
      }
      return 0;
    }
  }
  const KKey previous = manager->GetCurrentLayer();
  manager->m_announceChanges = 0;
  const KKey layer = manager->OpenMarkupLayer("cad_default", true, true);
  manager->SetNoResetOnCameraChange();
  WriteLayerOwner(layer, key, "cad_default");
  m_view->FitWorld();
  m_view->Update(false);
  ComputeDefaultCamera(key, layer);
  // The layer has been open since before its camera was written, so another one is made current
  // and "cad_default" is then entered again. If no layer was current before, a temporary one
  // serves for the switch and is deleted after it.
  if (previous == -1) manager->OpenMarkupLayer("cad_default_temp", true, true);
  else manager->SetCurrentLayer(previous, false);
  manager->SetCurrentLayer(layer, true);
  manager->DeleteMarkupLayer("cad_default_temp");
  return 0;
}

int KFolvoQuarixImporter::ComputeDefaultCamera(KKey key, KKey layer) {
  float centre[3] = {0, 0, 0};
  float radius = -1.0f;
  // The owner segment is measured through an include in a scratch segment, which is deleted as
  // soon as the sphere is known. The radius starts at -1, which no real sphere has, so an
  // unchanged value means there was nothing to measure.
  const KKey dummy = KC_Open_Segment("/dummycircumsphere");
  KC_Open_Segment("");
  KC_Include_Segment_By_Key(key);
  KC_Close_Segment();
  KC_Compute_Circumsphere(".", centre, &radius);
  KC_Close_Segment();
  KC_Delete_By_Key(dummy);
  if (radius == -1.0f) return 1;

  // A fixed rotation without translation, so the subtraction of its last row changes nothing and
  // the target comes out as the centre again, apart from rounding.
  const float m[16] = {0.37460658f, 0.192772359f, -0.906922638f, 0, -0.927183867f, 0.0778850913f, -0.366420537f, 0,
                       0,           0.978147626f, 0.207911685f,  0, 0,             0,             0,             1};
  float inverse[16];
  KC_Compute_Matrix_Inverse(m, inverse);
  float turned[3];
  KC_Compute_Transformed_Points(1, centre, m, turned);
  for (int i = 0; i < 3; ++i) turned[i] -= m[12 + i];
  float target[3];
  KC_Compute_Transformed_Points(1, turned, inverse, target);
  // Rows of the inverse are the camera axes in model space. Up is about (0.19, 0.08, 0.98), mostly
  // along z, and the direction from target to camera is about (-0.91, -0.37, 0.21).
  const float up[3] = {inverse[4], inverse[5], inverse[6]};
  const float view[3] = {inverse[8], inverse[9], inverse[10]};
  const float position[3] = {target[0] + 2.0f * radius * view[0], target[1] + 2.0f * radius * view[1],
                             target[2] + 2.0f * radius * view[2]};
  // For a radius of 10, the camera stands 20 units from the centre and the field is about 11.55
  // wide and high.
  const float field = static_cast<float>((2.0f * radius) * 0.5773502691896258);
  KC_Open_Segment_By_Key(layer);
  const bool written = SetCameraOption(position, target, up, field, field, "orthographic");
  KC_Close_Segment();
  return written ? 0 : 1;
}

namespace {

// Models without sheets are passed over, so the result is the first sheet of the first model that
// has one, or null when the part has none.
const QMXDrawingSheet* FirstDrawingSheet(const QMXAsmPartDefinition* part) {
  Query::AsmPartDefinition record(part);
  if (!record.m_valid) return nullptr;
  for (std::uint32_t i = 0; record.m_record.m_drawingModels != nullptr && i < record.m_record.m_drawingModelCount; ++i) {
    Query::DrawingModel model(record.m_record.m_drawingModels[i]);
    if (model.m_valid && model.m_record.m_sheetCount > 0 && model.m_record.m_sheets != nullptr)
      return model.m_record.m_sheets[0];
  }
  return nullptr;
}

}  // namespace

// Own part, else the first part up the prototype chain (the first prototype with a part ends
// the search); with neither, an occurrence without children looks into its external data the
// same way. A chain that comes back to itself ends there.
const QMXDrawingSheet* KFolvoQuarixImporter::FindDrawingSheetInOccurrenceData(const QMXAsmProductOccurrence* occurrence) {
  Query::AsmProductOccurrence record(occurrence);
  if (!record.m_valid) return nullptr;
  if (record.m_record.m_part != nullptr) return FirstDrawingSheet(record.m_record.m_part);
  std::unordered_set<const void*> chain = {occurrence};
  for (const QMXAsmProductOccurrence* prototype = record.m_record.m_prototype;
       prototype != nullptr && chain.insert(prototype).second;) {
    Query::AsmProductOccurrence proto(prototype);
    if (!proto.m_valid) break;
    if (proto.m_record.m_part != nullptr) return FirstDrawingSheet(proto.m_record.m_part);
    prototype = proto.m_record.m_prototype;
  }
  const QMXAsmProductOccurrence* external = record.m_record.m_externalData;
  if (record.m_record.m_childCount != 0 || external == nullptr) return nullptr;
  WalkGuard guard(*this, kWalkDrawingSearch, external);
  return guard.entered() ? FindDrawingSheetInOccurrenceData(external) : nullptr;
}

// Every occurrence is searched once per call: one that several parents list, or that lists
// itself, is not searched again, since it held no sheet the first time.
const QMXDrawingSheet* KFolvoQuarixImporter::FindDrawingModelAt(const QMXAsmProductOccurrence* occurrence,
                                                                std::unordered_set<const void*>& searched) {
  if (occurrence == nullptr || !searched.insert(occurrence).second) return nullptr;
  WalkGuard guard(*this, kWalkDrawingSearch, occurrence);
  if (!guard.entered()) return nullptr;
  if (const QMXDrawingSheet* sheet = FindDrawingSheetInOccurrenceData(occurrence)) return sheet;
  Query::AsmProductOccurrence record(occurrence);
  for (std::uint32_t i = 0; record.m_valid && record.m_record.m_children != nullptr && i < record.m_record.m_childCount; ++i)
    if (const QMXDrawingSheet* sheet = FindDrawingModelAt(record.m_record.m_children[i], searched)) return sheet;
  return nullptr;
}

const QMXDrawingSheet* KFolvoQuarixImporter::FindDrawingModel(const QMXAsmProductOccurrence* occurrence) {
  std::unordered_set<const void*> searched;
  return FindDrawingModelAt(occurrence, searched);
}
