/*
 * Prints one report of the engine's settings as general messages: version, memory taken by the
 * tables, time control, and the weights used for the book. ShowEngineInfo only reads the shared
 * settings. Times are held in centiseconds, so they pass through two small helpers that cut them
 * to whole minutes and seconds.
 */
#include "driver/engine_info.h"

#include "book/book.h"
#include "driver/startup.h"
#include "eval/pawn_cache.h"
#include "notation/emit.h"
#include "notation/format.h"
#include "search/hash.h"
#include "search/time.h"
#include "tablebases/cache.h"

namespace {

constexpr int kCentisecondsPerMinute = 6000;
constexpr int kCentisecondsPerSecond = 100;

int Minutes(int centiseconds) { return centiseconds / kCentisecondsPerMinute; }
// Whole seconds left over after the minutes: 9050 centiseconds is 90 seconds, which gives 30 here
// and 1 from Minutes.
int Seconds(int centiseconds) { return (centiseconds / kCentisecondsPerSecond) % 60; }

}  // namespace

void ShowEngineInfo() {
  EmitText(MessageGeneral, "Morvik version %s\n", kVersionText);
  EmitText(MessageGeneral, "hash table memory =      %s bytes.\n",
           FormatSize(hash_tables.tt_bucket_count * sizeof(TranspositionBucket), 1));
  EmitText(MessageGeneral, "pawn hash table memory = %s bytes.\n",
           FormatSize(static_cast<uint64_t>(pawn_table_entries) * sizeof(PawnCacheSlot), 1));
  EmitText(MessageGeneral, "EGTB cache memory =      %s bytes.\n", FormatSize(tablebase_settings.tb_cache_bytes, 1));
  const TimeControl& tc = time_control;
  // Mode 0 has a move count in both controls, mode 1 is one span for the whole game, and any other
  // value is a move-counted control followed by a span for the rest.
  switch (tc.sudden_death_mode) {
    case 0:
      EmitText(MessageGeneral, "%d moves/%d minutes %d seconds primary time control\n", tc.primary_moves,
               Minutes(tc.primary_time), Seconds(tc.primary_time));
      EmitText(MessageGeneral, "%d moves/%d minutes %d seconds secondary time control\n", tc.secondary_moves,
               Minutes(tc.secondary_time), Seconds(tc.secondary_time));
      break;
    case 1:
      EmitText(MessageGeneral, " game/%d minutes primary time control\n", Minutes(tc.primary_time));
      break;
    default:
      EmitText(MessageGeneral, "%d moves/%d minutes primary time control\n", tc.primary_moves, Minutes(tc.primary_time));
      EmitText(MessageGeneral, "game/%d minutes secondary time control\n", Minutes(tc.secondary_time));
      break;
  }
  if (tc.move_increment != 0)
    EmitText(MessageGeneral, "increment %d seconds.\n", tc.move_increment / kCentisecondsPerSecond);
  EmitText(MessageGeneral, "frequency (freq)..............%4.2f\n", frequency_weight);
  EmitText(MessageGeneral, "static evaluation (eval)......%4.2f\n", evaluation_weight);
  EmitText(MessageGeneral, "learning (learn)..............%4.2f\n", learning_weight);
}
