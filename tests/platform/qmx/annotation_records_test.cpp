// Annotation and markup records: create keeps a deep copy of every array, get hands out the
// library's own copy until it is released, and create refuses counts without arrays and
// handles that name no entity.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "QMXLIBS.h"
#include "QMXStandIn.h"

namespace {

class AnnotationRecords : public ::testing::Test {
 protected:
  void SetUp() override {
    QMXStandInReset();
    ASSERT_EQ(QMXDllInitialize(25, 5), QMX_SUCCESS);
  }
  void TearDown() override {
    EXPECT_EQ(QMXStandInLiveGets(), 0u) << "a get was not released";
    QMXStandInReset();
  }
  // Returns 0 when the library does not know the entity; the failure is recorded but the test goes
  // on.
  static QMXTypeCode TypeOf(const void* entity) {
    QMXTypeCode type = 0;
    EXPECT_EQ(QMXEntityGetType(entity, &type), QMX_SUCCESS);
    return type;
  }
};

// Builds the chain from the bottom up, because each create takes handles of entities that already
// exist: reference, linked item, markup, item, set. The caller's arrays are overwritten after the
// creates, so the gets further down can only succeed from copies.
TEST_F(AnnotationRecords, CreateCopiesTheArraysAndGetHandsThemOut) {
  std::vector<uint32_t> indices = {4, 1, 7};
  QMXMiscReferenceOnTopologyData topology{};
  // The library compares this field with the record size it expects, so it must be set before each
  // create or get.
  topology.m_size = sizeof topology;
  topology.m_indexCount = 3;
  topology.m_indices = indices.data();
  QMXMiscReferenceOnTopology* reference = nullptr;
  ASSERT_EQ(QMXMiscReferenceOnTopologyCreate(&topology, &reference), QMX_SUCCESS);
  indices.assign(3, 0);  // the caller's memory is its own again

  QMXMiscMarkupLinkedItemData linkData{};
  linkData.m_size = sizeof linkData;
  linkData.m_reference = reference;
  QMXMiscMarkupLinkedItem* link = nullptr;
  ASSERT_EQ(QMXMiscMarkupLinkedItemCreate(&linkData, &link), QMX_SUCCESS);
  QMXMkpLeaderData leaderData{};
  leaderData.m_size = sizeof leaderData;
  QMXMkpLeader* leader = nullptr;
  ASSERT_EQ(QMXMkpLeaderCreate(&leaderData, &leader), QMX_SUCCESS);

  // The same leader is listed twice: a list may repeat an entity, and the count stays 2.
  std::vector<QMXMkpLeader*> leaders = {leader, leader};
  QMXMkpMarkupData markupData{};
  markupData.m_size = sizeof markupData;
  markupData.m_type = QMX_MARKUP_DIMENSION;
  markupData.m_subType = QMX_DIMENSION_RADIUS;
  markupData.m_leaderCount = 2;
  markupData.m_leaders = leaders.data();
  markupData.m_linkedItemCount = 1;
  // A list of one needs no array of its own; the address of the single handle serves. It is only
  // read during the create.
  markupData.m_linkedItems = &link;
  QMXMkpMarkup* markup = nullptr;
  ASSERT_EQ(QMXMkpMarkupCreate(&markupData, &markup), QMX_SUCCESS);
  // Wipes the source array, so m_leaders[1] read back below must come from the library's copy.
  leaders.assign(2, nullptr);

  QMXMkpAnnotationItemData itemData{};
  itemData.m_size = sizeof itemData;
  itemData.m_markup = markup;
  QMXMkpAnnotationItem* item = nullptr;
  ASSERT_EQ(QMXMkpAnnotationItemCreate(&itemData, &item), QMX_SUCCESS);
  QMXEntity* elements[] = {item};
  QMXMkpAnnotationSetData setData{};
  setData.m_size = sizeof setData;
  setData.m_annotationCount = 1;
  setData.m_annotations = elements;
  QMXMkpAnnotationSet* set = nullptr;
  ASSERT_EQ(QMXMkpAnnotationSetCreate(&setData, &set), QMX_SUCCESS);
  QMXMkpAnnotationReferenceData referenceData{};
  referenceData.m_size = sizeof referenceData;
  referenceData.m_linkedItemCount = 1;
  referenceData.m_linkedItems = &link;
  QMXMkpAnnotationReference* annotationReference = nullptr;
  ASSERT_EQ(QMXMkpAnnotationReferenceCreate(&referenceData, &annotationReference), QMX_SUCCESS);

  EXPECT_EQ(TypeOf(item), QMX_TYPE_MKP_ANNOTATION_ITEM);
  EXPECT_EQ(TypeOf(set), QMX_TYPE_MKP_ANNOTATION_SET);
  EXPECT_EQ(TypeOf(annotationReference), QMX_TYPE_MKP_ANNOTATION_REFERENCE);
  EXPECT_EQ(TypeOf(reference), QMX_TYPE_MISC_REFERENCE_ON_TOPOLOGY);

  QMXMkpMarkupData got{};
  got.m_size = sizeof got;
  ASSERT_EQ(QMXMkpMarkupGet(markup, &got), QMX_SUCCESS);
  EXPECT_EQ(got.m_subType, QMX_DIMENSION_RADIUS);
  ASSERT_EQ(got.m_leaderCount, 2u);
  EXPECT_EQ(got.m_leaders[1], leader);
  EXPECT_EQ(got.m_linkedItems[0], link);
  // A get with a null entity releases what the record holds. TearDown counts gets without this
  // second call as a failure.
  EXPECT_EQ(QMXMkpMarkupGet(nullptr, &got), QMX_SUCCESS);
  QMXMiscReferenceOnTopologyData faces{};
  faces.m_size = sizeof faces;
  ASSERT_EQ(QMXMiscReferenceOnTopologyGet(reference, &faces), QMX_SUCCESS);
  ASSERT_EQ(faces.m_indexCount, 3u);
  // The source vector holds zeros by now, so the 7 proves that the indices were copied.
  EXPECT_EQ(faces.m_indices[2], 7u);
  EXPECT_EQ(QMXMiscReferenceOnTopologyGet(nullptr, &faces), QMX_SUCCESS);
  // Any size but the record's own is refused. The refused get hands out nothing, so no release
  // follows.
  faces.m_size = 31;
  EXPECT_EQ(QMXMiscReferenceOnTopologyGet(reference, &faces), QMX_WRONG_SIZE);
}

TEST_F(AnnotationRecords, CreateRefusesCountsWithoutArraysAndDeadHandles) {
  QMXMkpAnnotationSetData set{};
  set.m_size = sizeof set;
  // A count of 2 with the array pointer still null: the arguments are refused before an element is
  // read.
  set.m_annotationCount = 2;
  QMXMkpAnnotationSet* made = nullptr;
  EXPECT_EQ(QMXMkpAnnotationSetCreate(&set, &made), QMX_BAD_ARGUMENT);
  // The address of a local stands for a handle that the library never gave out. It has to be
  // recognised as foreign by looking it up, since there is no entity behind it to read.
  int notAnEntity = 0;
  QMXEntity* dead[] = {&notAnEntity, nullptr};
  set.m_annotations = dead;
  EXPECT_EQ(QMXMkpAnnotationSetCreate(&set, &made), QMX_BAD_ENTITY);
  QMXMiscReferenceOnTopologyData topology{};
  topology.m_size = sizeof topology;
  topology.m_indexCount = 1;
  QMXMiscReferenceOnTopology* reference = nullptr;
  EXPECT_EQ(QMXMiscReferenceOnTopologyCreate(&topology, &reference), QMX_BAD_ARGUMENT);
  QMXMkpAnnotationItemData item{};
  item.m_size = sizeof item;
  item.m_markup = &notAnEntity;
  QMXMkpAnnotationItem* madeItem = nullptr;
  EXPECT_EQ(QMXMkpAnnotationItemCreate(&item, &madeItem), QMX_BAD_ENTITY);
  // A refused create leaves the caller's pointer as it was and no half-made entity in the library.
  EXPECT_EQ(made, nullptr);
  EXPECT_EQ(reference, nullptr);
  EXPECT_EQ(madeItem, nullptr);
  EXPECT_EQ(QMXStandInLiveEntities(), 0u);
}

TEST_F(AnnotationRecords, ReportedVersionCanBeAnOlderOneUntilReset) {
  int32_t major = 0, minor = 0;
  QMXStandInReportVersion(2, 1);
  ASSERT_EQ(QMXDllGetVersion(&major, &minor), QMX_SUCCESS);
  // The two numbers are folded into one for comparing: 2 and 1 give 201, below the 202 expected
  // after the reset.
  EXPECT_EQ(major * 100 + minor, 201);
  QMXStandInReset();
  ASSERT_EQ(QMXDllGetVersion(&major, &minor), QMX_SUCCESS);
  EXPECT_GE(major * 100 + minor, 202) << "linked items are there by default";
  ASSERT_EQ(QMXDllInitialize(25, 5), QMX_SUCCESS);
}

}  // namespace
