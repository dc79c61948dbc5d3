// Preparing the input layer for a render and assembling outputs.
#pragma once

#include <memory>

#include "host/core/session/owned_world.h"

namespace host {

// The same image at another depth: 8 to 16 bits as (b * 32768 + 128) / 255,
// 8 bits to float as b / 255; 16 or float to 8 bits rounded to nearest (float
// clamped to 0..1); 16 bits to float as v / 32768; float to 16 bits as
// v * 32768 rounded and clamped.
OwnedWorld ConvertDepth(const OwnedWorld& source, Depth depth);

// The image as a host hands it to a downsampled render: each side scaled by
// num / den and rounded up, each pixel the nearest source pixel
// (x * den / num, truncated). Origin 0, 0.
OwnedWorld Downsample(const OwnedWorld& source, PF_RationalScale x,
                      PF_RationalScale y);

// A transparent world of width x height at origin 0, 0 with `part` copied in
// at part's origin (clipped): how a smart render's output rectangle is
// compared with a plain render's whole frame. Its pixels come from `pool`
// (fresh memory when null); only those outside `part` are cleared.
OwnedWorld ComposeIntoFrame(const OwnedWorld& part, A_long width, A_long height,
                            const std::shared_ptr<BufferPool>& pool = nullptr);

}  // namespace host
