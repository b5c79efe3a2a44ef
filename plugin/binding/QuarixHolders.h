// Scoped holders of the CAD library's data records. Construction zeroes the record, sets its
// size words, and fetches it for one entity (or one entry of a global table) through the
// library's get function; destruction hands the record back with the same function (a null
// entity, or the index 0xFFFFFFFF). Every early return of the import thereby releases what it
// fetched. One derived class per record type names the record and its get function; callers
// read `m_valid` and `m_record` directly.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <type_traits>

#include "QuarixBinding.h"

namespace Query {

// Place (bytes from the start of the outer record) and value of one nested size word.
struct NestedSizeWord {
  std::uint16_t m_offset;
  std::uint16_t m_size;
};

// The nested size words of one record type.
class NestedSizeWords {
 public:
  static constexpr std::size_t kCapacity = 16;

  constexpr NestedSizeWords() = default;
  // More than kCapacity words fail to compile: the list is only built in constant expressions.
  constexpr NestedSizeWords(std::initializer_list<NestedSizeWord> words) {
    for (const NestedSizeWord& word : words) m_words[m_count++] = word;
  }

  constexpr const NestedSizeWord* begin() const { return m_words.data(); }
  constexpr const NestedSizeWord* end() const { return m_words.data() + m_count; }
  constexpr std::size_t size() const { return m_count; }

  // Every word lies inside a record of `recordSize` bytes, after the outer size word, and
  // inside the nested record that it sizes.
  constexpr bool FitIn(std::size_t recordSize) const {
    for (const NestedSizeWord& word : *this) {
      if (word.m_offset < sizeof(std::uint16_t) || word.m_size < sizeof(std::uint16_t) ||
          word.m_offset + std::size_t{word.m_size} > recordSize)
        return false;
    }
    return true;
  }

 private:
  std::array<NestedSizeWord, kCapacity> m_words{};
  std::size_t m_count = 0;
};

// What a holder must know of its record type beyond sizeof: `kNested`, and for records read by
// index `kNoneIndex`. Specialised per record type below.
template <class T>
struct QuarixRecordLayout;

// Index that releases a record of a global table.
inline constexpr std::uint32_t kQuarixReleaseIndex = 0xFFFFFFFFu;

// All bytes zero, then the record's own size and every nested record's size in place.
template <class T>
void PrepareQuarixRecord(T& record) {
  static_assert(std::is_trivially_copyable_v<T>, "library records are plain data");
  static_assert(sizeof(T) <= 0xFFFF, "the size word is 16 bits");
  static_assert(QuarixRecordLayout<T>::kNested.FitIn(sizeof(T)), "nested size word out of place");
  auto* bytes = reinterpret_cast<unsigned char*>(&record);
  std::memset(bytes, 0, sizeof(T));
  const auto put = [bytes](std::size_t offset, std::size_t size) {
    const auto word = static_cast<std::uint16_t>(size);
    std::memcpy(bytes + offset, &word, sizeof word);
  };
  put(0, sizeof(T));
  for (const NestedSizeWord& word : QuarixRecordLayout<T>::kNested) put(word.m_offset, word.m_size);
}

// Holder of a record fetched for an entity pointer.
template <class Entity, class T>
class QuarixPointerObject {
 public:
  using GetFunction = int (*)(const Entity* entity, T* record);

  QuarixPointerObject(const Entity* entity, GetFunction get) : m_valid(false), m_entity(entity), m_get(get) {
    PrepareQuarixRecord(m_record);
    // The library reads a get with a null entity as a release: there is nothing to fetch.
    if (m_entity == nullptr) return;
    m_valid = m_get(m_entity, &m_record) == 0;
  }
  virtual ~QuarixPointerObject() {
    if (m_valid) m_get(nullptr, &m_record);
  }
  QuarixPointerObject(const QuarixPointerObject&) = delete;
  QuarixPointerObject& operator=(const QuarixPointerObject&) = delete;

  T m_record;
  bool m_valid;
  const Entity* m_entity;
  GetFunction m_get;
};

// Holder of a record fetched by index from one of the library's global tables.
template <class Index, class T>
class QuarixIndexObject {
 public:
  using GetFunction = int (*)(Index index, T* record);

  QuarixIndexObject(Index index, GetFunction get) : m_valid(false), m_index(index), m_get(get) {
    PrepareQuarixRecord(m_record);
    // The table's none value names no entry; the release index would release, not fetch.
    if (m_index == QuarixRecordLayout<T>::kNoneIndex || m_index == kQuarixReleaseIndex) return;
    m_valid = m_get(m_index, &m_record) == 0;
  }
  virtual ~QuarixIndexObject() {
    if (m_valid) m_get(kQuarixReleaseIndex, &m_record);
  }
  QuarixIndexObject(const QuarixIndexObject&) = delete;
  QuarixIndexObject& operator=(const QuarixIndexObject&) = delete;

  T m_record;
  bool m_valid;
  Index m_index;
  GetFunction m_get;
};

// Every curve record carries the same header: 8: 144 with four records of 32 inside it, and
// 152: 48 with the parameter interval (24) at 160.
#define QUARIX_CURVE_HEADER {8, 144}, {16, 32}, {48, 32}, {80, 32}, {112, 32}, {152, 48}, {160, 24}

// Records fetched for an entity: X(Name, record size, nested size words...) for the class
// Query::Name holding QMX<Name>Data through QMX<Name>Get.
#define QUARIX_POINTER_HOLDERS(X)                                                                  \
  X(AsmModelFile, 48)                                                                              \
  X(AsmPartDefinition, 152, {8, 72}, {16, 32}, {48, 32})                                           \
  X(AsmProductOccurrence, 280)                                                                     \
  X(CrvBlend02Boundary, 352, QUARIX_CURVE_HEADER, {272, 32}, {312, 32})                            \
  X(CrvCircle, 208, QUARIX_CURVE_HEADER)                                                           \
  X(CrvComposite, 232, QUARIX_CURVE_HEADER)                                                        \
  X(CrvEllipse, 216, QUARIX_CURVE_HEADER)                                                          \
  X(CrvHelix, 488, QUARIX_CURVE_HEADER, {208, 120}, {216, 32}, {248, 32}, {280, 32}, {328, 160},   \
    {336, 32}, {368, 32}, {400, 32})                                                               \
  X(CrvHyperbola, 224, QUARIX_CURVE_HEADER)                                                        \
  X(CrvIntersection, 336, QUARIX_CURVE_HEADER, {232, 32}, {272, 32})                               \
  X(CrvLine, 200, QUARIX_CURVE_HEADER)                                                             \
  X(CrvOffset, 248, QUARIX_CURVE_HEADER, {216, 32})                                                \
  X(CrvOnSurf, 216, QUARIX_CURVE_HEADER)                                                           \
  X(CrvParabola, 216, QUARIX_CURVE_HEADER)                                                         \
  X(CrvPolyLine, 216, QUARIX_CURVE_HEADER)                                                         \
  X(CrvTransform, 216, QUARIX_CURVE_HEADER)                                                        \
  X(DrawingBlockBasic, 48)                                                                         \
  X(DrawingBlockOperator, 64)                                                                      \
  X(DrawingClipFrame, 80, {16, 56}, {24, 24}, {48, 24})                                            \
  X(DrawingCurve, 48, {16, 24})                                                                    \
  X(DrawingFilledArea, 32)                                                                         \
  X(DrawingModel, 24)                                                                              \
  X(DrawingPicture, 56, {8, 24}, {32, 24})                                                         \
  X(DrawingSheet, 120, {16, 24}, {40, 24})                                                         \
  X(DrawingSheetFormat, 40, {16, 24})                                                              \
  X(DrawingVertices, 16)                                                                           \
  X(DrawingView, 136, {16, 24}, {40, 24})                                                          \
  X(MDPosition2D, 48, {8, 24})                                                                     \
  X(MarkupDefinition, 40)                                                                          \
  X(MarkupRichText, 56)                                                                            \
  X(MiscMarkupLinkedItem, 24)                                                                      \
  X(MiscReferenceOnTopology, 32)                                                                   \
  X(MkpAnnotationItem, 16)                                                                         \
  X(MkpAnnotationReference, 16)                                                                    \
  X(MkpAnnotationSet, 16)                                                                          \
  X(MkpLeader, 24)                                                                                 \
  X(MkpMarkup, 48)                                                                                 \
  X(RiBrepModel, 16)                                                                               \
  X(RiRepresentationItem, 24)                                                                      \
  X(RootBase, 48)                                                                                  \
  X(Tess3DWire, 32)                                                                                \
  X(TessBase, 16)                                                                                  \
  X(TessMarkup, 48)                                                                                \
  X(TopoBody, 16)                                                                                  \
  X(TopoBrepData, 88, {16, 72}, {24, 32}, {56, 32})                                                \
  X(TopoCoEdge, 32)                                                                                \
  X(TopoConnex, 16)                                                                                \
  X(TopoContext, 56)                                                                               \
  X(TopoFace, 112, {24, 56}, {32, 24}, {56, 24})                                                   \
  X(TopoLoop, 16)                                                                                  \
  X(TopoMultipleVertex, 16)                                                                        \
  X(TopoShell, 24)                                                                                 \
  X(TopoUniqueVertex, 48, {16, 32})

// Records fetched by index: X(Name, record size, none value) for the class Query::Name
// holding QMX<Name>Data through QMXGlobalGet<Name>Data. Style indexes are stored in 16 bits,
// hence their none value.
#define QUARIX_INDEX_HOLDERS(X)                 \
  X(GraphHatchingPattern, 24, 0xFFFFFFFFu)      \
  X(GraphLinePattern, 32, 0xFFFFFFFFu)          \
  X(GraphPicture, 32, 0xFFFFFFFFu)              \
  X(GraphStyle, 48, 0xFFFFu)                    \
  X(GraphTextureDefinition, 152, 0xFFFFFFFFu)

#define QUARIX_POINTER_HOLDER(Name, bytes, ...)                                                 \
  static_assert(sizeof(QMX##Name##Data) == (bytes), "QMX" #Name "Data has the wrong size");     \
  template <>                                                                                   \
  struct QuarixRecordLayout<QMX##Name##Data> {                                                  \
    static constexpr NestedSizeWords kNested{__VA_ARGS__};                                      \
  };                                                                                            \
  class Name : public QuarixPointerObject<void, QMX##Name##Data> {                              \
   public:                                                                                      \
    explicit Name(const void* entity) : QuarixPointerObject(entity, QuarixFunctions.QMX##Name##Get) {} \
  };

#define QUARIX_INDEX_HOLDER(Name, bytes, none)                                                  \
  static_assert(sizeof(QMX##Name##Data) == (bytes), "QMX" #Name "Data has the wrong size");     \
  template <>                                                                                   \
  struct QuarixRecordLayout<QMX##Name##Data> {                                                  \
    static constexpr NestedSizeWords kNested{};                                                 \
    static constexpr std::uint32_t kNoneIndex = (none);                                         \
  };                                                                                            \
  class Name : public QuarixIndexObject<std::uint32_t, QMX##Name##Data> {                       \
   public:                                                                                      \
    explicit Name(std::uint32_t index)                                                          \
        : QuarixIndexObject(index, QuarixFunctions.QMXGlobalGet##Name##Data) {}                 \
  };

QUARIX_POINTER_HOLDERS(QUARIX_POINTER_HOLDER)
QUARIX_INDEX_HOLDERS(QUARIX_INDEX_HOLDER)

#undef QUARIX_POINTER_HOLDER
#undef QUARIX_INDEX_HOLDER

}  // namespace Query

namespace Query {

// Hands a record that a plain get filled back to the library when the scope ends, however it
// ends: an exception that stops the request releases it as a return does.
template <class Release>
class ReleaseAtScopeEnd {
 public:
  explicit ReleaseAtScopeEnd(Release release) : m_release(release) {}
  ~ReleaseAtScopeEnd() { m_release(); }
  ReleaseAtScopeEnd(const ReleaseAtScopeEnd&) = delete;
  ReleaseAtScopeEnd& operator=(const ReleaseAtScopeEnd&) = delete;

 private:
  Release m_release;
};

}  // namespace Query
