// Sample-rate conversion of sound effects, by libsamplerate's band-limited sinc converter.
#pragma once
#include <vector>

struct SRC_STATE_tag;

// Converts a stream of interleaved float frames at a fixed ratio (output rate
// over input rate), block by block, so that a long sound never needs its
// whole input as floats at once.
class Resampler {
 public:
  Resampler(int channels, double ratio);
  ~Resampler();
  Resampler(const Resampler&) = delete;
  Resampler& operator=(const Resampler&) = delete;

  bool Ok() const { return state_ != nullptr; }
  // Converts frames frames and appends what comes out to out; with last, also
  // what the filter still holds, so that the whole output has the input's
  // length times the ratio. False when the converter fails.
  bool Process(const float* in, long frames, bool last, std::vector<float>& out);

 private:
  SRC_STATE_tag* state_ = nullptr;
  int channels_;
  double ratio_;
};
