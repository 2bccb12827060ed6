// SPDX-License-Identifier: MIT
#pragma once

#include <QList>

#include "kao/randomsource.h"

/** Hands out a fixed sequence of draws; counts reseeds. */
class ScriptedRandom final : public kao::RandomSource {
  public:
    explicit ScriptedRandom(QList<int> draws) : m_draws(std::move(draws)) {}
    void reseed() override { ++reseeds; }
    int draw16() override { return m_draws.isEmpty() ? 0 : m_draws.takeFirst(); }
    int remaining() const { return int(m_draws.size()); }
    int reseeds = 0;

  private:
    QList<int> m_draws;
};
