// Growable array of the plug-in. Storage is made with new[] so that element types with a
// default constructor get every allocated element constructed; elements move between
// storages bytewise, which is what the element types in use (plain values and small records
// of plain values) expect. Plain element types (nothing to construct or destroy) live in
// malloc'ed storage instead, which realloc grows in place or by remapping its pages, so that
// growth by a quarter does not copy the array each time.
#ifndef KQ_CONTAINERS_VARRAY_H
#define KQ_CONTAINERS_VARRAY_H

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <new>
#include <type_traits>
#include <vector>

template <class T>
class VArray {
public:
    explicit VArray(std::uint64_t allocated = 0)
    {
        if (allocated > 0) {
            m_elements = Allocate(allocated);
            m_allocated = allocated;
        }
    }

    VArray(const VArray& other) { CopyFrom(other); }

    // Deep, like the copy constructor: two arrays never share one storage.
    VArray& operator=(const VArray& other)
    {
        if (this != &other) {
            Release();
            CopyFrom(other);
        }
        return *this;
    }

    virtual ~VArray() { Release(); }

    // Reallocates to exactly n elements, keeping the first min(n, m_count).
    void SetAllocated(std::uint64_t n)
    {
        if constexpr (kPlain) {
            // realloc keeps the first min(n, allocated) elements, which covers m_count.
            T* storage = nullptr;
            if (n > 0) {
                if (n > SIZE_MAX / sizeof(T))
                    throw std::bad_alloc();
                storage = static_cast<T*>(std::realloc(static_cast<void*>(m_elements), n * sizeof(T)));
                if (storage == nullptr)
                    throw std::bad_alloc();
            } else {
                std::free(static_cast<void*>(m_elements));
            }
            m_elements = storage;
            m_allocated = n;
            if (n < m_count)
                m_count = n;
            return;
        }
        T* storage = n > 0 ? new T[n] : nullptr;
        m_allocated = n;
        if (n < m_count)
            m_count = n;
        if (m_elements != nullptr) {
            if (n > 0)
                CopyElements(storage, m_elements, m_count);
            delete[] m_elements;
        }
        m_elements = storage;
    }

    T* Append(const T& element)
    {
        // Take the copy first: the element may live in this array's own storage.
        T copy = element;
        Reserve(m_count + 1);
        T* slot = m_elements + m_count;
        CopyElements(slot, &copy, 1);
        ++m_count;
        return slot;
    }

    void AppendArray(const T* elements, std::uint64_t n)
    {
        if (n == 0)
            return;
        // The elements may live in this array's own storage, which growth replaces: then they
        // are taken apart first, as Append takes its element.
        if (m_allocated < m_count + n && IsInStorage(elements)) {
            const auto* bytes = reinterpret_cast<const unsigned char*>(elements);
            const std::vector<unsigned char> copy(bytes, bytes + n * sizeof(T));
            Reserve(m_count + n);
            std::memcpy(static_cast<void*>(m_elements + m_count), copy.data(), copy.size());
        } else {
            Reserve(m_count + n);
            // A range of the storage's unused tail may overlap the target.
            std::memmove(static_cast<void*>(m_elements + m_count), static_cast<const void*>(elements), n * sizeof(T));
        }
        m_count += n;
    }

    // Address of element i; an index at or beyond the count first extends the array to it.
    // Elements between the old count and i keep whatever they held.
    T* At(int i)
    {
        if (i < 0)
            return nullptr;
        auto index = static_cast<std::uint64_t>(i);
        if (index >= m_count) {
            Reserve(index + 1);
            m_count = index + 1;
        }
        return m_elements + index;
    }

    std::uint64_t m_count = 0;
    std::uint64_t m_allocated = 0;
    T* m_elements = nullptr;

private:
    static constexpr bool kPlain = std::is_trivially_default_constructible_v<T> && std::is_trivially_copyable_v<T> &&
                                   std::is_trivially_destructible_v<T>;

    static T* Allocate(std::uint64_t n)
    {
        if constexpr (kPlain) {
            if (n > SIZE_MAX / sizeof(T))
                throw std::bad_alloc();
            void* storage = std::malloc(n * sizeof(T));
            if (storage == nullptr)
                throw std::bad_alloc();
            return static_cast<T*>(storage);
        }
        return new T[n];
    }

    bool IsInStorage(const T* p) const
    {
        const std::less_equal<const T*> notAfter;
        return m_elements != nullptr && notAfter(m_elements, p) && !notAfter(m_elements + m_allocated, p);
    }

    // Growth by a quarter plus 4 keeps appends amortised constant with little slack.
    void Reserve(std::uint64_t needed)
    {
        if (m_allocated < needed)
            SetAllocated(needed + needed / 4 + 4);
    }

    static void CopyElements(T* to, const T* from, std::uint64_t n)
    {
        std::memcpy(static_cast<void*>(to), static_cast<const void*>(from), n * sizeof(T));
    }

    void CopyFrom(const VArray& other)
    {
        m_count = 0;
        m_allocated = 0;
        m_elements = nullptr;
        if (other.m_count > 0) {
            m_elements = Allocate(other.m_count);
            m_allocated = other.m_count;
            CopyElements(m_elements, other.m_elements, other.m_count);
            m_count = other.m_count;
        }
    }

    void Release()
    {
        m_allocated = 0;
        m_count = 0;
        if constexpr (kPlain)
            std::free(static_cast<void*>(m_elements));
        else
            delete[] m_elements;
        m_elements = nullptr;
    }
};

#endif  // KQ_CONTAINERS_VARRAY_H
