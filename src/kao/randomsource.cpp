// SPDX-License-Identifier: MIT
#include "kao/randomsource.h"

#include <chrono>

namespace kao {

void ClockRandom::reseed() {
    m_engine.seed(
        std::uint32_t(std::chrono::high_resolution_clock::now().time_since_epoch().count()));
}

int ClockRandom::draw16() {
    return std::uniform_int_distribution<int>(0, 15)(m_engine);
}

}  // namespace kao
