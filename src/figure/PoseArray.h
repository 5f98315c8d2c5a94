#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <new>
#include <stdexcept>
#include <type_traits>
#include <vector>

// The handles or the angles of one posed figure: a vector of plain values that keeps up to
// `Inline` of them inside the object and only a longer list on the heap. A long animation holds
// a million of these; with the Stickman's eleven handles and ten angles inside the figure, a
// loaded frame is one heap block instead of two per figure, and copying a figure allocates
// nothing.
//
// It offers the part of std::vector the figure code uses (indexing, iteration, size, resize,
// assign, push_back, data) and converts to and from std::vector, so code written against a
// vector of points or angles keeps working.
template <typename T, size_t Inline>
class TPoseArray {
    static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>);
    static_assert(Inline * sizeof(T) >= sizeof(T*) + sizeof(uint32_t), "room for the heap pointer and capacity");

public:
    using value_type = T;
    using size_type = size_t;
    using difference_type = std::ptrdiff_t;
    using reference = T&;
    using const_reference = const T&;
    using pointer = T*;
    using const_pointer = const T*;
    using iterator = T*;
    using const_iterator = const T*;

    static constexpr size_t MaxSize = UINT16_MAX;

    TPoseArray() = default;
    TPoseArray(std::initializer_list<T> values) { Assign(values.begin(), values.size()); }
    TPoseArray(const std::vector<T>& values) { Assign(values.data(), values.size()); }  // NOLINT: converts like a vector
    TPoseArray(const TPoseArray& other) { Assign(other.data(), other.size()); }
    TPoseArray(TPoseArray&& other) noexcept { Take(other); }
    ~TPoseArray() { Release(); }

    TPoseArray& operator=(const TPoseArray& other)
    {
        if (this != &other)
            Assign(other.data(), other.size());
        return *this;
    }
    TPoseArray& operator=(TPoseArray&& other) noexcept
    {
        if (this != &other) {
            Release();
            Take(other);
        }
        return *this;
    }
    TPoseArray& operator=(const std::vector<T>& values)
    {
        Assign(values.data(), values.size());
        return *this;
    }
    TPoseArray& operator=(std::initializer_list<T> values)
    {
        Assign(values.begin(), values.size());
        return *this;
    }
    operator std::vector<T>() const { return std::vector<T>(begin(), end()); }  // NOLINT: as a vector

    size_t size() const { return count; }
    bool empty() const { return count == 0; }
    size_t capacity() const { return OnHeap() ? HeapCapacity() : Inline; }
    T* data() { return OnHeap() ? HeapPointer() : InlineItems(); }
    const T* data() const { return OnHeap() ? HeapPointer() : InlineItems(); }
    T* begin() { return data(); }
    T* end() { return data() + count; }
    const T* begin() const { return data(); }
    const T* end() const { return data() + count; }
    const T* cbegin() const { return begin(); }
    const T* cend() const { return end(); }
    T& operator[](size_t i) { return data()[i]; }
    const T& operator[](size_t i) const { return data()[i]; }
    T& at(size_t i)
    {
        if (i >= count)
            throw std::out_of_range("TPoseArray::at");
        return data()[i];
    }
    const T& at(size_t i) const { return const_cast<TPoseArray*>(this)->at(i); }
    T& front() { return data()[0]; }
    const T& front() const { return data()[0]; }
    T& back() { return data()[count - 1]; }
    const T& back() const { return data()[count - 1]; }

    void clear() { count = 0; }
    void reserve(size_t n)
    {
        if (n > capacity())
            Reallocate(n);
    }
    // New elements are value-initialised, as in std::vector.
    void resize(size_t n) { resize(n, T{}); }
    void resize(size_t n, const T& value)
    {
        Grow(n);
        std::fill(data() + count, data() + std::max<size_t>(n, count), value);
        count = static_cast<uint16_t>(n);
    }
    void assign(size_t n, const T& value)
    {
        Grow(n);
        std::fill(data(), data() + n, value);
        count = static_cast<uint16_t>(n);
    }
    template <typename Iterator>
    void assign(Iterator first, Iterator last)
    {
        const std::vector<T> values(first, last);
        Assign(values.data(), values.size());
    }
    // `n` elements copied from their bytes, which need not be aligned (as read from a file).
    void AssignBytes(const void* source, size_t n)
    {
        if (n > MaxSize)
            throw std::length_error("TPoseArray: too many elements");
        if (n > capacity()) {
            count = 0;
            Reallocate(n);
        }
        // A full inline array is the common case of a loaded figure; a copy of known size is
        // a few moves instead of a call.
        if (n == Inline && !OnHeap())
            std::memcpy(static_cast<void*>(InlineItems()), source, Inline * sizeof(T));
        else
            std::memcpy(static_cast<void*>(data()), source, n * sizeof(T));
        count = static_cast<uint16_t>(n);
    }
    void push_back(const T& value)
    {
        const T copy = value;  // `value` may live in this array
        if (count == capacity())
            Reallocate(std::max<size_t>(2 * capacity(), 1));
        data()[count] = copy;
        ++count;
    }
    void pop_back() { --count; }

    friend bool operator==(const TPoseArray& a, const TPoseArray& b)
    {
        return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin());
    }
    friend bool operator==(const TPoseArray& a, const std::vector<T>& b)
    {
        return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin());
    }

private:
    // Inline, the bytes hold the elements. On the heap, they hold the heap pointer followed by
    // the capacity; `heap` tells which.
    bool OnHeap() const { return heap; }
    T* InlineItems() { return std::launder(reinterpret_cast<T*>(bytes)); }
    const T* InlineItems() const { return std::launder(reinterpret_cast<const T*>(bytes)); }
    T* HeapPointer() const
    {
        T* p;
        std::memcpy(&p, bytes, sizeof p);
        return p;
    }
    size_t HeapCapacity() const
    {
        uint32_t c;
        std::memcpy(&c, bytes + sizeof(T*), sizeof c);
        return c;
    }

    void Grow(size_t n)
    {
        if (n > MaxSize)
            throw std::length_error("TPoseArray: too many elements");
        if (n > capacity())
            Reallocate(std::max(n, 2 * capacity()));
    }

    void Reallocate(size_t n)
    {
        if (n > MaxSize)
            throw std::length_error("TPoseArray: too many elements");
        T* fresh = static_cast<T*>(::operator new(n * sizeof(T)));
        std::memcpy(static_cast<void*>(fresh), data(), count * sizeof(T));
        Release();
        const uint32_t c = static_cast<uint32_t>(n);
        std::memcpy(bytes, &fresh, sizeof fresh);
        std::memcpy(bytes + sizeof(T*), &c, sizeof c);
        heap = true;
    }

    void Assign(const T* values, size_t n)
    {
        if (n > capacity()) {
            count = 0;
            Reallocate(n);
        }
        if (n > 0)
            std::memmove(static_cast<void*>(data()), values, n * sizeof(T));
        count = static_cast<uint16_t>(n);
    }

    void Release()
    {
        if (OnHeap())
            ::operator delete(HeapPointer());
        heap = false;
    }

    void Take(TPoseArray& other)
    {
        std::memcpy(bytes, other.bytes, OnHeapBytes(other));
        count = other.count;
        heap = other.heap;
        other.heap = false;
        other.count = 0;
    }

    static size_t OnHeapBytes(const TPoseArray& a) { return a.heap ? sizeof(T*) + sizeof(uint32_t) : a.count * sizeof(T); }

    alignas(T) unsigned char bytes[Inline * sizeof(T)];
    uint16_t count = 0;
    bool heap = false;
};
