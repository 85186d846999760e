// The sizes of the transposition table and the pawn-structure cache.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "driver/commands/handlers.h"
#include "notation/arguments.h"
#include "notation/emit.h"
#include "notation/format.h"
#include "search/hash.h"
#include "search/iterate.h"

namespace {

// Handlers for three commands that govern table sizes. Two of them resize the transposition table
// or the pawn cache and then report the size; they answer CommandNotNow while a search is busy.
// The third only stores a node rate and four size limits, which RunLevelCommand puts to use
// through SizeTablesAdaptively when the rate is not zero. Each handler checks its words before
// parsing them and answers a bad one with a usage line.
constexpr const char* kAdaptiveUsage = "usage:  adaptive NPS min max\n";

// A number of nodes per second: a finite decimal number, then only K or M letters.
bool IsNodeRateText(const char* word) {
  char* end = nullptr;
  const double rate = std::strtod(word, &end);
  // An end equal to word means strtod read no number. isfinite turns away "inf" and "nan", which
  // strtod accepts. The strspn test wants nothing but suffix letters after the number, so "2.5M"
  // passes.
  return end != word && std::isfinite(rate) && std::strspn(end, kKiloMegaLetters) == std::strlen(end);
}

}  // namespace

CommandResult RunHashCommand(SearchBlock*, int word_count, const char* const* words) {
  if (SearchIsBusy()) return CommandNotNow;
  if (word_count > 1 && !IsSizeText(words[1], kSizeUnitLetters)) {
    PrintDirect("usage:  hash [<size>[K|M|G]]\n");
    return CommandDone;
  }
  // A failed allocation keeps the table there was; the size line then shows it.
  if (word_count > 1 && ResizeTranspositionTable(ParseSizeText(words[1])) < 0) return CommandDone;
  ReportTranspositionTableSize();
  return CommandDone;
}

CommandResult RunPawnHashCommand(SearchBlock*, int word_count, const char* const* words) {
  if (SearchIsBusy()) return CommandNotNow;
  if (word_count > 1 && !IsSizeText(words[1], kSizeUnitLetters)) {
    PrintDirect("usage:  hashp [<size>[K|M|G]]\n");
    return CommandDone;
  }
  if (word_count > 1 && ResizePawnCache(ParseSizeText(words[1])) < 0) return CommandDone;
  ReportPawnCacheSize();
  return CommandDone;
}

CommandResult RunAdaptiveCommand(SearchBlock*, int word_count, const char* const* words) {
  // Six words are the command itself and its five values. All are checked before the first setting
  // changes, so a bad line leaves the old settings whole.
  bool readable = word_count == 6 && IsNodeRateText(words[1]);
  for (int i = 2; readable && i < word_count; ++i) readable = IsSizeText(words[i], kSizeUnitLetters);
  if (!readable) {
    PrintDirect("%s", kAdaptiveUsage);
    return CommandDone;
  }
  double nps = std::strtod(words[1], nullptr);
  // strtod stops before the suffix, so the factor is applied here: "1.5M" becomes 1500000.
  if (std::strpbrk(words[1], "Kk")) nps *= 1000.0;
  if (std::strpbrk(words[1], "Mm")) nps *= 1000000.0;
  // The range is forced before the cast, because converting a double outside int32_t is undefined.
  // "3000M" is stored as 2147483647.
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
