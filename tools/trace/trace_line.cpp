// One line of trace output per tick: the whole court state after RunTick.
#include "trace_line.h"

#include <string>

#include "app/context.h"
#include "app/match.h"
#include "court/state_codec.h"

namespace {

// Ids gathered since the last trace line, shared by RecordSound, which appends, and
// PrintTraceLine, which writes and clears them.
std::string pendingSounds;

// Nine significant digits are enough to read back the exact float, so two traces differ in text
// wherever a finite value differs.
void PrintFloat(FILE* out, float value) { std::fprintf(out, " %.9g", static_cast<double>(value)); }

// Seven columns, in the order the header names them for p1 and again for p2.
void PrintPlayer(FILE* out, const Player& p) {
  // The fields are int32_t, which is long in some C libraries (newlib): printed as int.
  std::fprintf(out, " %d %d %d %d %d %d %d", static_cast<int>(p.x), static_cast<int>(p.y), static_cast<int>(p.state),
               static_cast<int>(p.frame), static_cast<int>(p.hitPose), static_cast<int>(p.hitTimer),
               static_cast<int>(p.jumpCounter));
}

}  // namespace

// The names must stay in the order PrintTraceLine writes the values, and both calls need the same
// hash flag for the columns to agree.
void PrintTraceHeader(FILE* out, bool hash) {
  std::fputs(
      "# tick mode ball.state ball.x ball.y ball.vx ball.vy ball.angle ball.speed ball.spin"
      " ball.timer ball.serveX ball.alpha"
      " p1.x p1.y p1.state p1.frame p1.hitPose p1.hitTimer p1.jumpCounter"
      " p2.x p2.y p2.state p2.frame p2.hitPose p2.hitTimer p2.jumpCounter"
      " points1 points2 touches sounds",
      out);
  std::fputs(hash ? " hash\n" : "\n", out);
}

void PrintTraceLine(FILE* out, int64_t tick, const GameContext& ctx, bool hash) {
  const MatchState& m = ctx.match;
  const Ball& b = m.ball;
  std::fprintf(out, "%lld %d %d", static_cast<long long>(tick), static_cast<int>(m.mode), static_cast<int>(b.state));
  for (float value : {b.x, b.y, b.vx, b.vy, b.angle, b.speed, b.spin}) PrintFloat(out, value);
  std::fprintf(out, " %d %d %d", static_cast<int>(b.timer), static_cast<int>(b.serveX), static_cast<int>(b.alpha));
  PrintPlayer(out, m.player1);
  PrintPlayer(out, m.player2);
  // The "-" keeps the sounds column filled on a silent tick, so splitting at spaces gives the same
  // number of fields.
  std::fprintf(out, " %d %d %d %s", static_cast<int>(m.scoreboard.points1), static_cast<int>(m.scoreboard.points2),
               static_cast<int>(m.touchCounter), pendingSounds.empty() ? "-" : pendingSounds.c_str());
  if (hash) std::fprintf(out, " %016llx", static_cast<unsigned long long>(HashState(m)));
  std::fputc('\n', out);
  // Cleared only once written, so a sound appears in one line.
  pendingSounds.clear();
}

// Commas without spaces keep the list one column: ids 3 then 7 give "3,7", and repeats are kept.
void RecordSound(SoundId id) {
  if (!pendingSounds.empty()) pendingSounds += ',';
  pendingSounds += std::to_string(static_cast<int>(id));
}
