/*
 * Translates between the engine and the EPD kit, which keep separate positions and code pieces,
 * colours, castling rights and moves differently. CopyEnginePositionToKit fills the kit from the
 * engine's root, and CopyKitPositionToEngine loads the root from the kit and starts the game anew
 * from there. The functions that map, match or search moves read both sides, so the root and the
 * kit must hold the same position when they are called, and matching also needs the kit's move
 * list to be current. State is shared through globals such as the root block, game, game_progress
 * and prior_pv.
 */
#include "epd/glue/bridge.h"

#include <cstring>
#include <string>

#include "board/board.h"
#include "driver/game_reset.h"
#include "driver/game_setup.h"
#include "driver/input.h"
#include "driver/state.h"
#include "epd/codec.h"
#include "epd/game.h"
#include "epd/history.h"
#include "epd/movegen.h"
#include "epd/position.h"
#include "epd/san.h"
#include "epd/services.h"
#include "notation/emit.h"
#include "notation/logfiles.h"
#include "notation/movetext.h"
#include "platform/descriptors.h"
#include "search/hash.h"
#include "search/iterate.h"
#include "search/killers.h"
#include "search/records.h"
#include "search/search.h"
#include "search/search_hooks.h"
#include "tools/tool_search.h"

namespace {

constexpr int kSearchForOwnMove = 1;  // RunIterations: search type of the engine's own move
constexpr int kMoveTextRoom = 256;
// Mate scores: a side mates at ply 2 at the earliest, and a checkmated root scores -32767.
constexpr int kHighestScore = MateValue - 2, kLowestScore = -(MateValue - 1);
constexpr int kMateBand = 32703;  // from here on the score is a mate distance
constexpr int kHighestClock = UINT8_MAX;
constexpr int kGameHistorySlotRoom = 16;
constexpr const char* kPassSlot = "pass";

// Bits of the engine's castling status: 3 means both sides are open, 0 neither.
constexpr int16_t kEngineCastleKingSide = 1, kEngineCastleQueenSide = 2;

// A status outside 0 to 3, negative ones included, counts as no castling right, so it cannot set
// stray bits. Status 3 gives king_side | queen_side.
int16_t KitCastlingOf(int8_t status, int16_t king_side, int16_t queen_side) {
  if (status < 0 || status > (kEngineCastleKingSide | kEngineCastleQueenSide)) return 0;
  return static_cast<int16_t>(((status & kEngineCastleKingSide) ? king_side : 0) |
                              ((status & kEngineCastleQueenSide) ? queen_side : 0));
}

int8_t EngineCastlingOf(int castling, int16_t king_side, int16_t queen_side) {
  return static_cast<int8_t>(((castling & king_side) ? kEngineCastleKingSide : 0) |
                             ((castling & queen_side) ? kEngineCastleQueenSide : 0));
}

int16_t ClampToInt16(int value) {
  return static_cast<int16_t>(value > INT16_MAX ? INT16_MAX : value < INT16_MIN ? INT16_MIN : value);
}

bool IsKing(int16_t code, Color colour) { return code == (colour == white ? kWhiteKing : kBlackKing); }

// The game's start loaded into the kit: the set-up position when there is one, else the
// standard array. False when the saved set-up text is no EPD position.
bool LoadGameStartIntoKit(bool* from_setup) {
  // The reset comes first, so the kit holds the standard array when there is no set-up text, and
  // also when that text fails to parse.
  EPDResetPosition();
  *from_setup = game.initial_fen[0] != '\0';
  if (!*from_setup) return true;
  EPDRecord* start = EPDParseText(game.initial_fen);
  if (!start) return false;
  EPDLoadPosition(start);
  EPDFreeRecord(start);
  return true;
}

// The SetUp position as a PGN FEN value: the four fields and the two counters.
char* SetUpFenText() {
  // Two ints of at most 11 characters, two spaces and the ending NUL need 25 bytes.
  char counters[32];
  std::snprintf(counters, sizeof counters, " %d %d", EPDGetHMVC(), EPDGetFMVN());
  return EPDJoinStrings(EPDPositionText(), counters);
}

// Replays the game's slots from the kit's start position into game; false when a slot is
// missing or names no legal move.
bool ReplayGameHistory(EPDGame* rebuilt, bool from_setup) {
  const int slots = GameHalfMoveCount();
  for (int slot = 0; slot < slots; ++slot) {
    char word[kGameHistorySlotRoom];
    if (!ReadGameHistorySlot(slot, word, sizeof word)) return false;
    // A set-up position with Black to move starts its game with White's pass.
    if (slot == 0 && from_setup && EPDGetColour() == kKitBlack && std::strcmp(word, kPassSlot) == 0) continue;
    // The slot text is matched against the current list, which has to be made anew after each move
    // played.
    EPDBuildMoveList();
    const EPDMove* move = EPDMatchSAN(word);
    if (!move) return false;
    // Recorded before it is executed, because the record takes its colour, counters and board from
    // the kit as it stands.
    EPDRecordPlayedMove(rebuilt, move);
    EPDExecuteUpdate(move);
    // The replay takes nothing back, and the play history has limited room, so it is dropped after
    // each move to let long games through.
    EPDForgetHistory();
  }
  return true;
}

}  // namespace

// Engine codes are positive for White and negative for Black, while the kit has a separate range
// for each. The arithmetic relies on both running from pawn to king in the same order: -pawn
// becomes kBlackPawn + pawn - pawn, which is kBlackPawn. Codes outside both ranges become an empty
// square.
int16_t MapEnginePieceToKit(int16_t code) {
  if (code >= pawn && code <= king) return static_cast<int16_t>(kWhitePawn + code - pawn);
  if (code <= -pawn && code >= -king) return static_cast<int16_t>(kBlackPawn - code - pawn);
  return kEmptySquare;
}

// The inverse of MapEnginePieceToKit: kBlackPawn gives -(0 + pawn), and a code that is no piece
// gives 0.
int16_t MapKitPieceToEngine(int16_t code) {
  if (code >= kWhitePawn && code <= kWhiteKing) return static_cast<int16_t>(code - kWhitePawn + pawn);
  if (code >= kBlackPawn && code <= kBlackKing) return static_cast<int16_t>(-(code - kBlackPawn + pawn));
  return 0;
}

int16_t MapSideToKitColor(int16_t side) { return side == white ? kKitWhite : kKitBlack; }

int16_t MapKitColorToSide(int16_t colour) { return colour == kKitWhite ? white : black; }

// Takes the board, castling rights, en passant square and clock from the block at ply 0. The side
// comes from the caller, and the move number from game_progress, clamped to the kit's 16 bits.
void CopyBlockToKit(const SearchBlock* block, Color side) {
  int16_t board[64];
  for (int square = 0; square < 64; ++square) board[square] = MapEnginePieceToKit(block->position.board[square]);
  const PlyState& state = block->plies.ply_state[0];
  const int16_t castling =
      static_cast<int16_t>(KitCastlingOf(state.castle_status[white], kWhiteKingSide, kWhiteQueenSide) |
                           KitCastlingOf(state.castle_status[black], kBlackKingSide, kBlackQueenSide));
  // The engine writes 0 for no en passant square and the kit writes -1. Square 0 is a corner and
  // so cannot be a real target.
  const int16_t ep = state.enpassant_target ? static_cast<int16_t>(state.enpassant_target) : -1;
  EPDSetPositionArrays(board, MapSideToKitColor(static_cast<int16_t>(side)), castling, ep,
                       static_cast<int16_t>(state.rule50_count), ClampToInt16(game_progress.current_move_number));
}

void CopyEnginePositionToKit() { CopyBlockToKit(RootBlock(), game.side_to_move); }

void CopyKitPositionToEngine() {
  SearchBlock* root = RootBlock();
  const int16_t* board = EPDBoardSnapshot();
  for (int square = 0; square < 64; ++square)
    root->position.board[square] = static_cast<PieceCode>(MapKitPieceToEngine(board[square]));
  game.side_to_move = MapKitColorToSide(static_cast<int16_t>(EPDGetColour()));
  PlyState& state = root->plies.ply_state[0];
  const int castling = EPDGetCastling();
  state.castle_status[white] = EngineCastlingOf(castling, kWhiteKingSide, kWhiteQueenSide);
  state.castle_status[black] = EngineCastlingOf(castling, kBlackKingSide, kBlackQueenSide);
  state.enpassant_target = EPDGetEP() == -1 ? 0 : static_cast<uint8_t>(EPDGetEP());
  const int clock = EPDGetHMVC();
  // The engine keeps the clock in one unsigned byte, so it is clamped before the cast: 300 becomes
  // 255 instead of wrapping to 44.
  state.rule50_count = static_cast<uint8_t>(clock < 0 ? 0 : clock > kHighestClock ? kHighestClock : clock);
  // Follows the filling of the board, rights, en passant square and clock, as the root is all it
  // is given to work from.
  RebuildPosition(root);
  // What the engine remembers of the former game no longer fits the new position: its mate value,
  // killers, repetitions, ponder move and expected line. A pathl of 0 marks the line as empty.
  game_progress.engine_moves_since_book = 0;
  game_progress.last_mate_value = 0;
  ClearKillersAndRepetitions();
  game.ponder_move = 0;
  prior_pv.pathl = 0;
  prior_pv.path_iteration = 0;
  game.game_ended = 0;
  // The position starts the game (the move number becomes 1), so later PGN, "history" and
  // "reset" replay the moves made from it.
  AdoptSetUpPosition(root);
}

// Searches the engine's root for the given side and returns the score. The root must already match
// the kit, as nothing is copied between them here. The best line ends up in prior_pv, where
// FindEngineMove picks its move.
int SearchKitPosition(Color side) {
  EPDBuildMoveList();
  // Holds the kit position over the search, so the caller finds it unchanged afterwards even if
  // the kit is used meanwhile. The move list is then rebuilt to match.
  EPDRecord* kept = EPDPositionToRecord();
  search_modes.searching_own_move = 1;
  driver.search_input_state = InputNone;
  BoundInputPollInterval();
  const int value = RunIterations(side, kSearchForOwnMove, 0);
  search_modes.searching_own_move = 0;
  EPDLoadPosition(kept);
  EPDFreeRecord(kept);
  EPDBuildMoveList();
  prior_pv = RootBlock()->lines.variations[0];
  game_progress.recent_search_value = value;
  return value;
}

// Clamps first, then rounds mate scores up to the parity that ce expects: 32765 becomes 32766, and
// -32766 becomes -32765. As the upper limit is even, rounding cannot carry the score past it, and
// the result fits 16 bits.
int16_t MapScoreToCe(int32_t score) {
  if (score > kHighestScore) score = kHighestScore;
  if (score < kLowestScore) score = kLowestScore;
  if (score >= kMateBand && (score & 1)) ++score;        // a mate in n: even
  if (score <= -kMateBand && !(score & 1)) ++score;      // mated in n: odd
  return static_cast<int16_t>(score);
}

void MapEngineMoveToKit(MoveWord move, EPDMove* kit_move) {
  const int16_t from = static_cast<int16_t>(MoveFrom(move)), to = static_cast<int16_t>(MoveTo(move));
  // The engine's move word is completed from the kit's board, so the kit must still hold the
  // position before the move.
  const int16_t mover = EPDSquareContents(from);
  kit_move->flags = 0;
  kit_move->from = from;
  kit_move->to = to;
  kit_move->mover = mover;
  kit_move->captured = EPDSquareContents(to);
  // A king going two files from its home square can only be castling. A pawn can reach the en
  // passant square only by capturing, since the square it would push from holds the pawn that just
  // advanced. Without such a square EPDGetEP gives -1, which equals no target.
  if (IsKing(mover, white) && from == kE1 && to == kG1) kit_move->kind = kCastleKingSide;
  else if (IsKing(mover, black) && from == kE8 && to == kG8) kit_move->kind = kCastleKingSide;
  else if (IsKing(mover, white) && from == kE1 && to == kC1) kit_move->kind = kCastleQueenSide;
  else if (IsKing(mover, black) && from == kE8 && to == kC8) kit_move->kind = kCastleQueenSide;
  else if ((mover == kWhitePawn || mover == kBlackPawn) && to == EPDGetEP()) kit_move->kind = kEnPassantMove;
  else if (MovePromote(move) >= knight && MovePromote(move) <= queen)
    kit_move->kind = static_cast<int16_t>(kPromoteKnight + MovePromote(move) - knight);
  else kit_move->kind = kNormalMove;
}

// Replays the saved history into a temporary game that carries the current game's tags and result,
// and returns its PGN text for the caller to free. Null means that the set-up text did not parse,
// there is no history file, or a slot was missing or named no legal move. The kit position is
// overwritten and stays where the replay ended.
char* RebuildGameFromHistory() {
  bool from_setup = false;
  if (!LoadGameStartIntoKit(&from_setup)) return nullptr;
  EPDGame* rebuilt = EPDNewGame();
  if (current_epd_game) {
    for (int tag = 0; tag < kTagCount; ++tag) EPDSetTag(rebuilt, tag, EPDGetTag(current_epd_game, tag));
    EPDSetTermination(rebuilt, EPDGetTermination(current_epd_game));
  }
  // Must be made before the replay, which moves the kit on from the start position.
  char* setup = from_setup ? SetUpFenText() : nullptr;
  char* text = nullptr;
  if (game_history_stream && ReplayGameHistory(rebuilt, from_setup)) text = EPDFormatGameFrom(rebuilt, setup);
  EPDFreeIfSet(setup);
  // EPDNewGame put the temporary game in the global list, so it is dropped on success and on
  // failure alike.
  EPDDropGame(rebuilt);
  return text;
}

Color EngineSideToMove() { return game.side_to_move; }

MoveWord EngineMoveOfText(const char* text) {
  // The parser gets a writable buffer, so the caller's const text is copied first.
  std::string copy = text;
  return ParseMoveText(RootBlock(), copy.data(), 0, game.side_to_move, 0, 0);
}

bool EngineMoveIsKitMove(MoveWord move, const EPDMove* kit_move) {
  EPDMove mapped;
  MapEngineMoveToKit(move, &mapped);
  return EPDMovesEqual(&mapped, kit_move) != 0;
}

// Goes through text: the engine spells its move and the kit matches it against its current list.
// The match is then compared with the direct mapping, so a text that the two sides read as
// different moves gives null.
const EPDMove* KitMoveOfEngineMove(MoveWord move) {
  char text[kMoveTextRoom];
  std::snprintf(text, sizeof text, "%s", FormatMoveText(RootBlock(), move, 0, game.side_to_move));
  const EPDMove* kit_move = EPDMatchSAN(text);
  return kit_move && EngineMoveIsKitMove(move, kit_move) ? kit_move : nullptr;
}

void PlayEngineGameMove(MoveWord move, const char* slot_text) {
  const Color side = game.side_to_move;
  // Written before the side and the move number change: the count of half-moves played so far is
  // the index of the next slot.
  WriteGameHistoryText(GameHalfMoveCount(), slot_text);
  ApplyGameMove(RootBlock(), move, side);
  game.side_to_move = side ^ 1;
  // The number goes up when White is to move again, that is after Black's move.
  if (game.side_to_move == white) ++game_progress.current_move_number;
}

// Returns the move the engine would play, or 0 when the search leaves no line. The old line is
// emptied beforehand, and the root state is copied to ply 1, whose move, line_moves[1], is the one
// to play.
MoveWord FindEngineMove() {
  SearchBlock* root = RootBlock();
  game.ponder_move = 0;
  root->plies.ply_state[1] = root->plies.ply_state[0];
  prior_pv.pathl = 0;
  prior_pv.path_iteration = 0;
  SearchKitPosition(game.side_to_move);
  return prior_pv.pathl ? prior_pv.line_moves[1] : 0;
}

void StartEngineRefereeGame() {
  search_modes.ponder_enabled = 0;
  game.ponder_move = 0;
  prior_pv.pathl = 0;
  prior_pv.path_iteration = 0;
  // The kit starts from the standard array; so does the engine, whatever set-up came before.
  game.initial_fen[0] = '\0';
  LoadStartPosition(RootBlock());
  // Entries from earlier searches are dropped, so they cannot influence the new game.
  EmptyHashTables();
  game.side_to_move = white;
  game_progress.current_move_number = 1;
}

// Swaps the streams without closing either; the caller keeps the returned one and can put it back
// with a second call.
FILE* ExchangeGameHistoryStream(FILE* stream) {
  FILE* kept = game_history_stream;
  game_history_stream = stream;
  return kept;
}

// The stored flag has the opposite sense: polling is on when batch_enabled is 0. The return value
// is the former setting, ready to be passed back to restore it.
bool SetSearchInputPolling(bool on) {
  const bool was_on = driver.batch_enabled == 0;
  driver.batch_enabled = on ? 0 : 1;
  return was_on;
}

void PrepareEngineAnalysis() {
  SearchBlock* root = RootBlock();
  root->plies.ply_state[1] = root->plies.ply_state[0];
  // Cleared so that EngineSearchDepth does not report the depth of the previous search before the
  // new one has begun.
  iterate.iteration = 0;
  search_modes.ponder_enabled = 0;
}

int EngineSearchDepth() { return iterate.iteration; }

uint64_t EngineSearchNodes() { return RootBlock()->stats.node_count; }

int EngineLineLength() { return RootBlock()->lines.variations[0].pathl; }

// The first move of the line is at ply 1, as in FindEngineMove, not at 0.
MoveWord EngineLineMove(int ply) { return RootBlock()->lines.variations[0].line_moves[ply]; }

bool EngineLineIsWaiting() { return ToolSearchInterrupted(); }

FILE* EngineConsoleLog() { return console_log_stream; }

void WaitForConsoleReturn() {
  // Waits only when commands are typed at a terminal outside the xboard and ICS modes. With a
  // script or another program on the input, the wait would swallow its next command.
  const bool typed = input.command_source == kStandardInputDescriptor && !search_modes.xboard_mode && !search_modes.ics_mode &&
                     DescriptorIsTerminal(kStandardInputDescriptor);
  if (!typed) return;
  char line[kCommandLineRoom];
  // The line is read just for its return key, and its text is thrown away.
  TakeInputLine(1, line, sizeof line);
}
