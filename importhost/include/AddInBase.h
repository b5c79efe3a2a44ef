// The viewer's add-in framework: the base of every add-in object and its entry table.
#pragma once

#include <cstdint>
#include <vector>

// One entry of a class's static list; the list ends with an entry whose first value is 0xFFFF.
struct AddInEntry {
  std::uint16_t m_values[3];
};

inline constexpr std::uint16_t kAddInEntryListEnd = 0xFFFF;

struct AddInEntryItem {
  std::uint16_t m_type = 0;
  void* m_pointer = nullptr;
};

// Per-object table built from a static list: one zero item per entry plus one.
class AddInEntryTable {
 public:
  // Items whose type has this bit own their pointer.
  static constexpr std::uint16_t kOwnsPointer = 0x2000;

  explicit AddInEntryTable(const AddInEntry* list);
  AddInEntryTable(const AddInEntryTable&) = delete;
  AddInEntryTable& operator=(const AddInEntryTable&) = delete;
  ~AddInEntryTable();

  std::size_t ItemCount() const { return m_items.size(); }

 private:
  void* m_buffer = nullptr;
  std::int32_t m_count = 0;
  std::int32_t m_capacity = 0;
  const AddInEntry* m_list;
  std::vector<AddInEntryItem> m_items;
  std::uint16_t m_first = 0;
  std::uint16_t m_second = 0;
};

// The framework's two one-operation interfaces; their operation answers 0.
template <int Which>
class AddInQueryInterface {
 public:
  virtual int Query() { return 0; }

 protected:
  ~AddInQueryInterface() = default;
};

class AddInBase : public AddInQueryInterface<1>, public AddInQueryInterface<2> {
 public:
  explicit AddInBase(const AddInEntry* entries) : m_entryTable(entries) {}
  AddInBase(const AddInBase&) = delete;
  AddInBase& operator=(const AddInBase&) = delete;

  // Deletes the object through its deleting destructor.
  virtual void Destroy() { delete this; }
  virtual int AddInOperation1() { return 0; }
  virtual int AddInOperation2() { return 0; }
  virtual void AddInOperation3() {}
  virtual void AddInOperation4() {}
  virtual ~AddInBase() = default;

  const AddInEntryTable& EntryTable() const { return m_entryTable; }

 private:
  AddInEntryTable m_entryTable;
};
