/*
 * Checks how VArray grows, copies and destroys its elements, reading the count, the allocated size
 * and the storage pointer straight from its public fields. Most tests first use SetAllocated or a
 * known number of appends to bring the array to an exact fill, so that the next call is certain to
 * grow it or certain not to. Growth from the array's own storage is run for a plain type and for a
 * constructed one, and a counting type shows that constructions and destructions balance.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "VArray.h"

namespace {

struct GrowthCase {
    std::string name;
    std::function<void(VArray<long long>&)> run;
    std::uint64_t count;
    std::uint64_t allocated;
};

TEST(VArrayTest, GrowthRule)
{
    const long long ten[10] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    auto appendN = [](int n) {
        return [n](VArray<long long>& a) {
            for (int i = 0; i < n; ++i)
                a.Append(i);
        };
    };
    // The sizes fit needed + needed / 4 + 4 in whole numbers: 6 gives 6 + 1 + 4 = 11, which lasts
    // until the twelfth append gives 12 + 3 + 4 = 19. Appending nothing allocates nothing.
    const GrowthCase cases[] = {
        {"first append", appendN(1), 1, 5},
        {"sixth append", appendN(6), 6, 11},
        {"twelfth append", appendN(12), 12, 19},
        {"At(9) on empty", [](VArray<long long>& a) { a.At(9); }, 10, 16},
        {"AppendArray of 10", [&](VArray<long long>& a) { a.AppendArray(ten, 10); }, 10, 16},
        {"AppendArray of 0", [&](VArray<long long>& a) { a.AppendArray(ten, 0); }, 0, 0},
        {"At below count", [](VArray<long long>& a) { a.Append(1); a.Append(2); a.At(0); }, 2, 5},
    };
    for (const auto& c : cases) {
        VArray<long long> a;
        c.run(a);
        EXPECT_EQ(a.m_count, c.count) << c.name;
        EXPECT_EQ(a.m_allocated, c.allocated) << c.name;
    }
}

TEST(VArrayTest, ElementsSurviveGrowthAndAtAddressesElements)
{
    VArray<long long> a(1);
    EXPECT_EQ(a.m_allocated, 1u);
    for (long long i = 0; i < 100; ++i)
        EXPECT_EQ(*a.Append(i * 3), i * 3);
    for (long long i = 0; i < 100; ++i)
        EXPECT_EQ(a.m_elements[i], i * 3);

    // Appending an element of the array itself while it must grow.
    a.SetAllocated(a.m_count);
    // The array has no spare room here, so the source element sits in storage that the growth
    // replaces. Element 5 holds 5 * 3 = 15.
    a.Append(a.m_elements[5]);
    EXPECT_EQ(a.m_elements[100], 15);

    *a.At(150) = 7;
    // Addressing past the end raises the count to index + 1, while a negative index gives null.
    EXPECT_EQ(a.m_count, 151u);
    EXPECT_EQ(a.m_elements[150], 7);
    EXPECT_EQ(a.At(3), a.m_elements + 3);
    EXPECT_EQ(a.At(-1), nullptr);
}

// A range of the array's own storage appended while the array grows is read before the old
// storage goes, for plain elements (grown by realloc) and for constructed ones (new[]).
template <class T, class Make, class Value>
void AppendOwnRange(Make make, Value value)
{
    VArray<T> a;
    for (int i = 0; i < 8; ++i)
        a.Append(make(i));
    a.SetAllocated(a.m_count);
    // Elements 2 to 7 land at 8 to 13, so index i there must hold i - 6.
    a.AppendArray(a.m_elements + 2, 6);
    ASSERT_EQ(a.m_count, 14u);
    for (int i = 0; i < 14; ++i)
        EXPECT_EQ(value(a.m_elements[i]), i < 8 ? i : i - 6) << i;
    // Without growth the range is copied as it stands.
    a.SetAllocated(40);
    a.AppendArray(a.m_elements, 14);
    for (int i = 0; i < 28; ++i)
        EXPECT_EQ(value(a.m_elements[i]), value(a.m_elements[i % 14])) << i;
}

struct Boxed {
    Boxed() = default;
    explicit Boxed(int v) : value(v) {}
    int value = -1;
};

TEST(VArrayTest, AppendArrayFromItsOwnStorage)
{
    AppendOwnRange<long long>([](int i) { return static_cast<long long>(i); }, [](long long v) { return v; });
    AppendOwnRange<Boxed>([](int i) { return Boxed(i); }, [](const Boxed& b) { return b.value; });
}

TEST(VArrayTest, SetAllocatedKeepsPrefixAndZeroReleases)
{
    VArray<int> a;
    for (int i = 0; i < 5; ++i)
        a.Append(i + 10);
    // Shrinking below the count drops the tail and lowers the count with it.
    a.SetAllocated(2);
    EXPECT_EQ(a.m_count, 2u);
    EXPECT_EQ(a.m_allocated, 2u);
    EXPECT_EQ(a.m_elements[0], 10);
    EXPECT_EQ(a.m_elements[1], 11);

    a.SetAllocated(40);
    EXPECT_EQ(a.m_count, 2u);
    EXPECT_EQ(a.m_elements[1], 11);

    a.SetAllocated(0);
    EXPECT_EQ(a.m_count, 0u);
    EXPECT_EQ(a.m_allocated, 0u);
    EXPECT_EQ(a.m_elements, nullptr);
    a.Append(3);
    EXPECT_EQ(a.m_allocated, 5u);
}

TEST(VArrayTest, CopiesAreDeep)
{
    VArray<int> empty;
    VArray<int> emptyCopy(empty);
    EXPECT_EQ(emptyCopy.m_elements, nullptr);
    EXPECT_EQ(emptyCopy.m_allocated, 0u);

    VArray<int> a;
    for (int i = 0; i < 7; ++i)
        a.Append(i);
    VArray<int> b(a);
    EXPECT_EQ(b.m_count, 7u);
    // The copy allocates just the count: seven appends left the source with 11 places, but the
    // copy has 7.
    EXPECT_EQ(b.m_allocated, 7u);
    EXPECT_NE(b.m_elements, a.m_elements);
    EXPECT_EQ(b.m_elements[6], 6);

    VArray<int> c;
    c.Append(99);
    c = a;
    EXPECT_NE(c.m_elements, a.m_elements);
    c.m_elements[0] = 42;
    EXPECT_EQ(a.m_elements[0], 0);
    EXPECT_EQ(c.m_count, 7u);

    // Self-assignment must not release the storage before reading from it.
    c = c;
    EXPECT_EQ(c.m_elements[0], 42);
    c = empty;
    EXPECT_EQ(c.m_elements, nullptr);
    EXPECT_EQ(c.m_count, 0u);
}

// The implicit copy constructor does not touch live, so the counts below rest on default
// construction. The value 5 shows that the constructor ran.
struct Counted {
    static inline int live = 0;
    Counted() { ++live; }
    ~Counted() { --live; }
    int value = 5;
};

TEST(VArrayTest, EveryAllocatedElementIsConstructedAndDestroyed)
{
    {
        VArray<Counted> a(3);
        EXPECT_EQ(Counted::live, 3);
        a.At(3);
        // Spare places beyond the count are constructed too, so live follows the allocated size
        // and not the count.
        EXPECT_EQ(Counted::live, static_cast<int>(a.m_allocated));
        EXPECT_EQ(a.m_elements[a.m_allocated - 1].value, 5);
        a.SetAllocated(0);
        EXPECT_EQ(Counted::live, 0);
        a.SetAllocated(2);
        EXPECT_EQ(Counted::live, 2);
    }
    EXPECT_EQ(Counted::live, 0);
}

}  // namespace
