// SPDX-License-Identifier: GPL-3.0-or-later
#include "models/forms/random_source.h"

#include <chrono>
#include <cstdint>

namespace forms {

// Seeds a Qt generator from the system clock's tick count, at construction and on request, folding
// the high half onto the low because the seed holds 32 bits.
ClockRandomSource::ClockRandomSource() { ReseedFromClock(); }

void ClockRandomSource::ReseedFromClock() {
  const auto ticks = std::chrono::system_clock::now().time_since_epoch().count();
  const auto seed = static_cast<std::uint64_t>(ticks);
  generator_.seed(static_cast<quint32>(seed ^ (seed >> 32)));
}

double ClockRandomSource::Next() { return generator_.generateDouble(); }

}  // namespace forms
