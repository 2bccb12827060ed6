// SPDX-License-Identifier: MIT
#pragma once

#include <random>

namespace kao {

/** Where the random face draws from; tests script the draws. */
class RandomSource {
  public:
    virtual ~RandomSource() = default;
    /** Called once at the start of every random face. */
    virtual void reseed() = 0;
    /** A list position 0 to 15, uniformly. */
    virtual int draw16() = 0;
};

/** Uniform draws, reseeded from the clock at every use. */
class ClockRandom final : public RandomSource {
  public:
    void reseed() override;
    int draw16() override;

  private:
    std::mt19937 m_engine;
};

}  // namespace kao
