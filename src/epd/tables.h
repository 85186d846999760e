// The toolkit's constant tables: piece codes and kinds, letters, maps, direction steps, the
// 16x16 mailbox and the vocabularies of EPD opcodes, referee words, tags and results.
#pragma once
#include <array>
#include <cstdint>

// Squares of the kit's board: square = rank x 8 + file.
enum KitSquare : int {
  kA1, kB1, kC1, kD1, kE1, kF1, kG1, kH1,
  kA2, kB2, kC2, kD2, kE2, kF2, kG2, kH2,
  kA3, kB3, kC3, kD3, kE3, kF3, kG3, kH3,
  kA4, kB4, kC4, kD4, kE4, kF4, kG4, kH4,
  kA5, kB5, kC5, kD5, kE5, kF5, kG5, kH5,
  kA6, kB6, kC6, kD6, kE6, kF6, kG6, kH6,
  kA7, kB7, kC7, kD7, kE7, kF7, kG7, kH7,
  kA8, kB8, kC8, kD8, kE8, kF8, kG8, kH8,
};

// Colours of the kit.
constexpr int16_t kKitWhite = 0, kKitBlack = 1;
constexpr int16_t kNoKitColour = 2, kOffBoardColour = 3;  // what kit_code_to_color gives for 12 and 13..15

// Castling rights as bits, as EPD writes them: K, Q, k, q.
constexpr int16_t kWhiteKingSide = 1, kWhiteQueenSide = 2, kBlackKingSide = 4, kBlackQueenSide = 8;
constexpr int16_t kAllCastling = kWhiteKingSide | kWhiteQueenSide | kBlackKingSide | kBlackQueenSide;

// KitPieceCode: colour x 6 + kind; 12 empty square, 13 off board.
constexpr int16_t kWhitePawn = 0, kWhiteKnight = 1, kWhiteBishop = 2, kWhiteRook = 3, kWhiteQueen = 4,
                  kWhiteKing = 5;
constexpr int16_t kBlackPawn = 6, kBlackKnight = 7, kBlackBishop = 8, kBlackRook = 9, kBlackQueen = 10,
                  kBlackKing = 11;
constexpr int16_t kEmptySquare = 12, kOffBoard = 13;

// KitPieceKind: the colourless piece.
constexpr int16_t kPawnKind = 0, kKnightKind = 1, kBishopKind = 2, kRookKind = 3, kQueenKind = 4,
                  kKingKind = 5, kEmptyKind = 6, kOffBoardKind = 7;
constexpr int kPieceKinds = 6;

inline constexpr char kit_color_letters[2] = {'w', 'b'};
inline constexpr char kit_piece_letters[kPieceKinds] = {'P', 'N', 'B', 'R', 'Q', 'K'};
inline constexpr char kit_rank_letters[8] = {'1', '2', '3', '4', '5', '6', '7', '8'};
inline constexpr char kit_file_letters[8] = {'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h'};

inline constexpr int16_t kit_code_to_color[16] = {0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 2, 3, 3, 3};
inline constexpr int16_t kit_code_to_piece[16] = {0, 1, 2, 3, 4, 5, 0, 1, 2, 3, 4, 5, 6, 7, 7, 7};
inline constexpr int16_t kit_color_piece_to_code[2][kPieceKinds] = {{0, 1, 2, 3, 4, 5}, {6, 7, 8, 9, 10, 11}};
// By EPDMove kind: the kind promoted to, -1 for the four kinds that promote nothing.
inline constexpr int16_t kit_promotion_piece[8] = {-1, -1, -1, -1, 1, 2, 3, 4};
inline constexpr int16_t kit_other_color[2] = {1, 0};

// Rook directions 0..3 (E N W S), bishop directions 4..7 (NE NW SW SE), knight jumps 8..15;
// the same index moves the same way on the 64-square board and in the mailbox.
inline constexpr int16_t kit_board_steps[16] = {1, 8, -1, -8, 9, 7, -9, -7, 10, 17, 15, 6, -10, -17, -15, -6};
inline constexpr int16_t kit_mailbox_steps[16] = {1,   16,  -1,  -16, 17,  15,  -17, -15,
                                                  18, 33, 31, 14, -18, -33, -31, -14};
constexpr int kFirstRookStep = 0, kFirstBishopStep = 4, kFirstKnightStep = 8, kStepCount = 16;
constexpr int kEastStep = 0, kNorthStep = 1, kWestStep = 2, kSouthStep = 3;
constexpr int kNorthEastStep = 4, kNorthWestStep = 5, kSouthWestStep = 6, kSouthEastStep = 7;

// Mailbox cell of a board square: the board sits in the middle of a 16x16 grid, 4 cells in.
constexpr int kMailboxBorder = 4, kMailboxWidth = 16, kMailboxCells = kMailboxWidth * kMailboxWidth;
inline constexpr int EPDSquareCell(int square) {
  return (square / 8 + kMailboxBorder) * kMailboxWidth + square % 8 + kMailboxBorder;
}
inline constexpr std::array<int16_t, kMailboxCells> kit_mailbox = [] {
  std::array<int16_t, kMailboxCells> cells{};
  for (int16_t& cell : cells) cell = kOffBoard;
  for (int square = 0; square < 64; ++square) cells[EPDSquareCell(square)] = kEmptySquare;
  return cells;
}();

// EPDOpcode: index into kit_opcode_names, which is in ascending byte order.
enum EPDOpcode : int {
  kOpAcd, kOpAcn, kOpAcs, kOpAm, kOpBm, kOpC0, kOpC1, kOpC2, kOpC3, kOpC4, kOpC5, kOpC6, kOpC7, kOpC8,
  kOpC9, kOpCc, kOpCe, kOpDm, kOpDrawAccept, kOpDrawClaim, kOpDrawOffer, kOpDrawReject, kOpEco, kOpFmvn,
  kOpHmvc, kOpId, kOpNic, kOpNoop, kOpPm, kOpPtp, kOpPv, kOpRc, kOpRefcom, kOpRefreq, kOpResign, kOpSm,
  kOpSv, kOpTcgs, kOpTcri, kOpTcsi, kOpTs, kOpV0, kOpV1, kOpV2, kOpV3, kOpV4, kOpV5, kOpV6, kOpV7, kOpV8,
  kOpV9, kOpcodeCount
};
inline constexpr const char* kit_opcode_names[kOpcodeCount] = {
    "acd", "acn", "acs", "am", "bm", "c0", "c1", "c2", "c3", "c4", "c5", "c6", "c7", "c8", "c9", "cc", "ce",
    "dm", "draw_accept", "draw_claim", "draw_offer", "draw_reject", "eco", "fmvn", "hmvc", "id", "nic", "noop",
    "pm", "ptp", "pv", "rc", "refcom", "refreq", "resign", "sm", "sv", "tcgs", "tcri", "tcsi", "ts", "v0", "v1",
    "v2", "v3", "v4", "v5", "v6", "v7", "v8", "v9"};

// RefereeCommand and RefereeRequest words of the referee link.
constexpr int kRefereeCommandCount = 7, kRefereeRequestCount = 4;
inline constexpr const char* kit_refcom_names[kRefereeCommandCount] = {
    "conclude", "disconnect", "execute", "fault", "inform", "respond", "reset"};
inline constexpr const char* kit_refreq_names[kRefereeRequestCount] = {"fault", "reply", "sign_on", "sign_off"};

// The Seven Tag Roster, and the movetext markers by GameTermination.
constexpr int kTagCount = 7;
inline constexpr const char* kit_tag_names[kTagCount] = {"Event", "Site", "Date", "Round", "White", "Black",
                                                         "Result"};
constexpr int kTerminationCount = 4;
inline constexpr const char* kit_termination_markers[kTerminationCount] = {"1-0", "0-1", "1/2-1/2", "*"};

// Arena sizes.
constexpr int kMoveTreeSlots = 16384;
// A generation starting this far into the tree would leave too little room for one list.
constexpr int kMoveTreeSafetySlots = 16128;
// Room for the longest list of one position.
constexpr int kMaxListMoves = kMoveTreeSlots - kMoveTreeSafetySlots;
constexpr int kPlayHistoryRecords = 512;
constexpr int kMaxPlayDepth = kPlayHistoryRecords - 1;

// Tables, arenas, the start position and its move list; once, before any other toolkit routine.
void EPDSetUpTables();
