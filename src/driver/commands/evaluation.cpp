// The evaluation: its personality terms, the skill level, the imbalance scale, and the score
// of the game position taken apart by groups.
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "driver/commands/handlers.h"
#include "eval/evaluate.h"
#include "eval/personality.h"
#include "notation/arguments.h"
#include "notation/emit.h"
#include "notation/format.h"
#include "notation/logfiles.h"
#include "platform/files.h"
#include "search/hash.h"
#include "search/iterate.h"
#include "search/search.h"

namespace {

// Set while a personality file is read: its settings are not echoed, and it may not load,
// save or list.
bool loading_personality_file = false;

// 1 when the whole word is a decimal integer within low..high.
bool IsIntegerWord(const char* word, int32_t* value, int32_t low, int32_t high) {
  // Parsed in 64 bits and narrowed only after the range test; as low and high are 32-bit values,
  // the cast cannot lose anything. On failure *value is left untouched.
  int64_t parsed;
  if (!ReadBoundedInteger(word, low, high, &parsed)) return false;
  *value = static_cast<int32_t>(parsed);
  return true;
}

void SetPersonalityTerm(int word_count, const char* const* words) {
  const char* number = word_count > 1 ? words[1] : "0";
  int32_t n = 0;
  // The order matters: the number is checked against the table size before it is used as an index.
  // Slots without a description or a value pointer count as undefined.
  if (!IsIntegerWord(number, &n, 0, kPersonalitySlots - 1) || !PersonalityTermTable[n].description ||
      !PersonalityTermTable[n].value) {
    EmitText(MessageAlways, "ERROR.  evaluation term %s is not defined\n", number);
    return;
  }
  const PersonalityTerm& term = PersonalityTermTable[n];
  // The command word and the term number are not values: "personality 12 5" has three words and
  // gives one value.
  const int given = word_count - 2;
  // Every value is checked before any is stored.
  int32_t values[kLongestPersonalityTerm];
  if (term.type == TermScalar) {
    if (given != 1) {
      EmitText(MessageAlways, "this eval term requires exactly 1 value.\n");
      return;
    }
    const PersonalityTermRange range = RangeOfPersonalityTerm(n);
    if (!IsIntegerWord(words[2], &values[0], range.low, range.high)) {
      PrintDirect("usage:  personality %d <%d-%d>\n", n, range.low, range.high);
      return;
    }
    // Must come before StorePersonalityTerm, while term.value[0] still holds the old value.
    if (!loading_personality_file)
      EmitText(MessageGeneral, "%s old:%d  new:%d\n", PaddedTermDescription(term.description), term.value[0],
               values[0]);
  } else {
    // The exact match also bounds the loop below, for reading words and for filling values. It
    // relies on no term being larger than kLongestPersonalityTerm.
    if (given != term.size) {
      EmitText(MessageAlways, "this eval term (%s [%d]) requires exactly %d values, found %d.\n",
               PaddedTermDescription(term.description), n, term.size, given);
      return;
    }
    for (int i = 0; i < term.size; i++) {
      if (!IsIntegerWord(words[2 + i], &values[i], -kPersonalityWeightLimit, kPersonalityWeightLimit)) {
        PrintDirect("usage:  personality %d <%d values of %d-%d>\n", n, term.size, -kPersonalityWeightLimit,
                    kPersonalityWeightLimit);
        return;
      }
    }
  }
  StorePersonalityTerm(n, values);
  // A file forgets them once, at its end: the pawn cache may be large.
  if (!loading_personality_file) ForgetPawnEvaluations();
}

// Includes the newline and the terminator, so the longest line accepted has 4094 characters before
// its newline.
constexpr int kLineRoom = 4096;
constexpr int kMaxFileWords = 300;

// Splits line in place at blanks and tabs; returns the number of words, of which the first
// room are stored.
int SplitWords(char* line, const char** words, int room) {
  int count = 0;
  char* c = line;
  while (*c) {
    while (*c == ' ' || *c == '\t') *c++ = '\0';
    // Blanks at the end of the line lead here; without this test they would count as one more,
    // empty word.
    if (!*c) break;
    // Words beyond room are still counted though not stored, so the caller can recognise a line
    // with too many: 301 words return 301 while only 300 pointers are valid.
    if (count < room) words[count] = c;
    count++;
    while (*c && *c != ' ' && *c != '\t') c++;
  }
  return count;
}

// 1 when word is "personality" or an abbreviation of it.
bool IsPersonalityWord(const char* word) {
  size_t length = std::strlen(word);
  // strncmp over zero characters reports a match, so the empty word needs its own test. "pers" is
  // accepted; "personalityx" is not, as its last letter meets the terminator.
  return length > 0 && std::strncmp(word, "personality", length) == 0;
}

// A setting of a term: "personality" and a term number (the line already split).
bool IsTermSetting(int word_count, const char* const* words) {
  // Refusing one-word lines first is what allows words[1] to be read below.
  if (word_count < 2 || !IsPersonalityWord(words[0])) return false;
  return std::strcmp(words[1], "list") != 0 && std::strcmp(words[1], "load") != 0 &&
         std::strcmp(words[1], "save") != 0;
}

}  // namespace

// Reads a personality file; only "personality" settings, comments and "exit" are taken.
void LoadPersonalityFile(SearchBlock* block, const char* name) {
  char full[kPersonalityFileNameRoom];
  FILE* file = nullptr;
  if (PersonalityFileName(name, full, sizeof(full))) {
    EmitText(MessageGeneral, "Loading personality file %s\n", full);
    file = OpenFileWithoutWaiting(full, "rb");
  }
  if (!file) {
    PrintDirect("ERROR.  Unable to open %s for reading\n", name);
    return;
  }
  // The check is made on the open descriptor, so it judges the very file that is about to be read,
  // not whatever the name may refer to later.
  if (RefuseCommandFile(fileno(file), full)) {
    std::fclose(file);
    return;
  }
  // Set only after the early returns, so none of them can leave it on; every way out of the loop
  // below leads to the line that clears it.
  loading_personality_file = true;
  static char line[kLineRoom];
  // These pointers lead into line and are good only until the next fgets. Both buffers are static,
  // so a load within a load would overwrite them; the flag keeps that from happening.
  static const char* words[kMaxFileWords];
  int line_number = 0;
  while (std::fgets(line, sizeof(line), file)) {
    line_number++;
    size_t length = std::strlen(line);
    // A full buffer without a newline means the line goes on, unless the file ended exactly there.
    if (length == sizeof(line) - 1 && line[length - 1] != '\n' && !std::feof(file)) {
      // Over-long line: drop its rest instead of reading it as further lines.
      int c;
      while ((c = std::fgetc(file)) != EOF && c != '\n') {
      }
      EmitText(MessageAlways, "ERROR.  %s line %d is too long, skipped\n", full, line_number);
      continue;
    }
    if (char* newline = std::strchr(line, '\n')) *newline = '\0';
    // Everything from "->" on is a remark: "personality 3 5 -> note" is split into just three
    // words.
    if (char* remark = std::strstr(line, "->")) *remark = '\0';
    // Carriage returns become blanks, so files with CR LF line ends do not carry a stray character
    // into the last word.
    for (char* c = line; *c; c++)
      if (*c == '\r') *c = ' ';
    int word_count = SplitWords(line, words, kMaxFileWords);
    // The count comes first: on a blank line words[0] still holds a pointer from an earlier line.
    if (word_count == 0 || words[0][0] == '#') continue;
    if (std::strcmp(words[0], "exit") == 0) break;
    if (word_count > kMaxFileWords || !IsTermSetting(word_count, words)) {
      EmitText(MessageAlways, "ERROR.  %s line %d is not a personality setting, skipped\n", full, line_number);
      continue;
    }
    // With the flag set, the command passes the line on to SetPersonalityTerm whatever its option
    // is.
    RunPersonalityCommand(block, word_count, words);
  }
  loading_personality_file = false;
  // Pawn scores cached under the old terms would otherwise remain in use after the load.
  ForgetPawnEvaluations();
  std::fclose(file);
}

namespace {

struct GroupChange {
  int mg, eg;
};

// Blends the two scores by phase, which must lie in 0..62: 62 gives mg alone and 0 gives eg alone.
// For phase 31, mg 40 and eg 20 the result is (31*20 + 31*40) / 62 = 30.
int Comp(int phase, const GroupChange& change) { return ((62 - phase) * change.eg + phase * change.mg) / 62; }

void SendGroupLine(const char* label, int phase, const GroupChange& white_change, const GroupChange& black_change) {
  // Both sides are already signed from White's point of view, so the first column adds them: 30
  // for White and -20 for Black show as 10.
  const int white_comp = Comp(phase, white_change), black_comp = Comp(phase, black_change);
  EmitText(MessageGeneral, "%s%s  |", label, FormatScoreColumn(white_comp + black_comp, 1));
  EmitText(MessageGeneral, " %s", FormatScoreColumn(white_comp, 1));
  EmitText(MessageGeneral, " %s", FormatScoreColumn(white_change.mg, 1));
  EmitText(MessageGeneral, " %s  |", FormatScoreColumn(white_change.eg, 1));
  EmitText(MessageGeneral, " %s", FormatScoreColumn(black_comp, 1));
  EmitText(MessageGeneral, " %s", FormatScoreColumn(black_change.mg, 1));
  EmitText(MessageGeneral, " %s  |\n", FormatScoreColumn(black_change.eg, 1));
}

// The accumulator change that one side's call makes.
template <typename Call>
GroupChange ChangeOf(SearchBlock* block, Call call) {
  // The accumulators are not reset between calls; taking the difference isolates what this one
  // call added.
  const int mg = block->eval.eval_mg, eg = block->eval.eval_eg;
  call();
  return {block->eval.eval_mg - mg, block->eval.eval_eg - eg};
}

template <typename Call>
void SendSideGroup(SearchBlock* block, const char* label, int phase, Call call) {
  // Black is scored first, as for the pawns, although White's columns are printed first.
  const GroupChange black_change = ChangeOf(block, [&] { call(black); });
  const GroupChange white_change = ChangeOf(block, [&] { call(white); });
  SendGroupLine(label, phase, white_change, black_change);
}

}  // namespace

CommandResult RunScoreCommand(SearchBlock* block, int, const char* const*) {
  // The command overwrites the block's evaluation sums, its state at ply 1 and iterate.root_side,
  // so it has to wait until no search is busy.
  if (SearchIsBusy()) return CommandNotNow;
  const Color side = game.side_to_move;
  const Position& position = block->position;

  EmitText(MessageGeneral, "note: scores are for the white side\n");
  EmitText(MessageGeneral, "                       ");
  EmitText(MessageGeneral, " +-----------white----------+");
  EmitText(MessageGeneral, "-----------black----------+\n");

  block->eval.eval_mg = block->eval.eval_eg = 0;
  ScoreMaterial(block, side);
  EmitText(MessageGeneral, "material.......%s", FormatScoreColumn(block->eval.eval_mg, 1));
  EmitText(MessageGeneral, "  |    comp     mg      eg   |");
  EmitText(MessageGeneral, "    comp     mg      eg   |\n");

  iterate.root_side = side ^ 1;
  // The scoring below works at ply 1, so that ply needs the state of the position at ply 0.
  block->plies.ply_state[1] = block->plies.ply_state[0];
  DetectTrojanPattern(block);
  int total = ScorePosition(block, 1, side, -99999, 99999);
  // ScorePosition answers for the side to move: -35 with Black to move is shown as 35 for White.
  if (side == black) total = -total;

  block->eval.eval_mg = block->eval.eval_eg = 0;
  block->eval.king_tropism[black] = block->eval.king_tropism[white] = 0;
  const int weights = position.material_counts[white][0] + position.material_counts[black][0];
  // Capped so that 62 - phase in Comp cannot become negative: a sum of 70 counts as 62.
  const int phase = weights < 62 ? weights : 62;

  // The pawn structure, computed afresh; its changes are read from the entry.
  PawnHashEntry& entry = block->eval.pawn_entry;
  entry.score_mg = entry.score_eg = 0;
  ScorePawnStructure(block, black);
  const GroupChange black_pawns = {entry.score_mg, entry.score_eg};
  ScorePawnStructure(block, white);
  // The entry now holds both sides, so White's part is what was added after Black's: -12 after the
  // first call and 5 after the second make 17 for White.
  const GroupChange white_pawns = {entry.score_mg - black_pawns.mg, entry.score_eg - black_pawns.eg};
  SendGroupLine("pawns..........", phase, white_pawns, black_pawns);

  SendSideGroup(block, "passed pawns...", phase, [&](Color s) { ScorePassedPawns(block, s); });
  SendSideGroup(block, "knights........", phase, [&](Color s) { ScoreKnights(block, s); });
  SendSideGroup(block, "bishops........", phase, [&](Color s) { ScoreBishops(block, s); });
  SendSideGroup(block, "rooks..........", phase, [&](Color s) { ScoreRooks(block, s); });
  SendSideGroup(block, "queens.........", phase, [&](Color s) { ScoreQueens(block, s); });
  SendSideGroup(block, "kings..........", phase, [&](Color s) { ScoreKings(block, 1, s); });
  // A side whose castle_status is 0 skips the call, which leaves both accumulators unchanged and
  // gives it zeros in this row.
  SendSideGroup(block, "development....", phase, [&](Color s) {
    if (block->plies.ply_state[1].castle_status[s] != 0) ScoreDevelopment(block, 1, s);
  });

  int races = 0;
  // Races are scored only when one side's count in slot 0 is zero and the other side has passed
  // pawns. passed_files comes from the pawn entry, so the pawn step must have run before. In other
  // positions the row shows 0.
  if ((position.material_counts[white][0] == 0 && entry.passed_files[black]) ||
      (position.material_counts[black][0] == 0 && entry.passed_files[white])) {
    const int before = block->eval.eval_eg;
    // One call covers both sides, so the row has a single endgame figure instead of the columns
    // for each side.
    ScorePawnRaces(block, side);
    races = block->eval.eval_eg - before;
  }
  EmitText(MessageGeneral, "pawn races.....%s", FormatScoreColumn(races, 1));
  EmitText(MessageGeneral, "  +--------------------------+--------------------------+\n");
  // This is the full evaluation taken earlier, not the sum of the rows above, so the two need not
  // agree.
  EmitText(MessageGeneral, "total..........%s\n", FormatScoreColumn(total, 1));
  return CommandDone;
}

CommandResult RunPersonalityCommand(SearchBlock* block, int word_count, const char* const* words) {
  // An empty string replaces a missing option, so the comparisons below never receive a null
  // pointer.
  const char* option = word_count > 1 ? words[1] : "";
  const bool from_file = loading_personality_file;
  if (std::strcmp(option, "list") == 0 && word_count == 2 && !from_file) {
    ListPersonalityTerms();
  } else if (std::strcmp(option, "load") == 0 && word_count >= 3 && !from_file) {
    LoadPersonalityFile(block, words[2]);
  } else if (std::strcmp(option, "save") == 0 && word_count == 3 && !from_file) {
    SavePersonalityFile(words[2]);
  } else {
    // Also takes "list", "load" and "save" with an unsuitable word count: "personality save"
    // without a name is reported as an undefined term.
    SetPersonalityTerm(word_count, words);
  }
  return CommandDone;
}

CommandResult RunSkillCommand(SearchBlock*, int word_count, const char* const* words) {
  if (word_count < 2) {
    PrintDirect("usage:  skill <1-100>\n");
    return CommandDone;
  }
  // A level of 100 is the only one from which a change is accepted; with any other level in force
  // the command stops here.
  if (skill_level != 100) {
    PrintDirect("ERROR:  skill can only be changed one time in a game\n");
    return CommandDone;
  }
  int32_t skill = 0;
  if (!IsIntegerWord(words[1], &skill, 1, 100)) {
    PrintDirect("ERROR: skill range is 1-100 only\n");
    PrintDirect("usage:  skill <1-100>\n");
    return CommandDone;
  }
  EmitText(MessageGeneral, "skill level set to %d%%\n", skill);
  SetSkillLevel(skill);
  return CommandDone;
}

CommandResult RunScaleCommand(SearchBlock*, int word_count, const char* const* words) {
  // Without an argument 0 is passed on, so a bare "scale" does the same as "scale 0".
  int32_t percent = 0;
  if (word_count >= 2 && !IsIntegerWord(words[1], &percent, 0, 1000)) {
    PrintDirect("usage:  scale <0-1000>\n");
    return CommandDone;
  }
  ScaleImbalanceTable(percent);
  return CommandDone;
}
