// Representation items as "Representation Item %05d" segments, their tessellations, and CAD
// transformations as modelling matrices in single or double precision.
#include <array>
#include <cstdlib>
#include <optional>
#include <vector>

#include "FormattedText.h"
#include "KFolvoQuarixImporter.h"
#include "KUtility.h"
#include "ModelTreeWalk.h"
#include "ProgressRelay.h"
#include "QuarixBinding.h"
#include "UnicodeText.h"
#include "VListFunctions.h"

namespace {

// Numbers the typed default names; process-wide so that names stay unique across imports.
std::uint32_t g_itemNameCounter = 0;

// An item kind whose default name is empty; it takes no number.
constexpr QMXTypeCode kTypeUnnamedItem = 240;

// The default name of an item type; empty without advancing the counter for kTypeUnnamedItem.
FormattedText DefaultItemName(QMXTypeCode type) {
  // Types without a case of their own keep this format, so an unknown type still gets a numbered
  // name.
  const char* format = "node %d";
  switch (type) {
    case QMX_TYPE_RI_COORDINATE_SYSTEM: format = "CSYS %d"; break;
    case QMX_TYPE_RI_BREP_MODEL: format = "Body %d"; break;
    case QMX_TYPE_RI_CURVE: format = "Curve %d"; break;
    case QMX_TYPE_RI_DIRECTION: format = "Axis %d"; break;
    case QMX_TYPE_RI_PLANE: format = "Plane %d"; break;
    case QMX_TYPE_RI_POINT_SET: format = "Point %d"; break;
    case QMX_TYPE_RI_POLY_BREP_MODEL: format = "Body %d"; break;
    case QMX_TYPE_RI_SET: format = "Set %d"; break;
    // Returns ahead of the shared exit below, which is the one place where the counter moves.
    case kTypeUnnamedItem: return FormattedText();
    default: break;
  }
  // One counter serves all kinds, so numbers do not run per kind: a body, a plane and a second
  // body met first in a process become "Body 0", "Plane 1" and "Body 2".
  return FormattedText(format, static_cast<int>(g_itemNameCounter++));
}

// Null and a failed query both come back as QMX_TYPE_UNKNOWN, so callers can compare or switch on
// the result without testing the pointer first.
QMXTypeCode TypeOf(const QMXEntity* entity) {
  QMXTypeCode type = QMX_TYPE_UNKNOWN;
  if (entity == nullptr || QuarixFunctions.QMXEntityGetType(entity, &type) != QMX_SUCCESS) return QMX_TYPE_UNKNOWN;
  return type;
}

std::array<double, 3> Vector(const QMXVector3dData& v) { return {v.m_x, v.m_y, v.m_z}; }

}  // namespace

// Reads the cascaded attributes afresh and puts their style and line pattern on the open segment;
// when the read fails the segment keeps what it has.
void KFolvoQuarixImporter::ApplyItemLineStyle(QMXMiscCascadedAttributes* attributes) {
  QMXMiscCascadedAttributesData data{};
  data.m_size = sizeof data;
  // The nested style record carries its own size word, which has to be set before the read just
  // like the outer one.
  data.m_style.m_size = sizeof data.m_style;
  if (QuarixFunctions.QMXMiscCascadedAttributesGet(attributes, &data) != QMX_SUCCESS) return;
  ApplyCascadedStyle(data);
  ApplyLinePattern(data.m_style);
  // A Get with a null entity gives back what the earlier successful Get put in the record. It
  // comes last because both style calls still read from the data.
  QuarixFunctions.QMXMiscCascadedAttributesGet(nullptr, &data);
}

// Writes one item into its own segment below the open one and recurses for the members of a set.
// The key of the new segment is handed back through m_lastItemSegment, with -1 meaning that
// nothing was written.
void KFolvoQuarixImporter::ImportRepresentationItem(const QMXRiRepresentationItem* item,
                                                    QMXMiscCascadedAttributes* parentAttributes) {
  m_itemHasTopology = false;
  m_lastItemSegment = -1;
  // Sets nest as deep as the file says and may contain themselves: a set that the walk is
  // inside of already, or one too deep, adds nothing.
  std::optional<WalkGuard> setGuard;
  // The guard sits in an optional declared at function level so that it is held for sets alone,
  // and until the function returns, which covers the recursion over the members.
  if (TypeOf(item) == QMX_TYPE_RI_SET) {
    setGuard.emplace(*this, kWalkItemSet, item);
    // m_lastItemSegment is still -1 here, so the set that called does not record a segment for
    // this member.
    if (!setGuard->entered()) return;
  }
  KKey made = -1;
  {
    ScopedCascadedAttributes attributes(item, parentAttributes);
    // Attributes that could not be read count as hidden, so such an item is written only when
    // m_importHidden is on, and then with its geometry switched off.
    const bool shown = attributes.m_status == QMX_SUCCESS && attributes.m_data.m_shown != 0;
    if (shown || m_importHidden) {
      const KKey key = KC_Open_Segment(FormattedText("Representation Item %05d", KDB::GetUniqueID()).Text());
      made = key;
      if (!shown) KC_Set_Visibility("geometry = off");
      if (m_connector) m_connector->AddConnection(key, const_cast<QMXRiRepresentationItem*>(item));
      ApplyAttributes(item);
      ApplyGraphics(item, key);
      const QMXTypeCode type = TypeOf(item);
      // The default name is built before the call is made, so each item that gets this far uses up
      // a number, except kTypeUnnamedItem, whatever the call does with the name.
      SetNameUserData(item, K_UTF8(DefaultItemName(type).Text()));

      if (type == QMX_TYPE_RI_BREP_MODEL) {
        // The list has to exist before CaptureBrepModel runs and stays alive through
        // ImportTessellation below; it is freed at the end of this function.
        m_faceLoopLists = VListCreate(std::malloc, std::free);
        CaptureBrepModel(item);
      } else if (type == QMX_TYPE_RI_POINT_SET) {
        QMXRiPointSetData points{};
        points.m_size = sizeof points;
        if (QuarixFunctions.QMXRiPointSetGet(item, &points) == QMX_SUCCESS) {
          for (std::uint32_t i = 0; points.m_points && i < points.m_pointCount; ++i)
            KC_Insert_Marker(points.m_points[i].m_x, points.m_points[i].m_y, points.m_points[i].m_z);
          QuarixFunctions.QMXRiPointSetGet(nullptr, &points);
        }
      } else if (type == QMX_TYPE_RI_SET) {
        // A set may list one member many times over: a member met again in the part with the
        // same look is included.
        ScopedCascadedAttributes setAttributes(item, attributes.m_object);
        QMXRiSetData set{};
        set.m_size = sizeof set;
        if (QuarixFunctions.QMXRiSetGet(item, &set) == QMX_SUCCESS) {
          // One look serves the whole loop, because all members cascade from the same
          // setAttributes object.
          const std::uint32_t look = m_looks.LookOf(setAttributes.m_object);
          for (std::uint32_t i = 0; set.m_items && i < set.m_itemCount; ++i) {
            const QMXRiRepresentationItem* member = set.m_items[i];
            // For a set listing A, A, B, the first A is walked and recorded, the second becomes an
            // include of that segment, and B is walked. Both the member and the look must match,
            // since the same member under another look needs its own segment.
            if (const KKey shared = m_partSetMembers.Find(kWalkItemSet, member, look); shared != -1) {
              KC_Include_Segment_By_Key(shared);
              continue;
            }
            ImportRepresentationItem(member, setAttributes.m_object);
            // The recursive call has just left the member's key here. A member that wrote nothing
            // left -1 and is not recorded, so a later meeting tries it again.
            if (m_lastItemSegment != -1) m_partSetMembers.Record(kWalkItemSet, member, look, m_lastItemSegment);
          }
          QuarixFunctions.QMXRiSetGet(nullptr, &set);
        }
      }

      QMXRiRepresentationItemData record{};
      record.m_size = sizeof record;
      const QMXStatus status = QuarixFunctions.QMXRiRepresentationItemGet(item, &record);
      // Only B-rep models and curves have a tessellation computed on demand; other items without
      // one go on with a null pointer, which ImportTessellation ignores.
      if (status == QMX_SUCCESS && record.m_tessellation == nullptr &&
          (type == QMX_TYPE_RI_BREP_MODEL || type == QMX_TYPE_RI_CURVE)) {
        QMXRWParamsTessellationData parameters{};
        parameters.m_size = sizeof parameters;
        parameters.m_level = 2;
        parameters.m_value1 = 2000.0;
        parameters.m_value2 = 40.0;
        // The first read is given back before the item is changed, then the record is zeroed and
        // read again to pick up the new tessellation.
        QuarixFunctions.QMXRiRepresentationItemGet(nullptr, &record);
        QuarixFunctions.QMXRiRepresentationItemComputeTessellation(const_cast<QMXRiRepresentationItem*>(item), &parameters);
        record = QMXRiRepresentationItemData{};
        record.m_size = sizeof record;
        // A failed second read leaves the record all zero. The status still says success from the
        // first read, so the block below runs, but finds no tessellation and no coordinate system,
        // and the zero size word tells it that there is nothing to give back.
        if (QuarixFunctions.QMXRiRepresentationItemGet(item, &record) != QMX_SUCCESS) record = QMXRiRepresentationItemData{};
      }
      if (status == QMX_SUCCESS) {
        ImportTessellation(record.m_tessellation, item, attributes.m_object);
        // This must come before the segment is closed, as the matrix goes on whichever segment is
        // open.
        if (record.m_coordinateSystem) ApplyCoordinateSystem(record.m_coordinateSystem);
        if (record.m_size != 0) QuarixFunctions.QMXRiRepresentationItemGet(nullptr, &record);
      }
      KC_Close_Segment();
    }
  }
  // The elements are lists themselves and are deleted one by one before the list that holds them.
  // Resetting the pointer to null keeps the next item, which may not be a B-rep model, from
  // freeing them again.
  if (m_faceLoopLists) {
    VListResetCursor(m_faceLoopLists);
    while (auto* faceList = static_cast<vlist_s*>(VListPeekCursor(m_faceLoopLists))) {
      VListDelete(faceList);
      VListAdvanceCursor(m_faceLoopLists);
    }
    VListDelete(m_faceLoopLists);
    m_faceLoopLists = nullptr;
  }
  // Set last, because walking the members of a set has overwritten the field with their keys.
  m_lastItemSegment = made;
}

// Reads the base record once, lends it to the writer for the tessellation's type, and gives it
// back after the writer is done, so a writer must not keep pointers into it.
void KFolvoQuarixImporter::ImportTessellation(const QMXTessBase* tessellation, const QMXRiRepresentationItem* item,
                                              QMXMiscCascadedAttributes* attributes) {
  if (tessellation == nullptr) return;
  QMXTessBaseData base{};
  base.m_size = sizeof base;
  if (QuarixFunctions.QMXTessBaseGet(tessellation, &base) != QMX_SUCCESS) return;
  switch (TypeOf(tessellation)) {
    case QMX_TYPE_TESS_3D:
      ImportShellTessellation(tessellation, item, attributes, base);
      break;
    case QMX_TYPE_TESS_3D_WIRE: {
      const QMXTypeCode itemType = TypeOf(item);
      // The item's type decides how a wire is read: a poly wire goes through its index array, a
      // curve is drawn as one polyline through all coordinates in order, and other items draw
      // nothing.
      if (itemType == QMX_TYPE_RI_POLY_WIRE) {
        ImportWireTessellation(tessellation, item, attributes, base);
      } else if (itemType == QMX_TYPE_RI_CURVE) {
        KC_Set_Visibility("lines = on");
        // The count is in doubles, not points: 12 coordinates make a polyline of 4 points.
        if (base.m_coordinates) KC_DInsert_Polyline(static_cast<int>(base.m_coordinateCount / 3), base.m_coordinates);
        ApplyItemLineStyle(attributes);
      }
      break;
    }
    case QMX_TYPE_TESS_MARKUP:
      ImportMarkupTessellation(tessellation, base);
      break;
    default:
      break;
  }
  QuarixFunctions.QMXTessBaseGet(nullptr, &base);
}

// The index array is a chain of runs, each a header followed by its indices. The header holds the
// number of indices plus two flag bits, and an index is the offset of a point's first double: 3,
// 0, 3, 6 is one run through the first three points.
void KFolvoQuarixImporter::ImportWireTessellation(const QMXTess3DWire* tessellation, const QMXRiRepresentationItem*,
                                                  QMXMiscCascadedAttributes* attributes, const QMXTessBaseData& base) {
  QMXTess3DWireData wire{};
  wire.m_size = sizeof wire;
  if (QuarixFunctions.QMXTess3DWireGet(tessellation, &wire) != QMX_SUCCESS) return;
  KC_Set_Visibility("lines = on");
  // A missing array counts as empty, so the checks below reject an index into absent coordinates
  // instead of reading through null.
  const std::uint64_t coordinates = base.m_coordinates ? base.m_coordinateCount : 0;
  const std::uint64_t indexCount = wire.m_indexes ? wire.m_indexCount : 0;
  if (indexCount == 0) {
    if (coordinates >= 3) KC_DInsert_Polyline(static_cast<int>(coordinates / 3), base.m_coordinates);
  } else {
    // The whole index array is checked before anything is drawn.
    bool good = true;
    for (std::uint64_t at = 0; good && at < indexCount;) {
      const std::uint64_t n = wire.m_indexes[at] & ~(QMX_WIRE_CLOSED | QMX_WIRE_CONTINUES);
      // The header's count is compared with what is left after it, which cannot wrap because at is
      // below indexCount.
      good = indexCount - at - 1 >= n;
      // All three doubles of the point must fit, and the sum is taken in 64 bits so that a huge
      // index cannot wrap. With 9 coordinates, index 6 passes and 7 fails.
      for (std::uint64_t k = 1; good && k <= n; ++k) good = std::uint64_t(wire.m_indexes[at + k]) + 3 <= coordinates;
      at += n + 1;
    }
    if (!good) {
      ++m_failedWires;
      ReportProgressMessage("Skipped a wire tessellation: an index lies outside its arrays.\n");
    } else {
      std::vector<double> buffer;
      buffer.reserve(coordinates);
      auto flush = [&buffer] {
        if (!buffer.empty()) KC_DInsert_Polyline(static_cast<int>(buffer.size() / 3), buffer.data());
        buffer.clear();
      };
      for (std::uint64_t at = 0; at < indexCount;) {
        const std::uint32_t header = wire.m_indexes[at];
        const bool closed = (header & QMX_WIRE_CLOSED) != 0;
        // A run without the continue flag starts a new polyline. Two runs of 2 points, the second
        // flagged as continuing, come out as one polyline of 4 points.
        if ((header & QMX_WIRE_CONTINUES) == 0) flush();
        const std::uint64_t n = header & ~(QMX_WIRE_CLOSED | QMX_WIRE_CONTINUES);
        for (std::uint64_t k = 1; k <= n; ++k) {
          const double* point = base.m_coordinates + wire.m_indexes[at + k];
          buffer.insert(buffer.end(), point, point + 3);
        }
        // Closing repeats the run's first point, so a closed run of 3 points is drawn with 4. The
        // flush empties the buffer, and a run that follows starts afresh even if it is flagged as
        // continuing.
        if (closed && n > 0) {
          const double* first = base.m_coordinates + wire.m_indexes[at + 1];
          buffer.insert(buffer.end(), first, first + 3);
          flush();
        }
        at += n + 1;
      }
      // Writes the last polyline when its run was not closed.
      flush();
    }
  }
  QuarixFunctions.QMXTess3DWireGet(nullptr, &wire);
  ApplyItemLineStyle(attributes);
}

// Mode 3 forces single precision, mode 2 uses it when all the values tested pass, and any other
// mode gives double. On a failed read the segment's matrix is left alone and the failure is
// counted.
void KFolvoQuarixImporter::ApplyTransformation(const QMXEntity* transformation) {
  const bool single3 = m_precisionMode == 3;
  if (TypeOf(transformation) == QMX_TYPE_MISC_GENERAL_TRANSFORMATION) {
    QMXMiscGeneralTransformationData record{};
    record.m_size = sizeof record;
    if (QuarixFunctions.QMXMiscGeneralTransformationGet(transformation, &record) != QMX_SUCCESS) {
      ++m_failedTransformations;
      ReportProgressMessage("Skipped a transformation that could not be read.\n");
      return;
    }
    const double* m = record.m_matrix;
    if (single3 || (m_precisionMode == 2 && KUtility::IsSafeForSinglePrecision(12, m, false) &&
                    KUtility::IsSafeForSinglePrecision(4, m + 12, true))) {
      float matrix[16];
      for (int i = 0; i < 16; ++i) matrix[i] = static_cast<float>(m[i]);
      // Elements 3, 7 and 11 are cleared whatever the file holds, while the translation in 12 to
      // 14 and element 15 are kept.
      matrix[3] = matrix[7] = matrix[11] = 0.0f;
      KC_Set_Modelling_Matrix(matrix);
      if (m_recentreLargeCoordinates) m_translatedItems.push_back({m[12], m[13], m[14], KC_Create_Segment(".")});
    } else {
      double matrix[16];
      for (int i = 0; i < 16; ++i) matrix[i] = m[i];
      matrix[3] = matrix[7] = matrix[11] = 0.0;
      KC_DSet_Modelling_Matrix(matrix);
      m_usedDoublePrecision = true;
    }
    QuarixFunctions.QMXMiscGeneralTransformationGet(nullptr, &record);
    return;
  }

  QMXMiscCartesianTransformationData record{};
  record.m_size = sizeof record;
  // Each of the four nested vectors needs its own size word before the read.
  record.m_origin.m_size = record.m_xAxis.m_size = record.m_yAxis.m_size = record.m_scale.m_size = sizeof(QMXVector3dData);
  if (QuarixFunctions.QMXMiscCartesianTransformationGet(transformation, &record) != QMX_SUCCESS) {
    ++m_failedTransformations;
    ReportProgressMessage("Skipped a transformation that could not be read.\n");
    return;
  }
  const auto origin = Vector(record.m_origin), x = Vector(record.m_xAxis), y = Vector(record.m_yAxis),
             scale = Vector(record.m_scale);
  // The third axis is not in the record but computed, and mirroring swaps the operands to turn it
  // round: x = (1,0,0) and y = (0,1,0) give z = (0,0,1), or (0,0,-1) when mirrored.
  const bool mirror = (record.m_behaviour & QMX_TRANSFORMATION_MIRROR) != 0;
  if (single3 || (m_precisionMode == 2 && KUtility::IsSafeForSinglePrecision(3, x.data(), false) &&
                  KUtility::IsSafeForSinglePrecision(3, y.data(), false) &&
                  KUtility::IsSafeForSinglePrecision(3, scale.data(), false) &&
                  KUtility::IsSafeForSinglePrecision(3, origin.data(), true))) {
    const float fx[3] = {float(x[0]), float(x[1]), float(x[2])};
    const float fy[3] = {float(y[0]), float(y[1]), float(y[2])};
    float fz[3];
    if (mirror) KC_Compute_Cross_Product(fy, fx, fz);
    else KC_Compute_Cross_Product(fx, fy, fz);
    const float matrix[16] = {fx[0], fx[1], fx[2], 0, fy[0], fy[1], fy[2], 0, fz[0], fz[1], fz[2], 0, 0, 0, 0, 1};
    // The order matters: scale, then axes, then origin. With scale 2, unit axes and origin
    // (10,0,0), the point (1,0,0) lands at 12; moving before scaling would put it at 22.
    KC_Scale_Object(scale[0], scale[1], scale[2]);
    KC_Append_Modelling_Matrix(matrix);
    KC_Translate_Object(origin[0], origin[1], origin[2]);
    if (m_recentreLargeCoordinates) m_translatedItems.push_back({origin[0], origin[1], origin[2], KC_Create_Segment(".")});
  } else {
    double z[3];
    if (mirror) KC_DCompute_Cross_Product(y.data(), x.data(), z);
    else KC_DCompute_Cross_Product(x.data(), y.data(), z);
    const double matrix[16] = {x[0], x[1], x[2], 0, y[0], y[1], y[2], 0, z[0], z[1], z[2], 0, 0, 0, 0, 1.0};
    KC_DScale_Object(scale[0], scale[1], scale[2]);
    KC_DAppend_Modelling_Matrix(matrix);
    KC_DTranslate_Object(origin[0], origin[1], origin[2]);
    m_usedDoublePrecision = true;
  }
  QuarixFunctions.QMXMiscCartesianTransformationGet(nullptr, &record);
}

void KFolvoQuarixImporter::ApplyCoordinateSystem(const QMXRiCoordinateSystem* coordinateSystem) {
  QMXRiCoordinateSystemData record{};
  record.m_size = sizeof record;
  if (QuarixFunctions.QMXRiCoordinateSystemGet(coordinateSystem, &record) != QMX_SUCCESS) return;
  // The null test matters because a Get with a null entity is the form that gives a record back,
  // not one that reads.
  if (record.m_transformation) ApplyTransformation(record.m_transformation);
  QuarixFunctions.QMXRiCoordinateSystemGet(nullptr, &record);
}

// Works on a record that the caller has read and still has to give back. It takes just the two
// axes and the origin, in single precision whatever m_precisionMode says, and sets the matrix
// instead of appending to it.
void KFolvoQuarixImporter::SetCartesianMatrix(const QMXMiscCartesianTransformationData& record) {
  const float x[3] = {float(record.m_xAxis.m_x), float(record.m_xAxis.m_y), float(record.m_xAxis.m_z)};
  const float y[3] = {float(record.m_yAxis.m_x), float(record.m_yAxis.m_y), float(record.m_yAxis.m_z)};
  float z[3];
  KC_Compute_Cross_Product(x, y, z);
  const float matrix[16] = {x[0], x[1], x[2], 0, y[0], y[1], y[2], 0, z[0], z[1], z[2], 0,
                            float(record.m_origin.m_x), float(record.m_origin.m_y), float(record.m_origin.m_z), 1.0f};
  KC_Set_Modelling_Matrix(matrix);
}
