// Board operations: keys, make and take back, generators, attack tests, set-up, audit.
#pragma once
#include <atomic>
#include <cstdint>

#include "board/tables.h"
#include "board/types.h"
#include "board/search_block.h"

// ---- random generator and hash keys ----
struct RandomState {
  std::atomic<uint32_t> x[55];
  std::atomic<int> i, j;
  std::atomic<int> unseeded;  // set until the first draw
};
extern RandomState random_state;
extern const uint32_t random_seed_table[55];

uint32_t DrawRandom();
void FillHashKeys();

extern uint64_t piece_square_keys[2][7][64];
extern uint64_t castle_keys[2][2];  // [colour][0 king side, 1 queen side]
extern uint64_t enpassant_keys[65];
extern uint64_t side_keys[2];

// Fills every start-up table of the board in the order the program needs.
void InitializeBoardTables();

// ---- make and take back ----
void ApplyMove(SearchBlock* block, int ply, MoveWord move, Color side);
void RetractMove(SearchBlock* block, int ply, MoveWord move, Color side);
void ApplyGameMove(SearchBlock* block, MoveWord move, Color side);

// ---- move generators (append to list, return the new end) ----
MoveWord* CollectCaptures(SearchBlock* block, int ply, Color side, MoveWord* list);
MoveWord* CollectQuietMoves(SearchBlock* block, int ply, Color side, MoveWord* list);
MoveWord* CollectEvasions(SearchBlock* block, int ply, Color side, MoveWord* list);
MoveWord* CollectCheckingMoves(SearchBlock* block, Color side, MoveWord* list);

// ---- legal moves, outside the search ----
// A move made and taken back on the scratch ply, with the rules state of ply copied there, so
// that no ply of a search in progress is touched (the reply plies are kScratchPly + 1).
void MakeScratchMove(SearchBlock* block, int ply, MoveWord move, Color side);
void RetractScratchMove(SearchBlock* block, MoveWord move, Color side);
// True when move of side at ply leaves side's king unattacked.
bool LeavesKingSafe(SearchBlock* block, int ply, MoveWord move, Color side);
// The legal moves of side at ply: captures, then quiet moves, in generation order; returns the
// new end of the list (room kMaxMovesPerPosition).
MoveWord* CollectLegalMoves(SearchBlock* block, int ply, Color side, MoveWord* list);
// 1 when move is one of side's legal moves at ply, else 0 (also for the null move).
int VerifyPvMove(SearchBlock* block, int ply, Color side, MoveWord move);
// What move of side at ply does to the other side: 0 nothing, 1 check, 2 check with no evasion.
int CheckMadeByMove(SearchBlock* block, int ply, MoveWord move, Color side);

// ---- attack, pin and exchange tests ----
constexpr int exchange_values[7] = {0, 100, 300, 300, 500, 900, 9900};
inline Bitboard Occupied(const Position& p) { return p.bitboards[black][0] | p.bitboards[white][0]; }
// 1 when colour attacks square. Inline: the search asks it after every move.
inline int IsSquareAttacked(const Position& p, Square s, Color c) {
  const Bitboard* men = p.bitboards[c];
  if (pawn_attacks[c ^ 1][s] & men[pawn]) return 1;
  if (knight_attacks[s] & men[knight]) return 1;
  const Bitboard occupied = Occupied(p);
  // A slider looked up only when one stands on a line through s.
  const Bitboard diagonal_sliders = p.bishops_queens & men[0];
  if ((diagonal_lines[s] & diagonal_sliders) && (BishopAttacks(s, occupied) & diagonal_sliders)) return 1;
  const Bitboard straight_sliders = p.rooks_queens & men[0];
  if ((straight_lines[s] & straight_sliders) && (RookAttacks(s, occupied) & straight_sliders)) return 1;
  if (king_attacks[s] & men[king]) return 1;
  return 0;
}
inline int IsSquareAttacked(const SearchBlock* block, Square square, Color colour) {
  return IsSquareAttacked(block->position, square, colour);
}
int IsPinnedToKing(const SearchBlock* block, Color side, Square square);
int IsPinnedOnLine(const SearchBlock* block, Color side, Square square, int line_kind, Color enemy);
// Every man of side that IsPinnedToKing finds pinned, at once: a man is pinned when it alone
// stands between side's king and an enemy slider that moves along their line. The king must
// be on the board.
Bitboard PinnedMen(const Position& position, Color side);
int ComputeStaticExchange(const SearchBlock* block, Square from, Square to, Color side);
// True when the exchange count of side's move from -> to is certainly below zero: an enemy
// pawn or knight guards to and the mover is worth more than the man on to and that guard
// together. The count is then at most (man taken) - (mover) + (first recapturer), whatever
// follows the recapture.
inline bool ExchangeSurelyLoses(const Position& p, Square from, Square to, Color side) {
  const Bitboard* them = p.bitboards[side ^ 1];
  const int guard = (pawn_attacks[side][to] & them[pawn])       ? exchange_values[pawn]
                    : (knight_attacks[to] & them[knight]) ? exchange_values[knight]
                                                          : 0;
  const int mover = exchange_values[p.board[from] < 0 ? -p.board[from] : p.board[from]];
  const int taken = exchange_values[p.board[to] < 0 ? -p.board[to] : p.board[to]];
  return guard && mover > taken + guard;
}
// True when the capture takes a man worth at least its mover, standing on the target square
// (so not en passant): its exchange count is then never below zero and need not be made.
inline bool CaptureCannotLose(const Position& p, MoveWord move) {
  return exchange_values[MoveCaptured(move)] >= exchange_values[MovePiece(move)] && p.board[MoveTo(move)] != 0;
}
int VerifyStoredMove(const SearchBlock* block, int ply, Color side, MoveWord move);

// 1 when side's king is attacked by the other colour.
inline int IsInCheck(const SearchBlock* block, Color side) {
  return IsSquareAttacked(block, block->position.king_square[side], side ^ 1);
}

// ---- position set-up and FEN ----
// Every derived field of a position from its board and the rules state of ply 0; the block's
// form also empties the repetition lists.
void RebuildPosition(Position& position, const PlyState& state);
void RebuildPosition(SearchBlock* block);
// The standard start array at ply 0 (castling rights whole, no en-passant target).
void SetUpStandardArray(SearchBlock* block);

// FEN text as read: the position, the side to move and the rules state (rule50_count 0), or
// why the text is refused. field_messages holds the faults of the fields, position_messages
// those of the position they describe (CheckSetupLegality), one line each.
constexpr int kFenMessageRoom = 1024;
struct FenReading {
  bool sound;
  Position position;
  PlyState state;
  Color side_to_move;
  char field_messages[kFenMessageRoom];
  char position_messages[kFenMessageRoom];
};
// Reads up to four fields (placement, side to move, castling, en passant; later fields are
// ignored). Changes nothing else.
FenReading ParseFen(int field_count, const char* const* fields);
// The reading's position and rules state into the block at ply 0, with empty repetition lists.
void SetUpPosition(SearchBlock* block, const FenReading& reading);
// The checks a set-up position must pass with side_to_move to move; each fault adds a line to
// messages (room characters). Returns the number of faults.
int CheckSetupLegality(const Position& position, Color side_to_move, char* messages, int room);
// The position as FEN fields (placement, side, castling, en passant): the block's board with
// its ply-0 rules state, or a board with the rules state given.
void FormatPositionText(const SearchBlock* block, Color side, char* text, int room);
void FormatPositionText(const Position& position, const PlyState& state, Color side, char* text, int room);
// Mirror between rank 1 and rank 8 with colours (and castling rights) exchanged ("flip"), and
// between files a and h ("flop"). The side to move is the caller's.
void FlipPosition(SearchBlock* block);
void FlopPosition(SearchBlock* block);

// ---- mate test, audit, generator timing ----
// 0 when side has a legal move in the block's position at ply 0, else 2 mated, 1 stalemated.
int DetectMateOrStalemate(SearchBlock* block, Color side);
// Recounts every derived field of the block's position; false after printing what is wrong
// (the caller ends the program), true when all agree.
bool AuditPosition(SearchBlock* block, const char* label, MoveWord move);
void RunGeneratorTiming(SearchBlock* block, Color side);
