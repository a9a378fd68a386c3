// One line of trace output per tick: the whole court state after RunTick.
#include "trace_line.h"

#include <string>

#include "app/context.h"
#include "app/match.h"
#include "app/scoreboard.h"
#include "court/ball.h"
#include "court/player.h"

namespace {

std::string pendingSounds;

void PrintFloat(FILE* out, float value) { std::fprintf(out, " %.9g", static_cast<double>(value)); }

void PrintPlayer(FILE* out, const Player& p) {
  // The fields are int32_t, which is long in some C libraries (newlib): printed as int.
  std::fprintf(out, " %d %d %d %d %d %d %d", static_cast<int>(p.x), static_cast<int>(p.y), static_cast<int>(p.state),
               static_cast<int>(p.frame), static_cast<int>(p.hitPose), static_cast<int>(p.hitTimer),
               static_cast<int>(p.jumpCounter));
}

}  // namespace

void PrintTraceHeader(FILE* out) {
  std::fputs(
      "# tick mode ball.state ball.x ball.y ball.vx ball.vy ball.angle ball.speed ball.spin"
      " ball.timer ball.serveX ball.alpha"
      " p1.x p1.y p1.state p1.frame p1.hitPose p1.hitTimer p1.jumpCounter"
      " p2.x p2.y p2.state p2.frame p2.hitPose p2.hitTimer p2.jumpCounter"
      " points1 points2 touches sounds\n",
      out);
}

void PrintTraceLine(FILE* out, int64_t tick, const GameContext& ctx) {
  const Ball& b = *ctx.ball;
  std::fprintf(out, "%lld %d %d", static_cast<long long>(tick), static_cast<int>(currentMode),
               static_cast<int>(b.state));
  for (float value : {b.x, b.y, b.vx, b.vy, b.angle, b.speed, b.spin}) PrintFloat(out, value);
  std::fprintf(out, " %d %d %d", static_cast<int>(b.timer), static_cast<int>(b.serveX), static_cast<int>(b.alpha));
  PrintPlayer(out, *ctx.player1);
  PrintPlayer(out, *ctx.player2);
  std::fprintf(out, " %d %d %d %s\n", static_cast<int>(ctx.scoreboard->points1),
               static_cast<int>(ctx.scoreboard->points2), static_cast<int>(touchCounter),
               pendingSounds.empty() ? "-" : pendingSounds.c_str());
  pendingSounds.clear();
}

void RecordSound(SoundId id) {
  if (!pendingSounds.empty()) pendingSounds += ',';
  pendingSounds += std::to_string(static_cast<int>(id));
}
