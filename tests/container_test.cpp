// The container control: records allocated as chains, inserted in order,
// removed and released; columns; the settings it takes over.
#include "pm/controls.h"
#include "pm/pm.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>

namespace {

// A record with the program's data behind the mini record.
struct TestRecord {
  // Has to stay the first member: the container hands out and links MINIRECORDCORE pointers, and
  // the casts to TestRecord rely on both sharing one address.
  MINIRECORDCORE core;
  PSZ pszText;
  ULONG value;
};
// CM_ALLOCRECORD is given only the bytes beyond the mini record, not the size of the whole record.
constexpr ULONG kExtra = sizeof(TestRecord) - sizeof(MINIRECORDCORE);

class Container : public ::testing::Test {
 protected:
  void SetUp() override {
    pm::resetForTests();
    WinInitialize(0);
    cnr = WinCreateWindow(HWND_DESKTOP, WC_CONTAINER, "", CCS_READONLY | CCS_MINIRECORDCORE, 0, 0, 0, 0, 0,
                          HWND_TOP, 120, nullptr, nullptr);
    // A fatal failure in SetUp keeps the test body from running, so no test works on a missing
    // window.
    ASSERT_NE(cnr, 0u);
  }
  void TearDown() override { pm::resetForTests(); }

  // The control's own state behind the window. It may be used only while the window exists.
  pm::ContainerData& data() { return *pm::window(cnr)->as<pm::ContainerData>(); }

  // Returns the head of a chain linked through preccNextRecord, or null when the container
  // allocates nothing.
  TestRecord* alloc(ULONG count) {
    return reinterpret_cast<TestRecord*>(
        PVOIDFROMMR(WinSendMsg(cnr, CM_ALLOCRECORD, MPFROMLONG(kExtra), MPFROMLONG(count))));
  }
  // Shows the first count records of the chain that starts at first. The result is the number of
  // records shown afterwards, or 0 when the insertion is refused.
  MRESULT insert(TestRecord* first, ULONG count, ULONG order = CMA_END) {
    RECORDINSERT ri{};
    ri.cb = 24;
    // The order field is a pointer, either to a record or one of the CMA constants in pointer
    // form.
    ri.pRecordOrder = cma_order<MINIRECORDCORE>(order);
    ri.fInvalidateRecord = 1;
    ri.zOrder = CMA_TOP;
    ri.cRecordsInsert = count;
    // A null first is passed on as null rather than through a member access on a null pointer.
    return WinSendMsg(cnr, CM_INSERTRECORD, MPFROMP(first ? &first->core : nullptr), MPFROMP(&ri));
  }
  static TestRecord* next(TestRecord* r) { return reinterpret_cast<TestRecord*>(r->core.preccNextRecord); }

  HWND cnr = 0;
};

TEST_F(Container, AllocatesAZeroedChainOfRecordsWithTheirExtraBytes) {
  TestRecord* first = alloc(3);
  ASSERT_NE(first, nullptr);
  int count = 0;
  for (TestRecord* r = first; r; r = next(r), ++count) {
    EXPECT_EQ(r->pszText, nullptr);
    EXPECT_EQ(r->value, 0u);
    // The size on record covers the extra bytes too, which is what lets a column offset be checked
    // against it.
    EXPECT_EQ(data().store.sizeOf(&r->core), sizeof(TestRecord));
  }
  EXPECT_EQ(count, 3);
  EXPECT_EQ(data().store.count(), 3u);
  EXPECT_TRUE(data().records.empty());  // allocated, not yet shown
  EXPECT_EQ(alloc(0), nullptr);
}

TEST_F(Container, TestHookMakesAllocationsFail) {
  // Counts requests, not records: the single failure takes all five records with it, and the next
  // request succeeds.
  data().failAllocations = 1;
  EXPECT_EQ(alloc(5), nullptr);
  EXPECT_EQ(data().store.count(), 0u);
  EXPECT_NE(alloc(5), nullptr);
}

TEST_F(Container, InsertsTheFirstRecordsOfAChainBehindThoseShown) {
  TestRecord* a = alloc(2);
  TestRecord* b = alloc(4);
  EXPECT_EQ(insert(a, 2), 2u);
  // The result is the total, 2 already shown plus 3 new ones, although b's chain holds 4.
  EXPECT_EQ(insert(b, 3), 5u);
  std::vector<MINIRECORDCORE*> expected{&a->core, &next(a)->core, &b->core, &next(b)->core,
                                        &next(next(b))->core};
  EXPECT_EQ(data().records, expected);
  EXPECT_EQ(data().cnrinfo.cRecords, 5u);
  // The rest of b's chain keeps its link, unshown.
  EXPECT_NE(next(next(next(b))), nullptr);
  EXPECT_FALSE(data().store.isInserted(&next(next(next(b)))->core));

  TestRecord* c = alloc(1);
  EXPECT_EQ(insert(c, 1, CMA_FIRST), 6u);
  EXPECT_EQ(data().records.front(), &c->core);
}

TEST_F(Container, RefusesForeignShownOrMissingRecords) {
  // Lives on the stack and never came from this container's allocation, so its address is unknown
  // to the store.
  TestRecord foreign{};
  EXPECT_EQ(insert(&foreign, 1), 0u);
  TestRecord* a = alloc(2);
  // Refused as a whole: the two records that do exist are not shown either.
  EXPECT_EQ(insert(a, 3), 0u);  // the chain holds only two
  EXPECT_TRUE(data().records.empty());
  EXPECT_EQ(insert(a, 1), 1u);
  EXPECT_EQ(insert(a, 1), 0u);  // already shown
  EXPECT_EQ(insert(nullptr, 1), 0u);
}

TEST_F(Container, RemoveAllWithFreeReleasesTheShownRecordsOnly) {
  TestRecord* a = alloc(3);
  insert(a, 2);
  // A count of 0 removes all records, and the result 0 is the number still shown. Of three
  // allocated records two are freed, leaving one in the store.
  EXPECT_EQ(WinSendMsg(cnr, CM_REMOVERECORD, MPFROMP(a), MPFROM2SHORT(0, CMA_FREE | CMA_INVALIDATE)), 0u);
  EXPECT_TRUE(data().records.empty());
  EXPECT_EQ(data().store.count(), 1u);  // the record never shown stays allocated
}

TEST_F(Container, RemovedRecordsCanBeFreedButShownOnesCannot) {
  TestRecord* a = alloc(2);
  TestRecord* second = next(a);
  insert(a, 2);
  // The remove and free messages take an array of record pointers, not a chain, so a's link to the
  // second record plays no part.
  MINIRECORDCORE* shown[] = {&a->core};
  EXPECT_FALSE(WinSendMsg(cnr, CM_FREERECORD, MPFROMP(shown), MPFROMLONG(1)));

  // Without CMA_FREE the record is only taken out of view. It stays allocated, which is what lets
  // the free below succeed.
  EXPECT_EQ(WinSendMsg(cnr, CM_REMOVERECORD, MPFROMP(shown), MPFROM2SHORT(1, CMA_INVALIDATE)), 1u);
  EXPECT_EQ(data().records, std::vector<MINIRECORDCORE*>{&second->core});
  EXPECT_TRUE(WinSendMsg(cnr, CM_FREERECORD, MPFROMP(shown), MPFROMLONG(1)));
  EXPECT_EQ(data().store.count(), 1u);
  // A record no longer shown cannot be removed again.
  EXPECT_EQ(LONGFROMMR(WinSendMsg(cnr, CM_REMOVERECORD, MPFROMP(shown), MPFROM2SHORT(1, 0))), 0xFFFFFFFFu);
}

TEST_F(Container, DestroyingTheWindowReleasesEverything) {
  // Shown, unshown and column memory all go with the window (the sanitizer
  // build reports anything left behind).
  TestRecord* a = alloc(3);
  // Leaves one record shown and two of its chain unshown, beside a second chain and two columns
  // that are never inserted.
  insert(a, 1);
  alloc(2);
  WinSendMsg(cnr, CM_ALLOCDETAILFIELDINFO, MPFROMLONG(2), 0);
  EXPECT_TRUE(WinDestroyWindow(cnr));
  EXPECT_EQ(pm::window(cnr), nullptr);
}

TEST_F(Container, ColumnsAreInsertedInOrderAndShowTheirStringField) {
  auto* first = static_cast<FIELDINFO*>(PVOIDFROMMR(WinSendMsg(cnr, CM_ALLOCDETAILFIELDINFO, MPFROMLONG(2), 0)));
  ASSERT_NE(first, nullptr);
  ASSERT_NE(first->pNextFieldInfo, nullptr);
  EXPECT_EQ(first->pNextFieldInfo->pNextFieldInfo, nullptr);
  first->flData = CFA_STRING;
  first->offStruct = offsetof(TestRecord, pszText);
  first->pNextFieldInfo->flData = 0;
  first->pNextFieldInfo->offStruct = offsetof(TestRecord, value);

  // The last number is how many columns of the chain to insert, the one before it asks for a
  // redraw.
  FIELDINFOINSERT fi{16, cma_order<FIELDINFO>(CMA_END), 1, 2};
  EXPECT_EQ(WinSendMsg(cnr, CM_INSERTDETAILFIELDINFO, MPFROMP(first), MPFROMP(&fi)), 2u);
  EXPECT_EQ(data().columns, (std::vector<FIELDINFO*>{first, first->pNextFieldInfo}));
  EXPECT_EQ(data().cnrinfo.cFields, 2u);
  EXPECT_EQ(WinSendMsg(cnr, CM_INSERTDETAILFIELDINFO, MPFROMP(first), MPFROMP(&fi)), 0u);  // already in

  TestRecord* r = alloc(1);
  char text[] = "row text";
  // The record holds only the pointer, so the text must outlive its use. cellText finds it at the
  // column's offStruct, even though the record is not shown.
  r->pszText = text;
  EXPECT_STREQ(data().cellText(&r->core, first), "row text");
  EXPECT_EQ(data().cellText(&r->core, first->pNextFieldInfo), nullptr);  // not a string column
  FIELDINFO outside{};
  outside.flData = CFA_STRING;
  // The offset just past the record's end. Reading a string pointer there would leave the
  // allocation, so the answer must be null.
  outside.offStruct = sizeof(TestRecord);
  EXPECT_EQ(data().cellText(&r->core, &outside), nullptr);
}

TEST_F(Container, TakesOverOnlyTheSettingsTheFlagWordNames) {
  char title[] = "Title";
  CNRINFO info{};
  info.cb = 92;
  info.pszCnrTitle = title;
  info.flWindowAttr = CV_DETAIL;
  info.xVertSplitbar = 16;
  // The title and split bar are filled in as well, but only the flag named here may take effect,
  // so both must keep their initial state.
  WinSendMsg(cnr, CM_SETCNRINFO, MPFROMP(&info), MPFROMLONG(CMA_FLWINDOWATTR));
  EXPECT_EQ(data().cnrinfo.flWindowAttr, CV_DETAIL);
  EXPECT_EQ(data().cnrinfo.xVertSplitbar, 0);
  EXPECT_TRUE(data().title.empty());

  WinSendMsg(cnr, CM_SETCNRINFO, MPFROMP(&info), MPFROMLONG(CMA_CNRTITLE | CMA_XVERTSPLITBAR));
  // "Later" is as long as "Title", so it fits the array, and a container that kept the caller's
  // pointer would now show the new text.
  std::strcpy(title, "Later");  // the container keeps its own copy
  EXPECT_EQ(data().title, "Title");
  EXPECT_STREQ(data().cnrinfo.pszCnrTitle, "Title");
  EXPECT_EQ(data().cnrinfo.xVertSplitbar, 16);
}

}  // namespace
