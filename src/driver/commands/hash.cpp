// The sizes of the transposition table and the pawn-structure cache.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "driver/commands/handlers.h"
#include "notation/arguments.h"
#include "notation/emit.h"
#include "notation/format.h"
#include "search/hash.h"
#include "search/iterate.h"

CommandResult RunHashCommand(SearchBlock*, int word_count, const char* const* words) {
  if (SearchIsBusy()) return CommandNotNow;
  // A failed allocation keeps the table there was; the size line then shows it.
  if (word_count > 1 && ResizeTranspositionTable(ParseSizeText(words[1])) < 0) return CommandDone;
  ReportTranspositionTableSize();
  return CommandDone;
}

CommandResult RunPawnHashCommand(SearchBlock*, int word_count, const char* const* words) {
  if (SearchIsBusy()) return CommandNotNow;
  if (word_count > 1 && ResizePawnCache(ParseSizeText(words[1])) < 0) return CommandDone;
  ReportPawnCacheSize();
  return CommandDone;
}

CommandResult RunAdaptiveCommand(SearchBlock*, int word_count, const char* const* words) {
  if (word_count != 6) {
    PrintDirect("usage:  adaptive NPS min max\n");
    return CommandDone;
  }
  double nps = std::strtod(words[1], nullptr);
  if (std::strpbrk(words[1], "Kk")) nps *= 1000.0;
  if (std::strpbrk(words[1], "Mm")) nps *= 1000000.0;
  if (nps < 0) nps = 0;
  if (nps > INT32_MAX) nps = INT32_MAX;
  adaptive_nps = static_cast<int32_t>(nps);
  adaptive_hash_min = ParseSizeText(words[2]);
  adaptive_hash_max = ParseSizeText(words[3]);
  adaptive_pawn_min = ParseSizeText(words[4]);
  adaptive_pawn_max = ParseSizeText(words[5]);
  EmitText(MessageGeneral, "adaptive estimated NPS =  %s\n", FormatSize(static_cast<uint32_t>(adaptive_nps), 0));
  EmitText(MessageGeneral, "adaptive minimum hsize =  %s\n", FormatSize(adaptive_hash_min, 1));
  EmitText(MessageGeneral, "adaptive maximum hsize =  %s\n", FormatSize(adaptive_hash_max, 1));
  EmitText(MessageGeneral, "adaptive minimum psize =  %s\n", FormatSize(adaptive_pawn_min, 1));
  EmitText(MessageGeneral, "adaptive maximum psize =  %s\n", FormatSize(adaptive_pawn_max, 1));
  return CommandDone;
}
