/*
 * Holds the toolkit's single state record and fills, reads and checks its position. A position
 * comes from the start array, a record or plain arrays, and each loader ends by finding the kings,
 * on whose squares the check tests rely. Loading neither judges the position nor clears the play
 * history: EPDVerifyPosition does the first on request, EPDForgetHistory the second. The attack
 * test near the end serves verification, castling and the legality of moves alike.
 */
#include "epd/position.h"

#include <cstring>

#include "epd/codec.h"
#include "epd/services.h"

namespace {

constexpr int16_t kStartBackRank[8] = {kWhiteRook, kWhiteKnight, kWhiteBishop, kWhiteQueen,
                                       kWhiteKing, kWhiteBishop, kWhiteKnight, kWhiteRook};
constexpr int kMaxPawns = 8;
// Pieces a colour starts with; more of them need promotions.
constexpr int16_t kStartPieceCounts[kPieceKinds] = {0, 2, 2, 2, 1, 0};

int RankOfSquare(int square) { return square / 8; }
bool OnBoard(int square) { return square >= 0 && square < 64; }

// A missing operation or operand gives otherwise. A number is cut to its low 16 bits, so 65537
// reads as 1.
int16_t OperandNumber(const EPDRecord* record, int opcode, int16_t otherwise) {
  const EPDOperation* operation = EPDFindOperationByCode(record, opcode);
  if (!operation || !operation->first_operand || !operation->first_operand->text) return otherwise;
  return static_cast<int16_t>(static_cast<uint16_t>(EPDReadDecimal(operation->first_operand->text) & 0xFFFF));
}

bool PawnOnSquare(int square, int16_t pawn) { return OnBoard(square) && kit.position.board[square] == pawn; }

// Works one way only: a right needs its king and rook at home, but pieces at home need no right.
bool CastlingMatchesBoard() {
  const KitPosition& p = kit.position;
  struct Right {
    int16_t bit, king, king_square, rook, rook_square;
  };
  constexpr Right rights[4] = {{kWhiteKingSide, kWhiteKing, kE1, kWhiteRook, kH1},
                               {kWhiteQueenSide, kWhiteKing, kE1, kWhiteRook, kA1},
                               {kBlackKingSide, kBlackKing, kE8, kBlackRook, kH8},
                               {kBlackQueenSide, kBlackKing, kE8, kBlackRook, kA8}};
  for (const Right& r : rights)
    if ((p.castling & r.bit) && (p.board[r.king_square] != r.king || p.board[r.rook_square] != r.rook)) return false;
  return true;
}

bool EnPassantMatchesBoard() {
  const KitPosition& p = kit.position;
  if (p.ep == -1) return true;
  if (!OnBoard(p.ep)) return false;
  // White to move: Black's pawn went from the square above ep to the one below it.
  const bool white_to_move = p.colour == kKitWhite;
  // With White to move and ep on e6 (44), Black's pawn must stand on e5 (36), and e6 and e7 (52)
  // must be empty. The rank is tested first, which keeps both neighbouring squares on the board.
  const int ep_rank = white_to_move ? 5 : 2;
  const int toward_pawn = white_to_move ? -8 : 8;
  return RankOfSquare(p.ep) == ep_rank && PawnOnSquare(p.ep + toward_pawn, white_to_move ? kBlackPawn : kWhitePawn) &&
         p.board[p.ep] == kEmptySquare && p.board[p.ep - toward_pawn] == kEmptySquare;
}

}  // namespace

KitState kit;

void EPDLoadStartArray() {
  KitPosition& p = kit.position;
  for (int16_t& square : p.board) square = kEmptySquare;
  for (int file = 0; file < 8; ++file) {
    p.board[file] = kStartBackRank[file];
    p.board[8 + file] = kWhitePawn;
    p.board[48 + file] = kBlackPawn;
    // Black's codes follow White's in the same order, so adding kBlackPawn turns a white piece's
    // code into the black one.
    p.board[56 + file] = static_cast<int16_t>(kStartBackRank[file] + kBlackPawn);
  }
  p.colour = kKitWhite;
  p.castling = kAllCastling;
  p.ep = -1;
  p.hmvc = 0;
  p.fmvn = 1;
  EPDFindKings();
}

// Must run after the board is filled. With several kings of one colour the highest square wins.
void EPDFindKings() {
  KitPosition& p = kit.position;
  p.white_king = p.black_king = -1;
  for (int16_t square = 0; square < 64; ++square) {
    if (p.board[square] == kWhiteKing) p.white_king = square;
    if (p.board[square] == kBlackKing) p.black_king = square;
  }
}

// The record's values are taken as they are. Without hmvc and fmvn operations the counters start
// at 0 and 1.
void EPDLoadPosition(const EPDRecord* record) {
  KitPosition& p = kit.position;
  for (int square = 0; square < 64; ++square) p.board[square] = EPDPackedSquare(record->board, square);
  p.colour = record->colour;
  p.castling = record->castling;
  p.ep = record->ep;
  p.hmvc = OperandNumber(record, kOpHmvc, 0);
  p.fmvn = OperandNumber(record, kOpFmvn, 1);
  EPDFindKings();
}

void EPDSetPositionArrays(const int16_t* board, int16_t colour, int16_t castling, int16_t ep, int16_t hmvc,
                          int16_t fmvn) {
  KitPosition& p = kit.position;
  std::memcpy(p.board, board, sizeof p.board);
  p.colour = colour;
  p.castling = castling;
  p.ep = ep;
  p.hmvc = hmvc;
  p.fmvn = fmvn;
  EPDFindKings();
}

// The caller has to free the record. The halfmove clock and move number are not written, so a
// caller that needs them adds them as operations.
EPDRecord* EPDArraysToRecord(const int16_t* board, int16_t colour, int16_t castling, int16_t ep) {
  EPDRecord* record = EPDNewRecord();
  for (int square = 0; square < 64; ++square) EPDSetPackedSquare(record->board, square, board[square]);
  record->colour = colour;
  record->castling = castling;
  record->ep = ep;
  return record;
}

EPDRecord* EPDPositionToRecord() {
  const KitPosition& p = kit.position;
  return EPDArraysToRecord(p.board, p.colour, p.castling, p.ep);
}

char* EPDArraysToText(const int16_t* board, int16_t colour, int16_t castling, int16_t ep) {
  EPDRecord* record = EPDArraysToRecord(board, colour, castling, ep);
  char* text = EPDEncode(record);
  EPDFreeRecord(record);
  return text;
}

char* EPDPositionText() {
  const KitPosition& p = kit.position;
  return EPDArraysToText(p.board, p.colour, p.castling, p.ep);
}

int16_t EPDSquareContents(int square) { return kit.position.board[square]; }

// One static board serves all calls: it keeps its contents while moves are played, until the next
// call overwrites it.
const int16_t* EPDBoardSnapshot() {
  static int16_t snapshot[64];
  std::memcpy(snapshot, kit.position.board, sizeof snapshot);
  return snapshot;
}

int EPDGetColour() { return kit.position.colour; }
int EPDGetCastling() { return kit.position.castling; }
int EPDGetEP() { return kit.position.ep; }
int EPDGetHMVC() { return kit.position.hmvc; }
int EPDGetFMVN() { return kit.position.fmvn; }

// Counts afresh from the board. EPDExecute does not update kit.material, so the totals describe
// the position at the time of this call.
void EPDCountMaterial() {
  std::memset(kit.material, 0, sizeof kit.material);
  for (int16_t code : kit.position.board) {
    if (code == kEmptySquare) continue;
    const int colour = kit_code_to_color[code & 15];
    if (colour > kKitBlack) continue;  // never stored; kept off the count all the same
    ++kit.material[colour][kit_code_to_piece[code & 15]];
  }
}

int EPDVerifyPosition() {
  EPDCountMaterial();
  for (int colour = kKitWhite; colour <= kKitBlack; ++colour) {
    const int16_t* count = kit.material[colour];
    if (count[kPawnKind] > kMaxPawns) return 0;
    // Pieces beyond the starting set must be promoted pawns: three queens and three knights make
    // extra 3, which is allowed with at most 5 pawns left.
    int extra = 0;
    for (int kind = kKnightKind; kind <= kQueenKind; ++kind)
      if (count[kind] > kStartPieceCounts[kind]) extra += count[kind] - kStartPieceCounts[kind];
    if (extra > kMaxPawns - count[kPawnKind]) return 0;
  }
  if (kit.material[kKitWhite][kKingKind] != 1 || kit.material[kKitBlack][kKingKind] != 1) return 0;
  for (int file = 0; file < 8; ++file) {
    for (int square : {file, 56 + file}) {
      const int16_t code = kit.position.board[square];
      if (code == kWhitePawn || code == kBlackPawn) return 0;
    }
  }
  if (!CastlingMatchesBoard()) return 0;
  if (!EnPassantMatchesBoard()) return 0;
  // The side that moved last may not have its king attacked, or the side to move could take it.
  if (EPDIsPassiveSideInCheck()) return 0;
  return 1;
}

// Looks outward from the square for an attacker of the given colour instead of generating moves.
// The square's own contents are not read, so it may be empty, as in castling, or hold a king.
int16_t EPDIsSquareAttacked(int colour, int square) {
  if (!OnBoard(square)) return 0;
  const int16_t* board = kit.position.board;
  const int cell = EPDSquareCell(square);
  const int16_t base = kit_color_piece_to_code[colour & 1][kPawnKind];
  const int16_t pawn = base, knight = base + kKnightKind, bishop = base + kBishopKind, rook = base + kRookKind,
                queen = base + kQueenKind, king = base + kKingKind;

  // A white pawn attacks from south-west or south-east of the square, a black one from north-east
  // or north-west.
  const int pawn_steps[2] = {colour == kKitWhite ? kSouthWestStep : kNorthEastStep,
                             colour == kKitWhite ? kSouthEastStep : kNorthWestStep};
  // The mailbox is asked before the board is read, because a step over the edge gives a wrong or
  // out-of-range square number.
  for (int step : pawn_steps)
    if (kit_mailbox[cell + kit_mailbox_steps[step]] == kEmptySquare && board[square + kit_board_steps[step]] == pawn)
      return 1;
  for (int step = kFirstKnightStep; step < kStepCount; ++step)
    if (kit_mailbox[cell + kit_mailbox_steps[step]] == kEmptySquare && board[square + kit_board_steps[step]] == knight)
      return 1;
  // A ray passes over empty squares and the first piece decides: seen from e8 on an open file, a
  // rook on e1 attacks, while a knight on e4 would block it.
  for (int step = kFirstRookStep; step < kFirstKnightStep; ++step) {
    const int16_t line_piece = step < kFirstBishopStep ? rook : bishop;
    int s = square, c = cell;
    for (;;) {
      s += kit_board_steps[step];
      c += kit_mailbox_steps[step];
      if (kit_mailbox[c] != kEmptySquare) break;
      const int16_t code = board[s];
      if (code == kEmptySquare) continue;
      if (code == line_piece || code == queen) return 1;
      break;
    }
  }
  // Kings attack too, which is what makes a king's step next to the other king illegal.
  for (int step = kFirstRookStep; step < kFirstKnightStep; ++step)
    if (kit_mailbox[cell + kit_mailbox_steps[step]] == kEmptySquare && board[square + kit_board_steps[step]] == king)
      return 1;
  return 0;
}

int16_t EPDIsAttackedByWhite(int square) { return EPDIsSquareAttacked(kKitWhite, square); }
int16_t EPDIsAttackedByBlack(int square) { return EPDIsSquareAttacked(kKitBlack, square); }

// A side without a king counts as not in check, because its king square is -1.
int16_t EPDIsActiveSideInCheck() {
  const KitPosition& p = kit.position;
  return p.colour == kKitWhite ? EPDIsAttackedByBlack(p.white_king) : EPDIsAttackedByWhite(p.black_king);
}

int16_t EPDIsPassiveSideInCheck() {
  const KitPosition& p = kit.position;
  return p.colour == kKitBlack ? EPDIsAttackedByBlack(p.white_king) : EPDIsAttackedByWhite(p.black_king);
}
