// The containers against the standard ones on random operation sequences: the growable array
// against std::vector, the linked list (its cursor and an outside iterator) against std::vector
// with two positions, the hash map engine against a map of value multisets.
#include <algorithm>
#include <cstdlib>
#include <map>
#include <vector>

#include "FuzzSupport.h"
#include "VArray.h"
#include "VHashTable.h"
#include "VListFunctions.h"

namespace {

// List and hash items are plain numbers dressed up as pointers and are not dereferenced. Numbering
// starts at 1, so 0 is free to mean the null that the containers return for "nothing there".
void* Item(std::intptr_t n) { return reinterpret_cast<void*>(n); }
std::intptr_t Number(void* item) { return reinterpret_cast<std::intptr_t>(item); }

// Each step takes two bytes, first the value and then the operation, applies it to the array and
// the model, and compares both.
void Arrays(fuzz::Input& input) {
  VArray<int> array;
  // The elements, and whether each is known: At() past the end leaves the ones between the old
  // count and the index as they were in the storage.
  std::vector<int> model;
  std::vector<bool> known;
  for (int step = 0; step < 64 && !input.Empty(); ++step) {
    const int value = static_cast<int>(input.Byte());
    switch (input.Byte() % 4) {
      case 0:
        array.Append(value);
        model.push_back(value);
        known.push_back(true);
        break;
      case 1: {
        // Zero to eight copies; with zero, an empty vector's data pointer, which may be null, is
        // passed along with a count of 0.
        const std::vector<int> more(static_cast<std::size_t>(value % 9), value);
        array.AppendArray(more.data(), more.size());
        model.insert(model.end(), more.begin(), more.end());
        known.insert(known.end(), more.size(), true);
        break;
      }
      case 2: {
        const std::uint64_t n = static_cast<std::uint64_t>(value % 40);
        array.SetAllocated(n);
        // Allocating less than the count cuts the elements off; allocating more leaves count and
        // elements alone.
        if (n < model.size()) {
          model.resize(n);
          known.resize(n);
        }
        break;
      }
      default: {
        const int index = value % 48;
        int* slot = array.At(index);
        FUZZ_REQUIRE(slot != nullptr);
        // At() past the end raises the count to index + 1. With 3 elements, At(10) gives 11:
        // elements 3 to 9 become unknown, and 10 is known once the value is stored below.
        if (static_cast<std::size_t>(index) >= model.size()) {
          model.resize(static_cast<std::size_t>(index) + 1, 0);
          known.resize(static_cast<std::size_t>(index) + 1, false);
        }
        *slot = value;
        model[static_cast<std::size_t>(index)] = value;
        known[static_cast<std::size_t>(index)] = true;
        break;
      }
    }
    FUZZ_REQUIRE(array.m_count == model.size());
    FUZZ_REQUIRE(array.m_allocated >= array.m_count);
    // Unknown elements are skipped until a later write sets them, since any value may be there.
    for (std::size_t i = 0; i < model.size(); ++i) FUZZ_REQUIRE(!known[i] || array.m_elements[i] == model[i]);
  }
}

// The list and a model of it: the items, the list cursor's position and the iterator's
// position (== size when past the end). Positions at or after an insertion move up by one; a
// removal takes the positions after it down by one. An outside iterator on a node removed
// through the list's cursor is invalid, as with any list that does not know its iterators,
// and is reset.
struct ListModel {
  std::vector<std::intptr_t> items;
  std::size_t cursor = 0;
  std::size_t iterator = 0;

  void InsertAt(std::size_t p, std::intptr_t item) {
    items.insert(items.begin() + static_cast<std::ptrdiff_t>(p), item);
    // Both positions stay with their items: with the cursor at 2, an insertion at 2 moves it to 3.
    // A position past the end stays past the end, as the size grows by one too.
    if (cursor >= p) ++cursor;
    if (iterator >= p) ++iterator;
  }
  // The cursor goes to the new node, while the iterator keeps its item, or stays past the end.
  void AddFirst(std::intptr_t item) {
    InsertAt(0, item);
    cursor = 0;
  }
  // Through the list's cursor (false) or the iterator (true).
  std::intptr_t RemoveAt(std::size_t r, bool throughIterator, vlist_s* list, VListIterator* it) {
    const std::intptr_t item = items[r];
    items.erase(items.begin() + static_cast<std::ptrdiff_t>(r));
    if (cursor > r) --cursor;
    if (!throughIterator && iterator == r) {
      VListIteratorReset(list, it);
      iterator = 0;
    } else if (iterator > r) {
      --iterator;
    }
    return item;
  }
};

void CheckList(vlist_s* list, VListIterator* it, const ListModel& m) {
  FUZZ_REQUIRE(VListCount(list) == static_cast<int>(m.items.size()));
  std::size_t i = 0;
  const vlist_node_s* last = nullptr;
  for (const vlist_node_s* node = list->head; node != nullptr; node = node->next, ++i) {
    // The bound is checked before the item is compared, so a list that is too long or runs in a
    // circle stops here instead of being walked without end.
    FUZZ_REQUIRE(i < m.items.size() && Number(node->item) == m.items[i]);
    last = node;
  }
  FUZZ_REQUIRE(i == m.items.size() && list->tail == last);
  // Positions outside the list read as 0, which is what Number() makes of a null item.
  const auto at = [&](std::size_t p) { return p < m.items.size() ? m.items[p] : 0; };
  // The stored index is compared only while the cursor is on an item; past the end, the null from
  // the peek below is what counts.
  FUZZ_REQUIRE(list->cursor_index == m.cursor || m.cursor >= m.items.size());
  FUZZ_REQUIRE(Number(VListPeekCursor(list)) == at(m.cursor));
  FUZZ_REQUIRE(Number(VListPeekAfterCursor(list)) == (m.cursor < m.items.size() ? at(m.cursor + 1) : 0));
  FUZZ_REQUIRE(Number(VListIteratorPeek(list, it)) == at(m.iterator));
}

void Lists(fuzz::Input& input) {
  vlist_s* list = VListCreate(std::malloc, std::free);
  VListIterator* it = VListCreateIterator(list);
  ListModel m;
  std::intptr_t next = 1;
  for (int step = 0; step < 96 && !input.Empty(); ++step) {
    // A number is used up by every step, whether it inserts or not, so no two items are equal and
    // a mix-up cannot go unnoticed.
    const std::intptr_t item = next++;
    // The size before the operation; the conditions below choose the expected behaviour by it.
    const std::size_t size = m.items.size();
    switch (input.Byte() % 16) {
      case 0:
        VListAddFirst(list, Item(item));
        m.AddFirst(item);
        break;
      case 1:
        VListAddLast(list, Item(item));
        // On an empty list the new node takes the cursor. InsertAt(0) would instead move the
        // cursor to 1, past the end.
        if (size == 0) m.AddFirst(item);
        else m.InsertAt(size, item);
        break;
      case 2:
        VListAddBeforeCursor(list, Item(item));
        if (m.cursor == 0) m.AddFirst(item);
        else m.InsertAt(m.cursor, item);
        break;
      case 3:
        VListAddAfterCursor(list, Item(item));
        // Past the end there is no node to add after, so the new one goes first and takes the
        // cursor: items 1, 2 with the cursor at 2 become 3, 1, 2 with the cursor at 0.
        if (m.cursor >= size) m.AddFirst(item);
        else m.InsertAt(m.cursor + 1, item);
        break;
      case 4:
        VListResetCursor(list);
        m.cursor = 0;
        break;
      case 5:
        VListAdvanceCursor(list);
        if (m.cursor < size) ++m.cursor;
        break;
      case 6: {
        const unsigned n = input.Byte() % 12;
        FUZZ_REQUIRE(Number(VListNthItem(list, n)) == (n < size ? m.items[n] : 0));
        // A hit moves the cursor to the item found; an index past the end returns null and leaves
        // the cursor where it was.
        if (n < size) m.cursor = n;
        break;
      }
      case 7: {
        void* removed = VListRemoveAtCursor(list);
        if (m.cursor < size) FUZZ_REQUIRE(Number(removed) == m.RemoveAt(m.cursor, false, list, it));
        else FUZZ_REQUIRE(removed == nullptr);
        break;
      }
      case 8: {
        void* removed = VListRemoveFirst(list);
        if (size > 0) FUZZ_REQUIRE(Number(removed) == m.RemoveAt(0, false, list, it));
        else FUZZ_REQUIRE(removed == nullptr);
        // Unlike removal at the cursor, this puts the cursor back to the head, wherever it stood.
        m.cursor = 0;
        break;
      }
      case 9:
        VListIteratorAdvance(list, it);
        if (m.iterator < size) ++m.iterator;
        break;
      case 10: {
        VListIteratorAddBefore(list, it, Item(item));
        // At the first node (or on an empty list) the new node goes first and takes the cursor.
        const std::size_t at = m.iterator;
        if (at == 0) m.AddFirst(item);
        else m.InsertAt(at, item);
        break;
      }
      case 11:
        VListIteratorAddAfter(list, it, Item(item));
        if (m.iterator >= size) m.AddFirst(item);
        else m.InsertAt(m.iterator + 1, item);
        break;
      case 12: {
        void* removed = VListIteratorRemove(list, it);
        // Removing through the iterator keeps it valid: it stays at the same index, now on the
        // following item, where a removal through the cursor would have forced a reset.
        if (m.iterator < size) FUZZ_REQUIRE(Number(removed) == m.RemoveAt(m.iterator, true, list, it));
        else FUZZ_REQUIRE(removed == nullptr);
        break;
      }
      case 13: {
        void* removed = VListIteratorRemoveNext(list, it);
        if (m.iterator + 1 < size) FUZZ_REQUIRE(Number(removed) == m.RemoveAt(m.iterator + 1, true, list, it));
        else FUZZ_REQUIRE(removed == nullptr);
        break;
      }
      case 14: {
        void* removed = VListRemoveAfterCursor(list);
        if (m.cursor + 1 < size) FUZZ_REQUIRE(Number(removed) == m.RemoveAt(m.cursor + 1, false, list, it));
        else FUZZ_REQUIRE(removed == nullptr);
        break;
      }
      default:
        VListReverse(list);
        std::reverse(m.items.begin(), m.items.end());
        m.cursor = 0;
        // Reversing puts the list's own cursor at the head, but the iterator is outside the list
        // and has to be reset here.
        VListIteratorReset(list, it);
        m.iterator = 0;
        break;
    }
    CheckList(list, it, m);
  }
  VListDeleteIterator(list, it);
  VListDelete(list);
}

void Hashes(fuzz::Input& input) {
  VHashTable* table = VHashCreate(input.Byte() % 8, std::malloc, std::free);
  std::map<std::uint64_t, std::vector<std::intptr_t>> model;
  std::size_t total = 0;
  std::intptr_t next = 1;
  // Takes one value out of the model after the table gave it up. The table may choose any value
  // stored under the key, but it must be one the model has there.
  const auto take = [&](std::uint64_t key, void* value) {
    auto& values = model[key];
    const auto found = std::find(values.begin(), values.end(), Number(value));
    FUZZ_REQUIRE(found != values.end());
    values.erase(found);
    --total;
  };
  for (int step = 0; step < 96 && !input.Empty(); ++step) {
    // The remainder is taken before the multiplication, leaving 16 possible keys, 0 among them, so
    // several values often share a key. The factor is odd, so the 16 products stay distinct in 64
    // bits.
    const std::uint64_t key = input.Byte() % 16 * 0x9E3779B97F4A7C15ull;
    const int n = input.Byte() % 4;
    void* value = nullptr;
    switch (input.Byte() % 6) {
      case 0:
        // Inserting under a key that is present adds another value and also returns 1.
        FUZZ_REQUIRE(VHashInsert(table, key, Item(next)) == 1);
        model[key].push_back(next++);
        ++total;
        break;
      case 1: {
        std::vector<std::intptr_t> seen;
        for (int i = 0; VHashLookupNth(table, key, i, &value) != 0; ++i) seen.push_back(Number(value));
        std::vector<std::intptr_t> expected = model[key];
        // The order of values under one key is not fixed, so both sides are sorted before the
        // comparison.
        std::sort(seen.begin(), seen.end());
        std::sort(expected.begin(), expected.end());
        FUZZ_REQUIRE(seen == expected);
        break;
      }
      case 2:
        if (VHashRemove(table, key, &value) != 0) take(key, value);
        else FUZZ_REQUIRE(model[key].empty());
        break;
      case 3:
        if (VHashRemoveNth(table, key, n, &value) != 0) take(key, value);
        else FUZZ_REQUIRE(model[key].size() <= static_cast<std::size_t>(n));
        break;
      case 4: {
        const int result = VHashReplace(table, key, Item(next), &value);
        // A result of 1 means an old value was replaced and handed back; 2 means the key had none
        // and the new value was inserted. With a total of 5, a replacement goes to 4 in take() and
        // back to 5, an insertion to 6.
        if (result == 1) take(key, value);
        else FUZZ_REQUIRE(result == 2 && model[key].empty());
        model[key].push_back(next++);
        ++total;
        break;
      }
      default:
        // Sizes from 0 to 63, possibly below the number of values held; the count checked below
        // must not change.
        VHashResize(table, input.Byte() % 64);
        break;
    }
    FUZZ_REQUIRE(VHashCount(table) == static_cast<int>(total));
  }
  VHashDelete(table);
}

}  // namespace

// The first byte chooses the container and the rest drives its operations. Empty input reads as 0
// and runs the array test with no steps.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::Input input(data, size);
  switch (input.Byte() % 3) {
    case 0: Arrays(input); break;
    case 1: Lists(input); break;
    default: Hashes(input); break;
  }
  return 0;
}
