// Record holders against the library stand-in. Where a test must see exactly which calls a
// holder makes (arguments, order, the record's bytes on entry), it puts a spy into the
// function table in front of the library's function; the holder takes its function from the
// table when it is built.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "QMXStandIn.h"
#include "QuarixBinding.h"
#include "QuarixHolders.h"

namespace {

// Records a test failure that names the control before it returns null, so the log tells which one
// was not found.
template <typename F>
F StandInControl(const char* name) {
  HMODULE module = GetModuleHandleW(L"QMXLIBS.dll");
  F control = module ? reinterpret_cast<F>(dlsym(module, name)) : nullptr;
  if (control == nullptr) ADD_FAILURE() << "no control " << name;
  return control;
}

uint32_t LiveGets() { return StandInControl<uint32_t (*)()>("QMXStandInLiveGets")(); }
// Counts gets and releases alike, because a release is a call of the same function. One holder
// that lives and dies therefore adds 2.
uint32_t CallCount(const char* name) {
  return StandInControl<uint32_t (*)(const char*)>("QMXStandInCallCount")(name);
}
void FailFunction(const char* name, QMXStatus status) {
  ASSERT_EQ(StandInControl<QMXStatus (*)(const char*, QMXStatus)>("QMXStandInFailFunction")(name, status),
            QMX_SUCCESS);
}
// The record type is chosen by the name of its get function. This serves records that have no
// create function of their own.
void* CreateEntity(const char* getName, const void* record) {
  void* entity = nullptr;
  EXPECT_EQ((StandInControl<QMXStatus (*)(const char*, QMXTypeCode, const void*, void**)>(
                "QMXStandInCreateEntity")(getName, 0, record, &entity)),
            QMX_SUCCESS);
  return entity;
}

// One byte of a record, by its offset (the tests mark records in bytes that no size word uses).
template <class T>
unsigned char& Byte(T& record, size_t offset) {
  return reinterpret_cast<unsigned char*>(&record)[offset];
}

// ---- spies --------------------------------------------------------------------------------

struct SpiedCall {
  std::string function;
  // A release shows here as 0 for pointer holders and as 0xFFFFFFFF for index holders.
  uint64_t source;  // entity address or index
  const void* record;
  // Copied because the library fills the record during the call, after which its state on entry is
  // gone.
  std::vector<unsigned char> bytes;  // the record as the call found it
};
// Shared by all spies, so the order of calls across holders can be read from it. Tests that count
// calls rely on it being cleared first.
std::vector<SpiedCall> g_calls;

// Declared without a body: only table members that match the specialisation below, a function
// taking a source and a record pointer, can be spied on.
template <auto Member>
struct Spy;

template <class R, class S, class T, R (*QuarixFunctionTable::*Member)(S, T*)>
struct Spy<Member> {
  // The table holds plain function pointers, which carry no object, so the state of a spy is
  // static and exists once per table member. Two Spying objects for the same member must not
  // overlap: the second would save the spy as the real function, and the call would then recurse
  // without end.
  static inline R (*real)(S, T*) = nullptr;
  static inline const char* name = "";
  static inline bool forced = false;  // answer `answer` instead of calling the library
  static inline R answer = 0;

  // Logs first and forwards afterwards, so the copied bytes are what the holder prepared and not
  // what the library wrote.
  static R Call(S source, T* record) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(record);
    uint64_t value = 0;
    // Pointer holders pass an address and index holders a number. The branch is chosen at compile
    // time because neither conversion compiles for the other kind.
    if constexpr (std::is_pointer_v<S>)
      value = reinterpret_cast<uintptr_t>(source);
    else
      value = source;
    g_calls.push_back({name, value, record, std::vector<unsigned char>(bytes, bytes + sizeof(T))});
    return forced ? answer : real(source, record);
  }
};

// Puts the spy in front of one table member for the lifetime of the object.
template <auto Member>
class Spying {
 public:
  using S = Spy<Member>;
  // The table entry must be saved before it is overwritten, since Call forwards through the saved
  // pointer. Resetting forced clears an answer left by an earlier spy on the same member.
  explicit Spying(const char* name) {
    S::real = QuarixFunctions.*Member;
    S::name = name;
    S::forced = false;
    QuarixFunctions.*Member = &S::Call;
  }
  ~Spying() { QuarixFunctions.*Member = S::real; }
  // From here on the library is not reached: the record stays as the holder prepared it and the
  // call returns this result.
  void Answer(int result) {
    S::forced = true;
    S::answer = result;
  }
};

// The macro turns one name into both the table member and the text logged with each call. The
// object is built directly in the variable it initialises, so the table is restored once, when
// that variable goes out of scope.
#define SPY(function) Spying<&QuarixFunctionTable::function>(#function)

class Holders : public ::testing::Test {
 protected:
  // Start-up comes first because it loads the module that the controls are looked up in and fills
  // the table that the spies and tests use. The library is initialised again after the reset, so
  // each test begins with it ready.
  void SetUp() override {
    const char* variant = std::getenv("KQ_QMX_VARIANT");
    if (variant != nullptr && *variant != '\0') GTEST_SKIP() << "needs the regular library";
    ASSERT_EQ(InitializeQuarix(), KFileIOResult::Success);
    StandInControl<void (*)()>("QMXStandInReset")();
    StandInControl<void (*)(int32_t)>("QMXStandInWatchWrites")(1);
    ASSERT_EQ(QuarixFunctions.QMXDllInitialize(25, 5), QMX_SUCCESS);
    g_calls.clear();
  }
  // The framework calls this after a skipped SetUp as well, when the library may not be loaded and
  // no control can be used.
  void TearDown() override {
    if (IsSkipped()) return;
    // Only gets have to balance. The entities the tests create are left to the reset.
    EXPECT_EQ(LiveGets(), 0u) << "a get was not released";
    EXPECT_EQ(StandInControl<uint32_t (*)()>("QMXStandInWriteViolations")(), 0u)
        << "bytes that a get handed out were written into";
    StandInControl<void (*)()>("QMXStandInReset")();
    StandInControl<void (*)(int32_t)>("QMXStandInWatchWrites")(0);
  }

  // A curve entity whose record carries `marker` in a byte that no size word uses.
  static void* MakeLine(unsigned char marker) {
    QMXCrvLineData line;
    Query::PrepareQuarixRecord(line);
    // Byte 199 is the last one of the 200-byte line record.
    Byte(line, 199) = marker;
    void* entity = nullptr;
    EXPECT_EQ(QuarixFunctions.QMXCrvLineCreate(&line, &entity), QMX_SUCCESS);
    return entity;
  }
  // Returns the index of the last style inserted. Counting starts at 0 after a reset, so 0xFFFF
  // insertions return 0xFFFE.
  static uint32_t InsertStyles(uint32_t count) {
    QMXGraphStyleData style;
    Query::PrepareQuarixRecord(style);
    uint32_t index = 0;
    for (uint32_t i = 0; i < count; ++i) {
      // The mark is the low byte of the loop counter, so it repeats every 256 styles: the style at
      // 0xFFFE carries 0xFE.
      Byte(style, 2) = static_cast<unsigned char>(i);
      EXPECT_EQ(QuarixFunctions.QMXGlobalInsertGraphStyle(&style, &index), QMX_SUCCESS);
    }
    return index;
  }
};

// ---- the record as the get function finds it, for every holder class ----------------------

struct Word {
  // A 16-bit size word of a structure nested in the record: where it lies and the size it must
  // hold.
  uint16_t offset;
  uint16_t value;
};

struct HolderCase {
  const char* function;
  // Both the length of the record and the value its first size word must have.
  size_t size;
  std::vector<Word> nested;
  // Builds the holder with a spy that answers `result`; returns what the holder saw.
  void (*run)(const HolderCase&);
};

// Builds the expected image from zeros, the record's own size at offset 0 and the nested size
// words, then compares byte by byte, so padding and unused fields must be zero too. For CrvCircle
// that means 208 at 0, 144 at 8, 32 at 16 and so on.
void ExpectPreparedRecord(const HolderCase& c, const std::vector<unsigned char>& bytes) {
  ASSERT_EQ(bytes.size(), c.size);
  std::vector<unsigned char> expected(c.size, 0);
  // Copies the two bytes in the machine's own order, the same way a 16-bit field would store them.
  const auto put = [&](size_t offset, uint16_t value) { std::memcpy(&expected[offset], &value, 2); };
  put(0, static_cast<uint16_t>(c.size));
  for (const Word& w : c.nested) put(w.offset, w.value);
  for (size_t i = 0; i < c.size; ++i) EXPECT_EQ(bytes[i], expected[i]) << "byte " << i;
}

// Checks one holder class without a real entity: the forced error keeps the library out, and the
// spy's copy shows the record at the moment of the call.
template <class Holder, auto Member>
void RunFailedFetch(const HolderCase& c) {
  Spying<Member> spy(c.function);
  spy.Answer(QMX_ERROR);
  // Only its address is used, as a pointer that is not null. A null one would make no call at all.
  int anything = 0;
  {
    std::unique_ptr<Holder> holder;
    // Tells the two families apart by what their constructors accept. Index holders get 3, which
    // is not one of the none values and so leads to a call.
    if constexpr (std::is_constructible_v<Holder, const void*>)
      holder = std::make_unique<Holder>(&anything);
    else
      holder = std::make_unique<Holder>(3u);
    EXPECT_FALSE(holder->m_valid);
    ASSERT_EQ(g_calls.size(), 1u);
    EXPECT_EQ(g_calls[0].record, &holder->m_record);
    ExpectPreparedRecord(c, g_calls[0].bytes);
  }
  // Checked after the inner block has destroyed the holder, so a release from its destructor would
  // show as a second call.
  EXPECT_EQ(g_calls.size(), 1u) << "a failed get is not released";
}

// Size words shared by the curve records. The 144-byte structure at 8 holds the four of 32 and
// ends at 152, where the 48-byte one begins; that one contains the 24 at 160 and ends at 200.
#define CURVE {8, 144}, {16, 32}, {48, 32}, {80, 32}, {112, 32}, {152, 48}, {160, 24}
// The size words come in as variable arguments because the preprocessor splits at the commas
// inside braces. The logged name, the holder class and the table member are built from the one
// name.
#define POINTER_CASE(Name, bytes, ...)                                                \
  HolderCase {                                                                        \
    "QMX" #Name "Get", bytes, {__VA_ARGS__},                                          \
        &RunFailedFetch<Query::Name, &QuarixFunctionTable::QMX##Name##Get>            \
  }
#define INDEX_CASE(Name, bytes)                                                       \
  HolderCase {                                                                        \
    "QMXGlobalGet" #Name "Data", bytes, {},                                           \
        &RunFailedFetch<Query::Name, &QuarixFunctionTable::QMXGlobalGet##Name##Data>  \
  }

// Offsets and sizes can be checked against each other. In CrvHelix the structure at 208 takes 120
// bytes and ends at 328, and the one there takes 160 and ends at 488, the size of the record.
const HolderCase kHolderCases[] = {
    POINTER_CASE(AsmModelFile, 48),
    POINTER_CASE(AsmPartDefinition, 152, {8, 72}, {16, 32}, {48, 32}),
    POINTER_CASE(AsmProductOccurrence, 280),
    POINTER_CASE(CrvBlend02Boundary, 352, CURVE, {272, 32}, {312, 32}),
    POINTER_CASE(CrvCircle, 208, CURVE),
    POINTER_CASE(CrvComposite, 232, CURVE),
    POINTER_CASE(CrvEllipse, 216, CURVE),
    POINTER_CASE(CrvHelix, 488, CURVE, {208, 120}, {216, 32}, {248, 32}, {280, 32}, {328, 160},
                 {336, 32}, {368, 32}, {400, 32}),
    POINTER_CASE(CrvHyperbola, 224, CURVE),
    POINTER_CASE(CrvIntersection, 336, CURVE, {232, 32}, {272, 32}),
    POINTER_CASE(CrvLine, 200, CURVE),
    POINTER_CASE(CrvOffset, 248, CURVE, {216, 32}),
    POINTER_CASE(CrvOnSurf, 216, CURVE),
    POINTER_CASE(CrvParabola, 216, CURVE),
    POINTER_CASE(CrvPolyLine, 216, CURVE),
    POINTER_CASE(CrvTransform, 216, CURVE),
    POINTER_CASE(DrawingBlockBasic, 48),
    POINTER_CASE(DrawingBlockOperator, 64),
    POINTER_CASE(DrawingClipFrame, 80, {16, 56}, {24, 24}, {48, 24}),
    POINTER_CASE(DrawingCurve, 48, {16, 24}),
    POINTER_CASE(DrawingFilledArea, 32),
    POINTER_CASE(DrawingModel, 24),
    POINTER_CASE(DrawingPicture, 56, {8, 24}, {32, 24}),
    POINTER_CASE(DrawingSheet, 120, {16, 24}, {40, 24}),
    POINTER_CASE(DrawingSheetFormat, 40, {16, 24}),
    POINTER_CASE(DrawingVertices, 16),
    POINTER_CASE(DrawingView, 136, {16, 24}, {40, 24}),
    POINTER_CASE(MDPosition2D, 48, {8, 24}),
    POINTER_CASE(MarkupDefinition, 40),
    POINTER_CASE(MarkupRichText, 56),
    POINTER_CASE(MiscMarkupLinkedItem, 24),
    POINTER_CASE(MiscReferenceOnTopology, 32),
    POINTER_CASE(MkpAnnotationItem, 16),
    POINTER_CASE(MkpAnnotationReference, 16),
    POINTER_CASE(MkpAnnotationSet, 16),
    POINTER_CASE(MkpLeader, 24),
    POINTER_CASE(MkpMarkup, 48),
    POINTER_CASE(RiRepresentationItem, 24),
    POINTER_CASE(RootBase, 48),
    POINTER_CASE(Tess3DWire, 32),
    POINTER_CASE(TessBase, 16),
    POINTER_CASE(TessMarkup, 48),
    INDEX_CASE(GraphHatchingPattern, 24),
    INDEX_CASE(GraphLinePattern, 32),
    INDEX_CASE(GraphPicture, 32),
    INDEX_CASE(GraphStyle, 48),
    INDEX_CASE(GraphTextureDefinition, 152),
};
// 42 pointer holders and 5 index holders. Adding or dropping a row stops the build until this
// number is changed as well.
static_assert(std::size(kHolderCases) == 47);

TEST_F(Holders, EveryClassSetsItsSizeWordsZeroesTheRestAndReleasesNothingAfterAFailedGet) {
  for (const HolderCase& c : kHolderCases) {
    SCOPED_TRACE(c.function);
    // Each case expects to find exactly one logged call, so those of the case before must go.
    g_calls.clear();
    c.run(c);
  }
}

// ---- pointer holders ---------------------------------------------------------------------

TEST_F(Holders, FetchesAndReleasesOnceThroughTheLibrary) {
  void* entity = MakeLine(0x5A);
  {
    Query::CrvLine line(entity);
    ASSERT_TRUE(line.m_valid);
    EXPECT_EQ(line.m_entity, entity);
    EXPECT_EQ(line.m_get, QuarixFunctions.QMXCrvLineGet);
    EXPECT_EQ(Byte(line.m_record, 199), 0x5A);
    EXPECT_EQ(LiveGets(), 1u);
  }
  // One call for the get and one for the release.
  EXPECT_EQ(CallCount("QMXCrvLineGet"), 2u);
}

TEST_F(Holders, AFailedGetIsNeverReleased) {
  int notAnEntity = 0;
  {
    // The address is not null, so the call is made, and the library refuses it because no entity
    // lives there.
    Query::CrvLine line(&notAnEntity);
    EXPECT_FALSE(line.m_valid);
  }
  void* entity = MakeLine(1);
  FailFunction("QMXCrvLineGet", QMX_ERROR);
  {
    Query::CrvLine line(entity);
    EXPECT_FALSE(line.m_valid);
    EXPECT_EQ(line.m_record.m_size, sizeof(QMXCrvLineData)) << "the record keeps its size words";
  }
  EXPECT_EQ(CallCount("QMXCrvLineGet"), 2u) << "one get each, no release";
}

TEST_F(Holders, ANullEntityMakesNoCall) {
  auto spy = SPY(QMXCrvHelixGet);
  {
    Query::CrvHelix helix(nullptr);
    EXPECT_FALSE(helix.m_valid);
    // The record is prepared even though nothing is fetched, so its size word can be read.
    EXPECT_EQ(helix.m_record.m_size, 488);
  }
  EXPECT_TRUE(g_calls.empty());
}

// Locals are destroyed last to first, so b releases before a. Each release passes a null entity
// with the holder's own record, and the record's address tells which holder made the call.
TEST_F(Holders, ReleaseInTheReverseOrderOfConstruction) {
  void* first = MakeLine(1);
  void* second = MakeLine(2);
  auto spy = SPY(QMXCrvLineGet);
  const void* firstRecord = nullptr;
  const void* secondRecord = nullptr;
  {
    Query::CrvLine a(first);
    Query::CrvLine b(second);
    ASSERT_TRUE(a.m_valid && b.m_valid);
    EXPECT_EQ(Byte(a.m_record, 199), 1);
    EXPECT_EQ(Byte(b.m_record, 199), 2);
    firstRecord = &a.m_record;
    secondRecord = &b.m_record;
  }
  ASSERT_EQ(g_calls.size(), 4u);
  EXPECT_EQ(g_calls[0].source, reinterpret_cast<uintptr_t>(first));
  EXPECT_EQ(g_calls[1].source, reinterpret_cast<uintptr_t>(second));
  EXPECT_EQ(g_calls[2].source, 0u);
  EXPECT_EQ(g_calls[2].record, secondRecord);
  EXPECT_EQ(g_calls[3].source, 0u);
  EXPECT_EQ(g_calls[3].record, firstRecord);
}

TEST_F(Holders, ReleaseUsesTheFunctionTakenAtConstruction) {
  void* entity = MakeLine(1);
  {
    Query::CrvLine line(entity);
    ASSERT_TRUE(line.m_valid);
    auto spy = SPY(QMXCrvLineGet);  // installed after construction
    {
      std::unique_ptr<Query::QuarixPointerObject<void, QMXCrvLineData>> second =
          std::make_unique<Query::CrvLine>(entity);
      // The holder copies the function pointer from the table when it is built, so one built while
      // the spy is in place carries the spy.
      EXPECT_EQ(second->m_get, &Spy<&QuarixFunctionTable::QMXCrvLineGet>::Call);
    }  // deleted through the base: released through the spy
    EXPECT_EQ(g_calls.size(), 2u);
  }  // released through the library's own function, not the spy
  EXPECT_EQ(g_calls.size(), 2u);
}

TEST_F(Holders, RecordsWithoutACreateFunctionOfTheirOwn) {
  QMXMDPosition2DData position;
  Query::PrepareQuarixRecord(position);
  Byte(position, 42) = 7;
  void* entity = CreateEntity("QMXMDPosition2DGet", &position);
  Query::MDPosition2D held(entity);
  ASSERT_TRUE(held.m_valid);
  // Compares the whole record, size words and marker byte included.
  EXPECT_EQ(std::memcmp(&held.m_record, &position, sizeof position), 0);
}

// A copied holder would release the same get twice, so copying must not compile.
static_assert(!std::is_copy_constructible_v<Query::CrvLine> && !std::is_copy_assignable_v<Query::CrvLine>);
static_assert(!std::is_copy_constructible_v<Query::GraphStyle> && !std::is_copy_assignable_v<Query::GraphStyle>);
// Needed because holders are deleted through a pointer to their base, as in the test above; the
// release depends on the destructor.
static_assert(std::has_virtual_destructor_v<Query::QuarixPointerObject<void, QMXCrvLineData>>);
static_assert(std::has_virtual_destructor_v<Query::QuarixIndexObject<uint32_t, QMXGraphStyleData>>);

// ---- index holders -----------------------------------------------------------------------

struct IndexCall {
  uint32_t index;
  bool calls;
};

// The table is filled up to 0xFFFE, the highest index below the none value, to show that this one
// is still fetched. 0xFFFFFFFF must not reach the function as an index, because there it means
// release.
TEST_F(Holders, StyleNoneValueIs0xFFFFAndReleaseIs0xFFFFFFFF) {
  ASSERT_EQ(InsertStyles(0xFFFF), 0xFFFEu);
  auto spy = SPY(QMXGlobalGetGraphStyleData);
  for (const uint32_t index : {0xFFFFu, 0xFFFFFFFFu}) {
    SCOPED_TRACE(index);
    Query::GraphStyle style(index);
    EXPECT_FALSE(style.m_valid);
  }
  EXPECT_TRUE(g_calls.empty());
  {
    Query::GraphStyle style(0xFFFE);
    ASSERT_TRUE(style.m_valid);
    EXPECT_EQ(Byte(style.m_record, 2), 0xFE);
  }
  ASSERT_EQ(g_calls.size(), 2u);
  EXPECT_EQ(g_calls[0].source, 0xFFFEu);
  EXPECT_EQ(g_calls[1].source, 0xFFFFFFFFu);
  EXPECT_EQ(g_calls[1].record, g_calls[0].record);
}

// Here 0xFFFF is an ordinary index: the function is called and fails only because no pattern was
// inserted. A failed get has no release, hence one call and not two.
TEST_F(Holders, LinePatternNoneValueIs0xFFFFFFFFOnly) {
  auto spy = SPY(QMXGlobalGetGraphLinePatternData);
  for (const IndexCall c : {IndexCall{0xFFFF, true}, IndexCall{0xFFFFFFFF, false}, IndexCall{0, true}}) {
    SCOPED_TRACE(c.index);
    g_calls.clear();
    {
      Query::GraphLinePattern pattern(c.index);
      EXPECT_FALSE(pattern.m_valid) << "the table is empty";
    }
    ASSERT_EQ(g_calls.size(), c.calls ? 1u : 0u);
    if (c.calls) EXPECT_EQ(g_calls[0].source, c.index);
  }
}

TEST_F(Holders, IndexHoldersSideBySideReleaseEachItsOwnRecordInReverse) {
  InsertStyles(2);
  auto spy = SPY(QMXGlobalGetGraphStyleData);
  {
    Query::GraphStyle a(0);
    Query::GraphStyle b(1);
    ASSERT_TRUE(a.m_valid && b.m_valid);
    EXPECT_EQ(Byte(a.m_record, 2), 0);
    EXPECT_EQ(Byte(b.m_record, 2), 1);
  }
  ASSERT_EQ(g_calls.size(), 4u);
  // All index releases pass the same source value, so only the record address shows whose get is
  // ended.
  EXPECT_EQ(g_calls[2].record, g_calls[1].record);
  EXPECT_EQ(g_calls[3].record, g_calls[0].record);
  EXPECT_EQ(g_calls[2].source, 0xFFFFFFFFu);
  EXPECT_EQ(g_calls[3].source, 0xFFFFFFFFu);
}

}  // namespace
