// Sample-rate conversion of sound effects, by libsamplerate's band-limited sinc converter.
#include "formats/resample.h"

#include <samplerate.h>

namespace {

// Every sinc converter of the library gives 97 dB of signal to noise, beyond
// what 16-bit output holds; the fastest keeps 80% of the band (8.8 kHz at
// 22050 Hz), plenty for effects, at 2.5 times the medium one's speed: it runs
// at start-up, on a handheld without a floating-point unit.
constexpr int Converter = SRC_SINC_FASTEST;
constexpr long BufferSamples = 4096;

}  // namespace

Resampler::Resampler(int channels, double ratio) : channels_(channels), ratio_(ratio) {
  int error = 0;
  if (src_is_valid_ratio(ratio)) state_ = src_new(Converter, channels, &error);
}

Resampler::~Resampler() {
  if (state_) src_delete(state_);
}

bool Resampler::Process(const float* in, long frames, bool last, std::vector<float>& out) {
  if (!state_) return false;
  float buffer[BufferSamples];
  for (;;) {
    SRC_DATA d{};
    d.data_in = in;
    d.input_frames = frames;
    d.data_out = buffer;
    d.output_frames = BufferSamples / channels_;
    d.end_of_input = last ? 1 : 0;
    d.src_ratio = ratio_;
    if (src_process(state_, &d) != 0) return false;
    out.insert(out.end(), buffer, buffer + d.output_frames_gen * channels_);
    in += d.input_frames_used * channels_;
    frames -= d.input_frames_used;
    if (frames == 0 && (!last || d.output_frames_gen == 0)) return true;
    if (d.input_frames_used == 0 && d.output_frames_gen == 0) return false;
  }
}
