#pragma once
// Automation arrays: one or two dimensions, each with its own declared lower and upper bound.
// The caller dimensions and owns an array; a callee reads and writes its elements in place and never
// redimensions it. Any access outside the bounds, or with the wrong number of subscripts, raises
// run-time error 9 "Subscript out of range". A default-constructed array is not dimensioned.
// An array larger than MaxArrayBytes, or one the memory cannot hold, raises run-time error 7 "Out of
// memory" when it is dimensioned, and the array keeps what it held before.

#include "RuntimeError.h"

#include <cstddef>
#include <memory>
#include <new>
#include <utility>

namespace rt {

// The most one array may hold, in bytes (2 GiB, as in the 32-bit automation runtime).
inline constexpr double MaxArrayBytes = 2147483648.0;

template <typename T>
class AutoArray {
public:
    AutoArray() = default;
    AutoArray(long lower, long upper) { Dim(lower, upper); }
    AutoArray(long lower1, long upper1, long lower2, long upper2) { Dim(lower1, upper1, lower2, upper2); }

    AutoArray(const AutoArray &other) { *this = other; }
    // A moved-from array is missing (not dimensioned), so using it raises error 9.
    AutoArray(AutoArray &&other) noexcept { *this = std::move(other); }
    AutoArray &operator=(AutoArray &&other) noexcept
    {
        if (this == &other)
            return *this;
        dims_ = other.dims_;
        lower_[0] = other.lower_[0]; lower_[1] = other.lower_[1];
        upper_[0] = other.upper_[0]; upper_[1] = other.upper_[1];
        size_ = other.size_;
        data_ = std::move(other.data_);
        other.dims_ = 0;
        other.size_ = 0;
        return *this;
    }
    AutoArray &operator=(const AutoArray &other)
    {
        if (this == &other)
            return *this;
        std::unique_ptr<T[]> data = Allocate(other.size_);
        for (std::size_t i = 0; i < other.size_; ++i)
            data[i] = other.data_[i];
        dims_ = other.dims_;
        lower_[0] = other.lower_[0]; lower_[1] = other.lower_[1];
        upper_[0] = other.upper_[0]; upper_[1] = other.upper_[1];
        size_ = other.size_;
        data_ = std::move(data);
        return *this;
    }

    // Dimensions (or redimensions) the array; every element gets T's default value.
    void Dim(long lower, long upper)
    {
        const std::size_t size = Count(Extent(lower, upper), 1.0);
        std::unique_ptr<T[]> data = Allocate(size);
        dims_ = 1;
        lower_[0] = lower; upper_[0] = upper;
        lower_[1] = 0; upper_[1] = -1;
        size_ = size;
        data_ = std::move(data);
    }
    void Dim(long lower1, long upper1, long lower2, long upper2)
    {
        const double rows = Extent(lower1, upper1), columns = Extent(lower2, upper2);
        const std::size_t size = Count(rows, columns);
        std::unique_ptr<T[]> data = Allocate(size);
        dims_ = 2;
        lower_[0] = lower1; upper_[0] = upper1;
        lower_[1] = lower2; upper_[1] = upper2;
        size_ = size;
        data_ = std::move(data);
    }
    // Forgets the dimensions: the array is missing again.
    void Erase()
    {
        dims_ = 0;
        size_ = 0;
        data_.reset();
    }

    bool IsDimensioned() const { return dims_ != 0; }
    int Dimensions() const { return dims_; }
    // LBound / UBound: dimension 1 or 2; error 9 for a missing dimension.
    long LBound(int dimension = 1) const { checkDimension(dimension); return lower_[dimension - 1]; }
    long UBound(int dimension = 1) const { checkDimension(dimension); return upper_[dimension - 1]; }
    std::size_t size() const { return size_; }

    T &operator()(long i) { return data_[index(i)]; }
    const T &operator()(long i) const { return data_[index(i)]; }
    T &operator()(long i, long j) { return data_[index(i, j)]; }
    const T &operator()(long i, long j) const { return data_[index(i, j)]; }

    // Elements first to last of a one-dimensional array: their start, after one check that all of them
    // exist (error 9 otherwise).
    T *Run(long first, long last)
    {
        if (last < first)
            Raise(ErrSubscript);
        (void)index(last);
        return data_.get() + index(first);
    }
    const T *Run(long first, long last) const { return const_cast<AutoArray *>(this)->Run(first, last); }
    // Elements (i, first) to (i, last) of a two-dimensional array, one row of them: the first one, after one
    // check that all of them exist (error 9 otherwise); the next is Stride() elements further on.
    T *Row(long i, long first, long last)
    {
        if (last < first)
            Raise(ErrSubscript);
        (void)index(i, last);
        return data_.get() + index(i, first);
    }
    const T *Row(long i, long first, long last) const { return const_cast<AutoArray *>(this)->Row(i, first, last); }
    // The distance from (i, j) to (i, j + 1) of a two-dimensional array, in elements.
    std::ptrdiff_t Stride() const { return static_cast<std::ptrdiff_t>(upper_[0] - lower_[0] + 1); }

    // Elements (first, j) to (last, j) of a two-dimensional array lie side by side (the first subscript
    // varies fastest): their start, after one check that all of them exist (error 9 otherwise).
    T *Run(long first, long last, long j)
    {
        if (last < first)
            Raise(ErrSubscript);
        (void)index(last, j);
        return data_.get() + index(first, j);
    }
    const T *Run(long first, long last, long j) const { return const_cast<AutoArray *>(this)->Run(first, last, j); }

    void Fill(const T &value)
    {
        for (std::size_t i = 0; i < size_; ++i)
            data_[i] = value;
    }

private:
    // The number of elements between two bounds (counted in a double, which cannot overflow here).
    static double Extent(long lower, long upper)
    {
        const double extent = static_cast<double>(upper) - static_cast<double>(lower) + 1.0;
        if (extent < 0.0)
            Raise(ErrSubscript);
        return extent;
    }
    static std::size_t Count(double rows, double columns)
    {
        const double count = rows * columns;
        if (count * static_cast<double>(sizeof(T)) > MaxArrayBytes)
            Raise(ErrOutOfMemory);
        return static_cast<std::size_t>(count);
    }
    // Zeroed (default-valued) storage; running out of memory is error 7.
    static std::unique_ptr<T[]> Allocate(std::size_t size)
    {
        if (size == 0)
            return nullptr;
        try {
            return std::unique_ptr<T[]>(new T[size]());
        } catch (const std::bad_alloc &) {
            Raise(ErrOutOfMemory);
        }
    }

    void checkDimension(int dimension) const
    {
        if (dimension < 1 || dimension > dims_)
            Raise(ErrSubscript);
    }
    std::size_t index(long i) const
    {
        if (dims_ != 1 || i < lower_[0] || i > upper_[0])
            Raise(ErrSubscript);
        return static_cast<std::size_t>(i - lower_[0]);
    }
    std::size_t index(long i, long j) const
    {
        if (dims_ != 2 || i < lower_[0] || i > upper_[0] || j < lower_[1] || j > upper_[1])
            Raise(ErrSubscript);
        const auto rows = static_cast<std::size_t>(upper_[0] - lower_[0] + 1);
        // Column-major like the automation runtime: the first subscript varies fastest.
        return static_cast<std::size_t>(i - lower_[0]) + rows * static_cast<std::size_t>(j - lower_[1]);
    }

    int dims_ = 0;
    long lower_[2] = {0, 0};
    long upper_[2] = {-1, -1};
    std::size_t size_ = 0;
    std::unique_ptr<T[]> data_;
};

using DoubleArray = AutoArray<double>;
using BoolArray = AutoArray<bool>;
using IntArray = AutoArray<short>;   // 16-bit Integer
using LongArray = AutoArray<int>;    // 32-bit Long

} // namespace rt
