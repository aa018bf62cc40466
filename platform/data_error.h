// SPDX-License-Identifier: MIT
// The one error type of data that does not fit (a level, a designer file, a configuration):
// its message names the file and the field. Light on purpose, for headers.
#pragma once
#include <stdexcept>

namespace Engine {

class DataError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace Engine
