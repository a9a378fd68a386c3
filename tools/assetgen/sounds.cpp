// Synthesis of the six effects: band-limited tones and noise under smooth
// envelopes, each normalised to a peak of -3 dBFS.
#include "sounds.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <initializer_list>

namespace {

constexpr double kTwoPi = 6.28318530717958647692;
constexpr double kPeak = 23197.0;  // 32767 at -3 dB

using Wave = std::vector<double>;

int Frames(double seconds) { return int(seconds * kSampleRate + 0.5); }

// Raised-cosine fades at both ends, so nothing clicks when it starts or stops.
void Fade(Wave& w, double inSeconds, double outSeconds) {
  const int in = std::max(1, Frames(inSeconds)), out = std::max(1, Frames(outSeconds));
  const int n = int(w.size());
  for (int i = 0; i < n; ++i) {
    double g = 1.0;
    if (i < in) g *= 0.5 - 0.5 * std::cos(kTwoPi * 0.5 * i / in);
    if (i >= n - out) g *= 0.5 - 0.5 * std::cos(kTwoPi * 0.5 * (n - 1 - i) / out);
    w[std::size_t(i)] *= g;
  }
}

Samples Normalise(const Wave& w) {
  double peak = 0.0;
  for (const double v : w) peak = std::max(peak, std::fabs(v));
  Samples out(w.size());
  for (std::size_t i = 0; i < w.size(); ++i) out[i] = std::int16_t(std::lround(w[i] / peak * kPeak));
  return out;
}

// A tone of a few harmonics at amplitudes 1/k^falloff (soft square for odd ones).
double Tone(double phase, int harmonics, bool oddOnly, double falloff) {
  double v = 0.0;
  for (int k = 1, used = 0; used < harmonics; ++k) {
    if (oddOnly && k % 2 == 0) continue;
    v += std::sin(phase * k) / std::pow(double(k), falloff);
    ++used;
  }
  return v;
}

struct Noise {
  std::uint32_t state = 12345u;
  double Next() {
    state = state * 1103515245u + 12345u;
    return double((state >> 9) & 0xffffu) / 32768.0 - 1.0;
  }
};

// Appends a note of `seconds` with an exponential decay and short fades.
void Note(Wave& w, double freq, double seconds, double decay, int harmonics) {
  Wave n(std::size_t(Frames(seconds)));
  double phase = 0.0;
  for (std::size_t i = 0; i < n.size(); ++i) {
    const double t = double(i) / kSampleRate;
    n[i] = (Tone(phase, harmonics, false, 1.6) + 0.3 * std::sin(phase * 2.0)) * std::exp(-t * decay);
    phase += kTwoPi * freq / kSampleRate;
  }
  Fade(n, 0.004, 0.03);
  w.insert(w.end(), n.begin(), n.end());
}

struct NoteSpec {
  double freq, seconds, decay;
};

Samples Melody(std::initializer_list<NoteSpec> notes) {
  Wave w;
  for (const NoteSpec& n : notes) Note(w, n.freq, n.seconds, n.decay, 4);
  return Normalise(w);
}

}  // namespace

Samples MakeBlip() {
  Wave w(std::size_t(Frames(0.07)));
  double phase = 0.0;
  for (std::size_t i = 0; i < w.size(); ++i) {
    const double t = double(i) / kSampleRate;
    const double f = 1050.0 + 500.0 * t / 0.07;
    w[i] = Tone(phase, 3, true, 1.5);
    phase += kTwoPi * f / kSampleRate;
  }
  Fade(w, 0.004, 0.025);
  return Normalise(w);
}

Samples MakeFallingTwoNote() {
  return Melody({{659.26, 0.16, 4.0}, {440.0, 0.34, 5.0}});  // E5, A4
}

Samples MakeWhistle() {
  // Two short blasts and a long one: a pea whistle warbles its pitch quickly.
  const double blasts[][2] = {{0.0, 0.16}, {0.24, 0.16}, {0.48, 0.78}};
  Wave w(std::size_t(Frames(1.28)), 0.0);
  Noise noise;
  for (const auto& b : blasts) {
    Wave part(std::size_t(Frames(b[1])));
    double phase = 0.0;
    for (std::size_t i = 0; i < part.size(); ++i) {
      const double t = double(i) / kSampleRate;
      const double f = 2650.0 + 140.0 * std::sin(kTwoPi * 38.0 * t);
      part[i] = std::sin(phase) + 0.18 * std::sin(2.0 * phase) + 0.06 * noise.Next();
      phase += kTwoPi * f / kSampleRate;
    }
    Fade(part, 0.012, 0.03);
    const std::size_t at = std::size_t(Frames(b[0]));
    for (std::size_t i = 0; i < part.size(); ++i) w[at + i] += part[i];
  }
  return Normalise(w);
}

Samples MakeThump() {
  // A low sine falling in pitch, a quick hollow "pock" that small speakers can
  // still carry, and a short burst of dulled noise on the attack.
  Wave w(std::size_t(Frames(0.15)));
  Noise noise;
  double phase = 0.0, pock = 0.0, lowpass = 0.0;
  for (std::size_t i = 0; i < w.size(); ++i) {
    const double t = double(i) / kSampleRate;
    const double f = 80.0 + 120.0 * std::exp(-t * 30.0);
    lowpass += 0.18 * (noise.Next() - lowpass);
    w[i] = std::sin(phase) * std::exp(-t * 22.0) + 0.45 * std::sin(pock) * std::exp(-t * 55.0) +
           0.7 * lowpass * std::exp(-t * 90.0);
    phase += kTwoPi * f / kSampleRate;
    pock += kTwoPi * (430.0 + 200.0 * std::exp(-t * 60.0)) / kSampleRate;
  }
  Fade(w, 0.002, 0.04);
  return Normalise(w);
}

Samples MakeBuzzer() {
  // Two detuned saw tones beat against each other: a harsh, unmistakable "no".
  Wave w(std::size_t(Frames(0.55)));
  double p1 = 0.0, p2 = 0.0;
  for (std::size_t i = 0; i < w.size(); ++i) {
    w[i] = Tone(p1, 24, false, 1.0) + Tone(p2, 24, false, 1.0);
    p1 += kTwoPi * 110.0 / kSampleRate;
    p2 += kTwoPi * 116.5 / kSampleRate;
  }
  Fade(w, 0.01, 0.06);
  return Normalise(w);
}

Samples MakeJingle() {
  return Melody({{523.25, 0.11, 6.0}, {659.26, 0.11, 6.0}, {783.99, 0.11, 6.0}, {1046.5, 0.45, 3.5}});  // C E G C
}

bool WriteWav(const std::string& path, const Samples& samples) {
  std::vector<char> out;
  auto put = [&out](std::uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(char((v >> (8 * i)) & 0xffu));
  };
  const std::uint32_t dataBytes = std::uint32_t(samples.size() * 2);
  out.insert(out.end(), {'R', 'I', 'F', 'F'});
  put(36 + dataBytes, 4);
  out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
  put(16, 4);
  put(1, 2);  // PCM
  put(1, 2);  // mono
  put(kSampleRate, 4);
  put(kSampleRate * 2, 4);
  put(2, 2);
  put(16, 2);
  out.insert(out.end(), {'d', 'a', 't', 'a'});
  put(dataBytes, 4);
  for (const std::int16_t s : samples) put(std::uint16_t(s), 2);
  std::ofstream file(path, std::ios::binary);
  file.write(out.data(), std::streamsize(out.size()));
  return bool(file);
}
