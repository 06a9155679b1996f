// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <stdexcept>
#include <string>

namespace plotter {

// The formula engine's error kinds; Kind() gives the name the plotter uses for them.
class EngineError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
  virtual const char* Kind() const noexcept = 0;
};

// A read past the end of a text, from a malformed formula.
class ERangeError : public EngineError {
 public:
  using EngineError::EngineError;
  const char* Kind() const noexcept override { return "ERangeError"; }
};

// A text that is not a number.
class EConvertError : public EngineError {
 public:
  using EngineError::EngineError;
  const char* Kind() const noexcept override { return "EConvertError"; }
};

class EMathError : public EngineError {
 public:
  using EngineError::EngineError;
  const char* Kind() const noexcept override { return "EMathError"; }
};

class EZeroDivide : public EMathError {
 public:
  using EMathError::EMathError;
  const char* Kind() const noexcept override { return "EZeroDivide"; }
};

class EOverflow : public EMathError {
 public:
  using EMathError::EMathError;
  const char* Kind() const noexcept override { return "EOverflow"; }
};

class EInvalidOp : public EMathError {
 public:
  using EMathError::EMathError;
  const char* Kind() const noexcept override { return "EInvalidOp"; }
};

}  // namespace plotter
