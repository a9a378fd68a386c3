// The game's sound effects, one row each: its file, its id, and the moments that play it.
#pragma once

// The moments of the game that may make a sound; a row names those that play it.
namespace Cue {
constexpr unsigned GameStarted = 1u << 0;   // the end of start-up
constexpr unsigned ModeButton = 1u << 1;    // the mode button is released
constexpr unsigned ModeSwitched = 1u << 2;  // a tick carried the switch out and a new match began
constexpr unsigned Point = 1u << 3;         // the ball landed and both scores are still below the winning one
constexpr unsigned Header = 1u << 4;        // a head touched the ball
constexpr unsigned Fault = 1u << 5;         // a touch past the limit
constexpr unsigned MatchOver = 1u << 6;     // after the picture in which a score reached the winning one
constexpr unsigned VolumeKey = 1u << 7;     // a volume key is released
}  // namespace Cue

// ROW(id, file, cues, what the player hears, what the game is like without it).
// The ids count from 0 in this order; every effect plays on the one effect channel,
// so a moment played by two rows is heard as the later.
#define PARVONA_SOUNDS(ROW)                                                                                    \
  ROW(ModeSwitch, "data/andar.wav", Cue::ModeButton | Cue::ModeSwitched, "the mode-switch sound",              \
      "switching modes is silent")                                                                             \
  ROW(PointScored, "data/fallo.wav", Cue::Point, "the point sound", "points are silent")                       \
  ROW(MatchOver, "data/fintiempo.wav", Cue::MatchOver, "the match-over sound", "the end of a match is silent") \
  ROW(HeaderHit, "data/cabezazo.wav", Cue::Header, "the header sound", "headers are silent")                   \
  ROW(Fault, "data/fallo2.wav", Cue::Fault, "the fault sound", "faults are silent")                            \
  ROW(GameStart, "data/comienzo.wav", Cue::GameStarted, "the start sound", "the start is silent")

#define PARVONA_SOUND_ID(id, file, cues, hears, without) id,
enum class SoundId : int { PARVONA_SOUNDS(PARVONA_SOUND_ID) };
#undef PARVONA_SOUND_ID

// What the mixer is asked for: 22050 Hz, one channel, 16-bit samples in the machine's
// order, buffers of 128 sample frames (about 5.8 ms, so an effect starts soon after its moment).
constexpr int MixerRate = 22050;
constexpr int MixerChannels = 1;
constexpr int MixerBufferFrames = 128;

struct SoundFile {
  const char* path;     // relative to the game's working directory
  unsigned cues;        // Cue bits
  const char* hears;    // "the point sound"
  const char* without;  // "points are silent"
};

#define PARVONA_SOUND_FILE(id, file, cues, hears, without) {file, cues, hears, without},
inline constexpr SoundFile SoundFiles[] = {PARVONA_SOUNDS(PARVONA_SOUND_FILE)};
#undef PARVONA_SOUND_FILE

constexpr int SoundCount = static_cast<int>(sizeof SoundFiles / sizeof SoundFiles[0]);
