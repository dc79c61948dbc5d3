// The only random source of the simulation: the classic ANSI sample linear
// congruential generator. A batch's generator starts from the batch's seed,
// so a particle gets the same draws in every frame in which it is alive.
#pragma once

#include <cstdint>

namespace orbulet {

class ParticleRandom {
 public:
  // The seed's 32-bit pattern is the first state.
  explicit ParticleRandom(int32_t seed) : state_(static_cast<uint32_t>(seed)) {}

  // 0 to 32767.
  int32_t Next() {
    state_ = state_ * 1103515245u + 12345u;
    return static_cast<int32_t>((state_ >> 16) & 0x7FFFu);
  }

  uint32_t state() const { return state_; }

 private:
  uint32_t state_;
};

}  // namespace orbulet
