// One batch of particles: those born during one local frame of the last
// lifetime, with the parameters read at the batch's birth time.
#pragma once

#include <cstdint>

#include "module/common/frame_values.h"
#include "module/common/point.h"
#include "sdk/effect_api.h"
#include "module/sim/fractal_table.h"

namespace orbulet {

struct EmissionBatch {
  // Identity and age.
  double age;            // l + frame_fraction, frames
  double life_fraction;  // M = age / E
  int32_t birth_time;    // K
  int32_t seed;          // frame_start - l * local_time_step, wrapping

  // Parameters at K (P1, P2 and d1 one and two frames earlier), in working
  // units, 1/512 turn (directions negated) and 1/30 second.
  double births;         // 16 * Birth Rate
  double radius_x, radius_y;
  Point p0, p1, p2;
  int32_t mode;          // AnimationMode
  double extra;
  double extra_span;     // extra * D
  double gravity;
  double velocity;
  double d0, d1;
  double influence;
  int32_t influence_map;  // InfluenceMap
  double birth_size;
  double size_change;
  double resistance;
  double count;          // candidates: births * ts30

  // Batch preparation.
  double a30, o30;       // current and shutter-open ages, 1/30 second
  double tc, to, gc, go;  // resisted times and gravity terms (not high quality)
  double blob_size;
  double strength;
  FractalTable fractal;  // filled only for a mode that prepares it
};

// Age, life fraction, birth time and seed of batch l.
EmissionBatch StartBatch(const FrameValues& frame, int32_t l);

// The sixteen reads after Birth Rate, in their fixed order, at K (and the
// Producer and Direction one and two frames earlier).
void ReadBatchParameters(const PF_InData* in_data, const FrameValues& frame,
                         EmissionBatch& batch);

// Fractal table, ages, the non-high-quality forces, blob size and strength.
// False when the strength is not positive: the batch is skipped.
bool PrepareBatch(const FrameValues& frame, EmissionBatch& batch);

}  // namespace orbulet
