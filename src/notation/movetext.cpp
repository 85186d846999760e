/*
 * Translates between move words and the texts people type or read. Parsing turns a text into a
 * filter of required properties, runs the side's collected moves or the prepared list through it,
 * and accepts the text only when exactly one move is left. Formatting relies on the same parser:
 * it tries short texts in order of length and keeps the first that reads back as the move in
 * question. Both therefore need the block to hold, at the given ply, the position in which the
 * move is to be played.
 */
#include "notation/movetext.h"

#include <cstring>

#include "board/board.h"
#include "notation/emit.h"

int long_notation = 0;
MoveWord prepared_moves[kPreparedMoveRoom];
int prepared_move_count = 0;

namespace {

// Indexed by piece type, in the same order as the pairs of the input tables.
const char output_piece_letters[] = " PNBRQK";
// Input letters: index / 2 is the piece type; a blank reads as none.
const char input_piece_letters[] = "  PpNnBbRrQqKk";
// A leading letter: no lower-case b, so a first "b" is the b-file.
const char leading_piece_letters[] = "  PpNnBBRrQqKk";

// Piece type of a letter in a table, or -1 when the letter is not in it.
int LookUpLetter(const char* table, char c) {
  // strchr also finds the terminator, so without this test the end of a text would read as type 7
  // instead of -1.
  if (c == 0) return -1;
  const char* found = strchr(table, c);
  return found ? static_cast<int>(found - table) / 2 : -1;
}

bool IsFileLetter(char c) { return c >= 'a' && c <= 'h'; }
bool IsRankDigit(char c) { return c >= '1' && c <= '8'; }

// What a text asks of the move it names; -1 for a part not given.
struct MoveFilter {
  int piece = -1;
  int from_file = -1, from_rank = -1;
  int to_file = -1, to_rank = -1;
  int promote = 0;  // always compared: a text without a letter names no promotion
  bool capture = false;
  bool check = false;
};

// Captures, then quiet moves, of side at ply (or the prepared list); returns the count.
int CollectCandidates(SearchBlock* block, int ply, Color side, int use_prepared, MoveWord* list) {
  if (use_prepared) {
    // The count is clamped so that the copy stays inside both arrays.
    int count = prepared_move_count;
    if (count < 0) count = 0;
    if (count > kPreparedMoveRoom) count = kPreparedMoveRoom;
    memcpy(list, prepared_moves, count * sizeof(MoveWord));
    return count;
  }
  // The quiet moves are appended where the captures end, so the list has no gap.
  MoveWord* end = CollectCaptures(block, ply, side, list);
  end = CollectQuietMoves(block, ply, side, end);
  return static_cast<int>(end - list);
}

// 1 when the move leaves side's king safe (and, when asked, gives check).
bool PassesBoardTests(SearchBlock* block, int ply, MoveWord move, Color side, bool need_check) {
  // The check test counts mate as well, since any result but 0 passes.
  if (!LeavesKingSafe(block, ply, move, side)) return false;
  return !need_check || CheckMadeByMove(block, ply, move, side) != 0;
}

// Keeps the candidates that satisfy filter; returns how many are left, the first in *found.
int FilterCandidates(SearchBlock* block, int ply, Color side, const MoveFilter& filter, int use_prepared,
                     MoveWord* found) {
  // Sized for the larger of the two sources, as either may fill it.
  MoveWord list[kPreparedMoveRoom > kMaxMovesPerPosition ? kPreparedMoveRoom : kMaxMovesPerPosition];
  int count = CollectCandidates(block, ply, side, use_prepared, list);
  int left = 0;
  for (int i = 0; i < count; i++) {
    MoveWord m = list[i];
    if (m == 0) continue;
    Square from = MoveFrom(m), to = MoveTo(m);
    if (filter.piece >= 0 && MovePiece(m) != filter.piece) continue;
    if (filter.from_file >= 0 && FileOf(from) != filter.from_file) continue;
    // Only a typed "x" demands a capture; "Nd5" also matches a knight taking on d5.
    if (filter.capture && MoveCaptured(m) == 0) continue;
    if (MovePromote(m) != filter.promote) continue;
    if (filter.from_rank >= 0 && RankOf(from) != filter.from_rank) continue;
    if (filter.to_file >= 0 && FileOf(to) != filter.to_file) continue;
    if (filter.to_rank >= 0 && RankOf(to) != filter.to_rank) continue;
    // Prepared moves are taken as they stand, so a typed "+" is not tested for them.
    if (!use_prepared && !PassesBoardTests(block, ply, m, side, filter.check)) continue;
    // Only the first match is kept, so *found names the move for certain only when the result is
    // 1.
    if (left == 0) *found = m;
    left++;
  }
  return left;
}

// The message serves as the format string and must hold one %s for the text.
void ReportParseFailure(int silent, const char* message, const char* text) {
  if (!silent) EmitText(MessageAlways, message, text);
}

// Reads castling, or SAN's piece, origin, capture, target and promotion into filter.
// Returns 0 when the text cannot be read as a move at all.
int ReadSanText(char* buffer, Color side, MoveFilter& filter) {
  // Castling is compared as a whole text before the cutting below starts. It returns before the
  // "+" is looked at, so a check sign on castling is accepted untested.
  static const char* const king_side[] = {"o-o", "o-o+", "O-O", "O-O+", "0-0", "0-0+"};
  static const char* const queen_side[] = {"o-o-o", "o-o-o+", "O-O-O", "O-O-O+", "0-0-0", "0-0-0+"};
  int home_rank = side == white ? 0 : 7;
  for (const char* form : king_side)
    if (strcmp(buffer, form) == 0) {
      filter.piece = king;
      filter.from_file = 4, filter.from_rank = home_rank;
      filter.to_file = 6, filter.to_rank = home_rank;
      return 1;
    }
  for (const char* form : queen_side)
    if (strcmp(buffer, form) == 0) {
      filter.piece = king;
      filter.from_file = 4, filter.from_rank = home_rank;
      filter.to_file = 2, filter.to_rank = home_rank;
      return 1;
    }
  // "bb5" is read as a bishop move to b5, while "bxc3" and "bc3" stay pawn moves from the b-file.
  if (buffer[0] == 'b' && buffer[1] == 'b') buffer[0] = 'B';
  if (char* plus = strchr(buffer, '+')) {
    *plus = 0;
    filter.check = true;
  }
  int length = static_cast<int>(strlen(buffer));
  if (char* equals = strchr(buffer, '=')) {
    int promote = LookUpLetter(input_piece_letters, equals[1]);
    // A "=" with nothing or an unknown letter after it makes the whole text unreadable.
    if (promote < 0) return 0;
    filter.promote = promote;
    *equals = 0;
    length = static_cast<int>(equals - buffer);
  } else if (length > 0) {
    // Without "=" a final piece letter names the promotion: "e8Q" gives the queen and leaves "e8".
    // A final blank reads as type 0 and is simply dropped.
    int promote = LookUpLetter(input_piece_letters, buffer[length - 1]);
    if (promote >= 0) {
      filter.promote = promote;
      buffer[--length] = 0;
    }
  }
  // The target is taken from the end because what stands before it varies. "Nbxd7" gives up the 7
  // and the d here, then N as the piece, x as the capture, and the b left over becomes the origin
  // file.
  if (length > 0 && IsRankDigit(buffer[length - 1])) {
    filter.to_rank = buffer[--length] - '1';
    buffer[length] = 0;
  }
  if (length > 0 && IsFileLetter(buffer[length - 1])) {
    filter.to_file = buffer[--length] - 'a';
    buffer[length] = 0;
  }
  // Pawn is the default, replaced only by a leading letter; "e4" is used up at this point.
  filter.piece = pawn;
  if (length == 0) return 1;
  char* rest = buffer;
  int piece = LookUpLetter(leading_piece_letters, rest[0]);
  if (piece >= 0) {
    // A leading blank is found in the table as none; it is skipped and the pawn stays.
    if (piece != none) filter.piece = piece;
    rest++;
    length--;
  }
  if (length > 0 && rest[length - 1] == 'x') {
    filter.capture = true;
    rest[--length] = 0;
  }
  if (length == 0) return 1;
  if (IsFileLetter(rest[0])) {
    filter.from_file = rest[0] - 'a';
    // Two characters left are a full origin square, as the "g1" of "Ng1f3".
    if (length == 2) {
      if (!IsRankDigit(rest[1])) return 0;
      filter.from_rank = rest[1] - '1';
    }
  } else if (IsRankDigit(rest[0])) {
    filter.from_rank = rest[0] - '1';
  } else {
    return 0;
  }
  return 1;
}

// "+" for a move that checks, "#" when it also leaves the opponent no reply.
const char* CheckMark(SearchBlock* block, MoveWord move, int ply, Color side) {
  static const char* const kMarks[3] = {"", "+", "#"};
  // The result is used directly as an index, so it must be 0, 1 or 2.
  return kMarks[CheckMadeByMove(block, ply, move, side)];
}

// 1 when text, read silently at the same ply, names exactly this move.
int NamesOnly(SearchBlock* block, char* text, MoveWord move, int ply, Color side) {
  // The parser returns 0 for no match and for several, so equality with a move that is not 0
  // proves the text unique.
  return ParseMoveText(block, text, ply, side, 1, 0) == move;
}

}  // namespace

// Writes the long form first and replaces it only when a shorter one reads back as the same move.
// The result lies in a static buffer that the next call overwrites.
const char* FormatMoveText(SearchBlock* block, MoveWord move, int ply, Color side) {
  static char text[16];
  static char long_form[16];
  if (move == 0) {
    strcpy(text, "null");
    return text;
  }
  Square from = MoveFrom(move), to = MoveTo(move);
  PieceType piece = MovePiece(move);
  // A king moving two squares is castling; the target square then tells which side.
  if (piece == king && (to - from == 2 || from - to == 2)) {
    strcpy(text, (to == C1 && side == white) || (to == C8 && side == black) ? "O-O-O" : "O-O");
  } else {
    char from_file = static_cast<char>('a' + FileOf(from)), from_rank = static_cast<char>('1' + RankOf(from));
    char to_file = static_cast<char>('a' + FileOf(to)), to_rank = static_cast<char>('1' + RankOf(to));
    const char* capture = MoveCaptured(move) ? "x" : "";
    char promotion[3] = "";
    if (MovePromote(move)) {
      promotion[0] = '=';
      promotion[1] = output_piece_letters[MovePromote(move)];
      promotion[2] = 0;
    }
    // For a pawn the string is empty, so the formats below need no case of their own.
    char letter[2] = {piece == pawn ? '\0' : output_piece_letters[piece], '\0'};
    snprintf(long_form, sizeof long_form, "%s%c%c%s%c%c%s", letter, from_file, from_rank, capture, to_file,
             to_rank, promotion);
    strcpy(text, long_form);
    // A positive long_notation keeps the long form, such as "Ng1xf3".
    if (long_notation <= 0) {
      char trial[16];
      bool found = false;
      if (piece == pawn) {
        if (!MoveCaptured(move)) {
          snprintf(trial, sizeof trial, "%c%c%s", to_file, to_rank, promotion);
          found = NamesOnly(block, trial, move, ply, side);
          if (!found) {
            snprintf(trial, sizeof trial, "%c%c%c%s", from_file, to_file, to_rank, promotion);
            found = NamesOnly(block, trial, move, ply, side);
          }
        } else {
          snprintf(trial, sizeof trial, "%cx%c%c%s", from_file, to_file, to_rank, promotion);
          found = NamesOnly(block, trial, move, ply, side);
        }
      } else {
        // Tries "Nf3", then "Ngf3", then "N1f3". If other knights defeat all three, the long form
        // "Ng1f3" remains.
        snprintf(trial, sizeof trial, "%s%s%c%c", letter, capture, to_file, to_rank);
        found = NamesOnly(block, trial, move, ply, side);
        if (!found) {
          snprintf(trial, sizeof trial, "%s%c%s%c%c", letter, from_file, capture, to_file, to_rank);
          found = NamesOnly(block, trial, move, ply, side);
        }
        if (!found) {
          snprintf(trial, sizeof trial, "%s%c%s%c%c", letter, from_rank, capture, to_file, to_rank);
          found = NamesOnly(block, trial, move, ply, side);
        }
      }
      if (found) strcpy(text, trial);
    }
  }
  // Added last, so the trial texts are parsed without a check mark.
  strcat(text, CheckMark(block, move, ply, side));
  return text;
}

MoveWord ParseMoveText(SearchBlock* block, char* text, int ply, Color side, int silent, int use_prepared) {
  // The marks are cut in the caller's own text, which is why it has to be writable.
  if (char* mark = strchr(text, '!')) *mark = 0;
  if (char* mark = strchr(text, '?')) *mark = 0;
  if (text[0] == 0) return 0;
  // Each test guards the next: a text that ends early fails at its terminator and nothing beyond
  // is read.
  if (IsFileLetter(text[0]) && IsRankDigit(text[1]) && IsFileLetter(text[2]) && IsRankDigit(text[3]))
    return ParseCoordinateMove(block, text, ply, side, silent, use_prepared);
  char buffer[kMoveTextLimit + 1];
  MoveFilter filter;
  if (strlen(text) > kMoveTextLimit) {
    ReportParseFailure(silent, "Illegal move (unrecognizable): %s\n", text);
    return 0;
  }
  // ReadSanText cuts its buffer to pieces; working on a copy keeps text whole for the failure
  // message.
  strcpy(buffer, text);
  // A mate mark is accepted without being tested.
  if (char* mate = strchr(buffer, '#')) *mate = 0;
  if (!ReadSanText(buffer, side, filter)) {
    ReportParseFailure(silent, "Illegal move (unrecognizable): %s\n", text);
    return 0;
  }
  MoveWord found = 0;
  int left = FilterCandidates(block, ply, side, filter, use_prepared, &found);
  if (left == 1) return found;
  ReportParseFailure(silent, left == 0 ? "Illegal move: %s\n" : "Illegal move (ambiguous): %s\n", text);
  return 0;
}

// Returns 0 when the text names no move or more than one.
int ParseMovePiece(SearchBlock* block, char* text, int ply, Color side) {
  MoveWord move = ParseMoveText(block, text, ply, side, 1, 0);
  return move ? MovePiece(move) : 0;
}

MoveWord ParseCoordinateMove(SearchBlock* block, const char* text, int ply, Color side, int silent,
                             int use_prepared) {
  if (text[0] == 0) return 0;
  // The length tests come first in the condition, so the four characters are known to exist before
  // they are examined.
  size_t length = strnlen(text, kMoveTextLimit + 1);
  if (length > kMoveTextLimit || length < 4 || !IsFileLetter(text[0]) || !IsRankDigit(text[1]) ||
      !IsFileLetter(text[2]) || !IsRankDigit(text[3])) {
    ReportParseFailure(silent, "Illegal move: %s\n", text);
    return 0;
  }
  MoveFilter filter;
  filter.from_file = text[0] - 'a', filter.from_rank = text[1] - '1';
  filter.to_file = text[2] - 'a', filter.to_rank = text[3] - '1';
  int promote = 0;
  // Accepts "e7e8=q" and "e7e8q"; a blank ends the move, and whatever follows it is ignored.
  if (text[4] == '=')
    promote = LookUpLetter(input_piece_letters, text[5]);
  else if (text[4] != 0 && text[4] != ' ')
    promote = LookUpLetter(input_piece_letters, text[4]);
  MoveWord found = 0;
  int left = 0;
  // An unknown promotion letter skips the search, leaving left at 0 so the text is refused. The
  // piece stays open in the filter, since the origin square settles it; castling is typed as the
  // king's move, "e1g1".
  if (promote >= 0) {
    filter.promote = promote;
    left = FilterCandidates(block, ply, side, filter, use_prepared, &found);
  }
  if (left == 1) return found;
  ReportParseFailure(silent, "Illegal move: %s\n", text);
  return 0;
}
