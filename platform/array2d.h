// SPDX-License-Identifier: MIT
// A two-dimensional array indexed [x, y] (first index the column), as data assets store them.
// A default-made array is "missing" (the serializer found none); at() checks its bounds.
#pragma once
#include <stdexcept>
#include <string>
#include <vector>

namespace Engine {

template <class T>
class Array2D {
 public:
  Array2D() = default;
  Array2D(int width, int height, const T& fill = T{}) : width_(width), height_(height), present_(true) {
    if (width < 0 || height < 0) throw std::out_of_range("Array2D dimensions must not be negative");
    data_.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), fill);
  }

  // Makes this a width x height array of `fill`, reusing the storage it has: an array refilled
  // at a size it has held before allocates nothing.
  void Reset(int width, int height, const T& fill = T{}) {
    if (width < 0 || height < 0) throw std::out_of_range("Array2D dimensions must not be negative");
    data_.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), fill);
    width_ = width;
    height_ = height;
    present_ = true;
  }
  // Makes the array missing (as a default-made one), keeping its storage for the next Reset.
  void Release() {
    data_.clear();
    width_ = height_ = 0;
    present_ = false;
  }

  bool IsMissing() const { return !present_; }
  // Length of a dimension: 0 = columns, 1 = rows.
  int GetLength(int dimension) const { return dimension == 0 ? width_ : height_; }

  T& at(int x, int y) { return data_[Index(x, y)]; }
  const T& at(int x, int y) const { return data_[Index(x, y)]; }
  T& operator()(int x, int y) { return at(x, y); }
  const T& operator()(int x, int y) const { return at(x, y); }

  friend bool operator==(const Array2D&, const Array2D&) = default;

 private:
  std::size_t Index(int x, int y) const {
    if (!present_) throw std::out_of_range("Array2D is missing");
    if (x < 0 || y < 0 || x >= width_ || y >= height_)
      throw std::out_of_range("Array2D index [" + std::to_string(x) + ", " + std::to_string(y) + "] outside [" +
                              std::to_string(width_) + ", " + std::to_string(height_) + "]");
    return static_cast<std::size_t>(x) * static_cast<std::size_t>(height_) + static_cast<std::size_t>(y);
  }

  int width_ = 0;
  int height_ = 0;
  bool present_ = false;
  std::vector<T> data_;
};

}  // namespace Engine
