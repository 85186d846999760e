// Setting up positions: the start array, FEN text, the set-up checks, and writing and mirroring
// a position.
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "board/board.h"

namespace {

const char* const kColourName[2] = {"black", "white"};

// Piece code of a placement letter; 0 for anything else.
PieceCode CodeOfLetter(char letter) {
  // The offset makes black codes negative: 'k' at index 0 gives -6, 'p' at 5 gives -1, 'P' at 7
  // gives 1 and 'K' at 12 gives 6. The end of text is rejected beforehand because strchr would
  // find the terminator at index 13 and yield the code 7.
  static const char kLetters[] = "kqrbnp PNBRQK";  // index = code + 6
  if (letter == ' ' || letter == '\0') return 0;
  const char* found = std::strchr(kLetters, letter);
  return found ? static_cast<PieceCode>((found - kLetters) - 6) : 0;
}

// Inverse of CodeOfLetter; the code must lie between -6 and 6.
char LetterOfCode(PieceCode code) { return "kqrbnp PNBRQK"[code + 6]; }

// Appends text to a bounded buffer; whatever does not fit is dropped.
void AppendText(char* text, int room, int& length, const char* piece) {
  while (*piece && length < room - 1) text[length++] = *piece++;
  // One place is always kept for the terminator, so the buffer is a valid string after every call.
  // This needs a room of at least 1.
  text[length] = '\0';
}

void AppendChar(char* text, int room, int& length, char c) {
  const char piece[2] = {c, '\0'};
  AppendText(text, room, length, piece);
}

// Appends a formatted message line to a bounded buffer of messages.
void AddMessage(char* messages, int room, const char* format, ...) __attribute__((format(printf, 3, 4)));
void AddMessage(char* messages, int room, const char* format, ...) {
  // The new line goes after the text already there, so the buffer must hold a terminated string on
  // entry. When it is full the message is dropped, and one that only partly fits is cut short.
  const int length = static_cast<int>(std::strlen(messages));
  if (length >= room - 1) return;
  va_list args;
  va_start(args, format);
  std::vsnprintf(messages + length, static_cast<size_t>(room - length), format, args);
  va_end(args);
}

// bit may name both rights at once: with 3 the answer is true when either is held. A status of
// zero or below holds none.
bool HasRight(int castle_status, int bit) { return castle_status > 0 && (castle_status & bit) != 0; }

// Reads the placement field into board; false when a rank holds more than eight squares.
bool ReadPlacement(const char* placement, PieceCode* board) {
  // Squares that are skipped are not written, so the board must be all zero on entry. In "4k3" the
  // 4 moves from a8 (56) to e8 (60), the king is stored there, and the 3 completes the rank.
  Square square = A8;
  int rank_counter = 0, file_count = 0;
  for (const char* p = placement; *p; p++) {
    const char c = *p;
    const PieceCode code = CodeOfLetter(c);
    if (code != 0 || c == '*') {
      // Counted before the store, so a ninth man on a rank is refused before it can be written
      // beyond the rank. A '*' takes up one empty square.
      if (++file_count > 8) return false;
      board[square++] = code;
    } else if (c >= '0' && c <= '9') {
      file_count += c - '0';
      if (file_count > 8) return false;
      square += c - '0';
    } else if (c == '/') {
      // A slash after the eighth rank ends the reading. Otherwise the next rank starts at its
      // a-file, even if the last one had fewer than eight squares, and the squares left over stay
      // empty.
      if (rank_counter == 7) return true;
      rank_counter++;
      square = SquareAt(7 - rank_counter, 0);
      file_count = 0;
    } else {
      // An unknown character ends the placement without a fault; whatever was not reached stays
      // empty.
      return true;
    }
  }
  return true;
}

// Pawns and men of one type together may not pass the limit: a pawn can only promote.
struct MenLimit {
  PieceType type;
  int limit;
  const char* noun;
};
constexpr MenLimit kMenLimits[] = {
    {knight, 10, "knights"}, {bishop, 10, "bishops"}, {rook, 10, "rooks"}, {queen, 10, "queens"},
};

}  // namespace

void RebuildPosition(Position& p, const PlyState& state) {
  // Only the board and the rules state are input; every other field is overwritten. The state must
  // therefore be final before the call, since its castling rights and en-passant target go into
  // hash_key.
  p.hash_key = 0;
  p.pawn_hash_key = 0;
  p.material_evaluation = 0;
  std::memset(p.bitboards, 0, sizeof(p.bitboards));
  for (Square s = 0; s < 64; s++) {
    const int code = p.board[s];
    if (code == 0) continue;
    const Color colour = code > 0 ? white : black;
    const PieceType type = code > 0 ? code : -code;
    p.bitboards[colour][type] |= Bitboard{1} << s;
    p.bitboards[colour][0] |= Bitboard{1} << s;
    p.hash_key ^= piece_square_keys[colour][type][s];
    if (type == pawn) p.pawn_hash_key ^= piece_square_keys[colour][type][s];
    p.material_evaluation += material_worth[colour][type];
  }
  p.king_square[white] = FindLowestBit(p.bitboards[white][king]);
  p.king_square[black] = FindLowestBit(p.bitboards[black][king]);
  if (state.enpassant_target) p.hash_key ^= enpassant_keys[state.enpassant_target];
  for (Color colour : {white, black}) {
    // Missing rights are what enters the key, the convention AuditPosition checks against, so a
    // position with full rights has no castling term.
    if (!HasRight(state.castle_status[colour], 1)) p.hash_key ^= castle_keys[colour][0];
    if (!HasRight(state.castle_status[colour], 2)) p.hash_key ^= castle_keys[colour][1];
  }
  p.bishops_queens = p.bitboards[white][bishop] | p.bitboards[black][bishop] | p.bitboards[white][queen] |
                     p.bitboards[black][queen];
  p.rooks_queens = p.bitboards[white][rook] | p.bitboards[black][rook] | p.bitboards[white][queen] |
                   p.bitboards[black][queen];
  for (Color colour : {black, white}) {
    for (PieceType type = pawn; type <= king; type++)
      p.material_counts[colour][type] = static_cast<int8_t>(CountBits(p.bitboards[colour][type]));
    // Slot 0 is the weighted sum of the piece counts, so it has to follow the loop that fills
    // them.
    p.material_counts[colour][0] =
        static_cast<int8_t>(3 * p.material_counts[colour][knight] + 3 * p.material_counts[colour][bishop] +
                            5 * p.material_counts[colour][rook] + 9 * p.material_counts[colour][queen]);
  }
  p.TotalAllPieces = static_cast<uint8_t>(CountBits(Occupied(p)));
}

void RebuildPosition(SearchBlock* block) {
  RebuildPosition(block->position, block->plies.ply_state[0]);
  // Positions remembered from before have no bearing on the new one, so both repetition lists
  // start empty.
  block->repetition.repetition_count[black] = 0;
  block->repetition.repetition_count[white] = 0;
}

void SetUpStandardArray(SearchBlock* block) {
  static const PieceType kBackRank[8] = {rook, knight, bishop, queen, king, bishop, knight, rook};
  Position& p = block->position;
  // The middle ranks are not written by the loop below, so they are cleared first.
  std::memset(p.board, 0, sizeof(p.board));
  for (int file = 0; file < 8; file++) {
    p.board[SquareAt(0, file)] = CodeOf(white, kBackRank[file]);
    p.board[SquareAt(1, file)] = CodeOf(white, pawn);
    p.board[SquareAt(6, file)] = CodeOf(black, pawn);
    p.board[SquareAt(7, file)] = CodeOf(black, kBackRank[file]);
  }
  PlyState& state = block->plies.ply_state[0];
  state.enpassant_target = 0;
  state.castle_status[black] = 3;
  state.castle_status[white] = 3;
  state.rule50_count = 0;
  block->plies.ply_state[1].rule50_count = 0;
  RebuildPosition(block);
}

FenReading ParseFen(int field_count, const char* const* fields) {
  // A missing field reads as empty text. That is a fault for the side to move, while for castling
  // and en passant it means none.
  static const char kEmpty[] = "";
  const char* placement = field_count > 0 && fields[0] ? fields[0] : kEmpty;
  const char* side_text = field_count > 1 && fields[1] ? fields[1] : kEmpty;
  const char* castle_text = field_count > 2 && fields[2] ? fields[2] : kEmpty;
  const char* enpassant_text = field_count > 3 && fields[3] ? fields[3] : kEmpty;
  // Zero initialization matters here: ReadPlacement expects an empty board and AddMessage expects
  // terminated message buffers.
  FenReading reading{};
  char* faults = reading.field_messages;
  const int room = kFenMessageRoom;
  bool sound = true;

  PieceCode* board = reading.position.board;
  if (!ReadPlacement(placement, board)) {
    AddMessage(faults, room, "more than 8 squares on one rank\n");
    sound = false;
  }

  // A bad side field leaves black to move, so that the remaining fields can still be checked and
  // their faults reported in the same reading.
  Color side = black;
  if (std::strcmp(side_text, "w") == 0) {
    side = white;
  } else if (std::strcmp(side_text, "b") != 0) {
    AddMessage(faults, room, "side to move is bad\n");
    sound = false;
  }

  int castle[2] = {0, 0};
  if (castle_text[0] && std::strcmp(castle_text, "-") != 0) {
    // Each unknown letter adds its own message, and a repeated letter just sets the same bit
    // again. Text starting with '-' raises no fault for what follows.
    for (const char* c = castle_text; *c; c++) {
      if (*c == 'K')
        castle[white] |= 1;
      else if (*c == 'Q')
        castle[white] |= 2;
      else if (*c == 'k')
        castle[black] |= 1;
      else if (*c == 'q')
        castle[black] |= 2;
      else if (castle_text[0] != '-') {
        AddMessage(faults, room, "castling status is bad.\n");
        sound = false;
      }
    }
  }

  Square target = 0;
  if (enpassant_text[0] && std::strcmp(enpassant_text, "-") != 0) {
    // The text is not empty here, so its second character is at worst the terminator, which fails
    // the rank test.
    const char file = enpassant_text[0], rank = enpassant_text[1];
    if (file >= 'a' && file <= 'h' && rank >= '1' && rank <= '8') {
      // For example "e3" gives rank 2 and file 4, square 20.
      target = SquareAt(rank - '1', file - 'a');
    } else if (file != '-') {
      AddMessage(faults, room, "enpassant status is bad.\n");
      sound = false;
    }
  }

  PlyState& state = reading.state;
  state.castle_status[black] = static_cast<int8_t>(castle[black]);
  state.castle_status[white] = static_cast<int8_t>(castle[white]);
  state.rule50_count = 0;

  if (target) {
    // The pawn that just moved must stand in front of the target: for e6 (44) a black pawn on e5
    // (36), for e3 (20) a white pawn on e4 (28). Testing the rank first also keeps the board index
    // in range.
    const bool on_rank = (RankOf(target) == 5 && board[target - 8] == CodeOf(black, pawn)) ||
                         (RankOf(target) == 2 && board[target + 8] == CodeOf(white, pawn));
    if (!on_rank) {
      AddMessage(faults, room, "enpassant status is bad (must be on 3rd/6th rank only.\n");
      sound = false;
      target = 0;
    }
  }
  // A target behind the pawn of the side to move cannot come from the last move.
  if (target && (RankOf(target) == 5) != (side == white)) target = 0;

  // A right without its rook at home is a fault of the text, judged on castle as it was read. A
  // king away from home only clears the rights in state and is not reported.
  if ((HasRight(castle[white], 2) && board[A1] != CodeOf(white, rook)) ||
      (HasRight(castle[white], 1) && board[H1] != CodeOf(white, rook)) ||
      (HasRight(castle[black], 2) && board[A8] != CodeOf(black, rook)) ||
      (HasRight(castle[black], 1) && board[H8] != CodeOf(black, rook))) {
    AddMessage(faults, room, "ERROR-- castling status does not match board position\n");
    sound = false;
  }
  // Rights of a king away from home would let castling start from an empty square.
  if (board[E1] != CodeOf(white, king)) state.castle_status[white] = 0;
  if (board[E8] != CodeOf(black, king)) state.castle_status[black] = 0;

  if (target) {
    // A target is kept only if a pawn of side stands beside the pawn that double-stepped. For e6
    // with white to move, step leads to e5 (36), the capturing pawn must be on d5 (35) or f5 (37),
    // and e7 (52) must be empty. The file tests stop a neighbour from wrapping to another rank.
    // The target enters hash_key, so an unusable one would give the same position a different key.
    const int file = FileOf(target);
    const int step = side == white ? -8 : 8;  // from the target to the pawn that double-stepped
    const PieceCode own_pawn = CodeOf(side, pawn);
    const bool capturable = (file > 0 && board[target + step - 1] == own_pawn) ||
                            (file < 7 && board[target + step + 1] == own_pawn);
    // The double step passed over the target from the square beyond it: both are empty after it.
    const bool stepped_over = board[target] == 0 && board[target - step] == 0;
    if (!capturable || !stepped_over) target = 0;
  }
  state.enpassant_target = static_cast<uint8_t>(target);

  // Runs after the last change to state, because the key depends on it, and before the legality
  // checks, which read the bitboards and king squares it fills.
  RebuildPosition(reading.position, state);
  reading.side_to_move = side;
  if (CheckSetupLegality(reading.position, side, reading.position_messages, room)) sound = false;
  reading.sound = sound;
  return reading;
}

// The reading already carries its derived fields, so nothing is rebuilt. Its sound flag is not
// looked at here; the caller has to test it first.
void SetUpPosition(SearchBlock* block, const FenReading& reading) {
  block->position = reading.position;
  block->plies.ply_state[0] = reading.state;
  block->repetition.repetition_count[black] = 0;
  block->repetition.repetition_count[white] = 0;
}

int CheckSetupLegality(const Position& p, Color side_to_move, char* messages, int room) {
  int faults = 0;
  // For messages with one name in them. A fault is counted even when its text no longer fits, so
  // the result does not depend on the room.
  auto fault = [&](const char* format, const char* name) {
    AddMessage(messages, room, format, name);
    faults++;
  };
  for (Color colour : {white, black}) {
    const char* name = kColourName[colour];
    const int pawns = CountBits(p.bitboards[colour][pawn]);
    if (pawns > 8) fault("illegal position, too many %s pawns\n", name);
    for (const MenLimit& limit : kMenLimits) {
      // Pawns and men of the type are counted together: 8 pawns with 2 knights make 10 and pass, 7
      // pawns with 4 knights make 11 and are refused.
      if (pawns + CountBits(p.bitboards[colour][limit.type]) <= limit.limit) continue;
      AddMessage(messages, room, "illegal position, too many %s %s\n", name, limit.noun);
      faults++;
    }
    if (p.bitboards[colour][king] == 0)
      fault("illegal position, no %s king\n", name);
    else if (CountBits(p.bitboards[colour][king]) > 1)
      fault("illegal position, too many %s kings\n", name);
    // The king is left out, so a full side of sixteen men just passes.
    if (CountBits(p.bitboards[colour][0] & ~p.bitboards[colour][king]) > 15)
      fault("illegal position, too many %s pieces\n", name);
    if (p.bitboards[colour][pawn] & (rank_mask[0] | rank_mask[7]))
      fault("illegal position, %s pawns on first/eighth rank(s)\n", name);
  }
  // Tested only when nothing else is wrong, because it needs exactly one king on the other side
  // for king_square to be meaningful. If the side to move already attacks that king, the last move
  // left it in check.
  if (!faults && IsSquareAttacked(p, p.king_square[side_to_move ^ 1], side_to_move)) {
    AddMessage(messages, room, "ERROR side not on move is in check!\n");
    faults++;
  }
  return faults;
}

void FormatPositionText(const SearchBlock* block, Color side, char* text, int room) {
  FormatPositionText(block->position, block->plies.ply_state[0], side, text, room);
}

void FormatPositionText(const Position& p, const PlyState& state, Color side, char* text, int room) {
  if (room <= 0) return;
  int length = 0;
  text[0] = '\0';
  for (int rank = 7; rank >= 0; rank--) {
    int empty = 0;
    for (int file = 0; file < 8; file++) {
      const PieceCode code = p.board[SquareAt(rank, file)];
      if (code == 0) {
        empty++;
        continue;
      }
      // A run of empty squares is written just before the man that ends it, or after the loop when
      // it reaches the h-file: a king alone on e1 gives "4K3".
      if (empty) AppendChar(text, room, length, static_cast<char>('0' + empty));
      empty = 0;
      AppendChar(text, room, length, LetterOfCode(code));
    }
    if (empty) AppendChar(text, room, length, static_cast<char>('0' + empty));
    if (rank > 0) AppendChar(text, room, length, '/');
  }
  AppendText(text, room, length, side == white ? " w " : " b ");
  const int white_rights = state.castle_status[white], black_rights = state.castle_status[black];
  if (HasRight(white_rights, 1)) AppendChar(text, room, length, 'K');
  if (HasRight(white_rights, 2)) AppendChar(text, room, length, 'Q');
  if (HasRight(black_rights, 1)) AppendChar(text, room, length, 'k');
  if (HasRight(black_rights, 2)) AppendChar(text, room, length, 'q');
  // Bits 3 ask for either right, so the dash appears only when neither colour has any.
  if (!HasRight(white_rights, 3) && !HasRight(black_rights, 3)) AppendText(text, room, length, " -");
  if (state.enpassant_target) {
    AppendChar(text, room, length, ' ');
    // Reverses the reading in ParseFen: square 20 has file 4 and rank 2, which gives "e3".
    AppendChar(text, room, length, static_cast<char>('a' + FileOf(state.enpassant_target)));
    AppendChar(text, room, length, static_cast<char>('1' + RankOf(state.enpassant_target)));
  } else {
    AppendText(text, room, length, " -");
  }
}

void FlipPosition(SearchBlock* block) {
  Position& p = block->position;
  PieceCode mirrored[64];
  // Exclusive or with 56 reverses the rank and keeps the file, so e2 (12) goes to e7 (52), and
  // negating the code changes the colour. A second array is needed because writing in place would
  // overwrite squares not yet read.
  for (Square s = 0; s < 64; s++) mirrored[s ^ 56] = static_cast<PieceCode>(-p.board[s]);
  std::memcpy(p.board, mirrored, sizeof(p.board));
  PlyState& state = block->plies.ply_state[0];
  const int8_t white_status = state.castle_status[white];
  state.castle_status[white] = state.castle_status[black];
  state.castle_status[black] = white_status;
  // Zero means no target and must stay zero; mirrored, it would become 56, a false target on a8.
  if (state.enpassant_target) state.enpassant_target = static_cast<uint8_t>(state.enpassant_target ^ 56);
  RebuildPosition(block);
}

void FlopPosition(SearchBlock* block) {
  Position& p = block->position;
  PieceCode mirrored[64];
  // Exclusive or with 7 reverses the file within the rank, so e1 (4) goes to d1 (3); colours are
  // kept.
  for (Square s = 0; s < 64; s++) mirrored[s ^ 7] = p.board[s];
  std::memcpy(p.board, mirrored, sizeof(p.board));
  PlyState& state = block->plies.ply_state[0];
  if (state.enpassant_target) state.enpassant_target = static_cast<uint8_t>(state.enpassant_target ^ 7);
  // The board and the target have both moved, so the keys and bitboards are made anew from them.
  RebuildPosition(block);
}
