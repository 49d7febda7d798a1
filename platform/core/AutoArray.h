#pragma once
// Automation arrays: one or two dimensions, each with its own declared lower and upper bound.
// The caller dimensions and owns an array; a callee reads and writes its elements in place and never
// redimensions it. Any access outside the bounds, or with the wrong number of subscripts, raises
// run-time error 9 "Subscript out of range". A default-constructed array is not dimensioned.

#include "RuntimeError.h"

#include <cstddef>
#include <memory>
#include <utility>

namespace rt {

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
        dims_ = other.dims_;
        lower_[0] = other.lower_[0]; lower_[1] = other.lower_[1];
        upper_[0] = other.upper_[0]; upper_[1] = other.upper_[1];
        size_ = other.size_;
        data_.reset(size_ ? new T[size_]() : nullptr);
        for (std::size_t i = 0; i < size_; ++i)
            data_[i] = other.data_[i];
        return *this;
    }

    // Dimensions (or redimensions) the array; every element gets T's default value.
    void Dim(long lower, long upper)
    {
        if (upper < lower - 1)
            Raise(ErrSubscript);
        dims_ = 1;
        lower_[0] = lower; upper_[0] = upper;
        lower_[1] = 0; upper_[1] = -1;
        size_ = static_cast<std::size_t>(upper - lower + 1);
        data_.reset(size_ ? new T[size_]() : nullptr);
    }
    void Dim(long lower1, long upper1, long lower2, long upper2)
    {
        if (upper1 < lower1 - 1 || upper2 < lower2 - 1)
            Raise(ErrSubscript);
        dims_ = 2;
        lower_[0] = lower1; upper_[0] = upper1;
        lower_[1] = lower2; upper_[1] = upper2;
        size_ = static_cast<std::size_t>(upper1 - lower1 + 1) * static_cast<std::size_t>(upper2 - lower2 + 1);
        data_.reset(size_ ? new T[size_]() : nullptr);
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

    void Fill(const T &value)
    {
        for (std::size_t i = 0; i < size_; ++i)
            data_[i] = value;
    }

private:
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
