/*
 * Writes the moves of the kit's move list as SAN text and finds the move that a text stands for. A
 * SANVariant holds the style choices, all 0 for standard SAN. Matching works by spelling:
 * EPDMatchSAN writes each move in one variant after another and compares, while the bounds leave
 * out choices that change nothing. All spelling goes through the one buffer kit.san, so two
 * spellings cannot run at the same time. The text rests on the flags already set in each move,
 * such as check, mate and the need for a from file or rank.
 */
#include "epd/san.h"

#include <cstring>

#include "epd/services.h"

namespace {

constexpr int kMaxSANCharacters = kSANBufferBytes - 1;

// Values of each choice that write something different; the matcher tries no others.
constexpr int16_t kCaptureMarks = 5, kLetterCases = 2, kCheckMarks = 3, kCastlingStyles = 5,
                  kPromotionStyles = 4, kPawnCaptureForms = 2, kMateMarks = 4, kEpSuffixes = 2,
                  kStalemateMarks = 2, kMoveDashes = 2, kFromFileRules = 3, kFromRankRules = 3;
// Styles 0 to 3 index the castling texts; this one writes the move like any other king move, by
// its target square.
constexpr int16_t kCastlingAsKingMove = 4;

// These index kSANVariantFields, and their order is also the order of search: field 0 turns
// fastest, so swapping fields can change which move an ambiguous text matches.
constexpr int kCaptureMarkField = 0, kLowerCaseField = 1, kCheckMarkField = 2, kCastlingField = 3,
              kPromotionField = 4, kPawnCaptureField = 5, kMateMarkField = 6, kEpSuffixField = 7,
              kStalemateField = 8, kMoveDashField = 9, kFromFileField = 10, kFromRankField = 11;

char Lowered(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// En passant counts as a capture even when captured holds the empty square.
bool Captures(const EPDMove* move) { return move->captured != kEmptySquare || move->kind == kEnPassantMove; }
bool Castles(const EPDMove* move) { return move->kind == kCastleKingSide || move->kind == kCastleQueenSide; }
// Relies on the promotion kinds coming last in the numbering.
bool Promotes(const EPDMove* move) { return move->kind >= kPromoteKnight; }

void EncodePieceMove(const EPDMove* m, const SANVariant* v) {
  EPDSANEncodeChar(kit_piece_letters[kit_code_to_piece[m->mover]]);
  // A flagged file or rank is written under every variant; value 1 adds it unflagged, and value 2
  // adds it when the other one is flagged. A knight from b1 to d2 flagged for rank gives N1d2 at 0
  // and Nb1d2 with from_file at 2.
  const bool file_flagged = m->flags & kNeedsFromFile, rank_flagged = m->flags & kNeedsFromRank;
  if (file_flagged || v->from_file == 1 || (rank_flagged && v->from_file == 2)) EPDSANEncodeFile(m->from);
  if (rank_flagged || v->from_rank == 1 || (file_flagged && v->from_rank == 2)) EPDSANEncodeRank(m->from);
  if (m->captured != kEmptySquare) EPDSANEncodeCaptureMark(v->capture_mark);
  else if (v->move_dash == 1) EPDSANEncodeChar('-');
  EPDSANEncodeSquare(m->to);
}

// Styles 0 to 3 write a queen as =Q, Q, /Q and (Q).
void EncodePromotion(const EPDMove* m, const SANVariant* v) {
  const char letter = kit_piece_letters[kit_promotion_piece[m->kind]];
  switch (v->promotion_style) {
    case 0: EPDSANEncodeChar('='); EPDSANEncodeChar(letter); break;
    case 1: EPDSANEncodeChar(letter); break;
    case 2: EPDSANEncodeChar('/'); EPDSANEncodeChar(letter); break;
    case 3: EPDSANEncodeChar('('); EPDSANEncodeChar(letter); EPDSANEncodeChar(')'); break;
    default: break;
  }
}

// The from file comes first even for a plain push, where it doubles as the target's file: e2 to e4
// is e4 at 0, and e2-e4 with from_rank, from_file and move_dash at 1. A capture from e4 to d5 is
// exd5, or exd in the file-only form.
void EncodePawnMove(const EPDMove* m, const SANVariant* v) {
  EPDSANEncodeFile(m->from);
  if (v->from_rank == 1) EPDSANEncodeRank(m->from);
  if (Captures(m)) {
    EPDSANEncodeCaptureMark(v->capture_mark);
    if (v->pawn_capture_file_only != 0) EPDSANEncodeFile(m->to);
    else EPDSANEncodeSquare(m->to);
    if (m->kind == kEnPassantMove && v->ep_suffix == 1) EPDSANEncodeString("ep");
  } else {
    if (v->move_dash == 1) EPDSANEncodeChar('-');
    if (v->from_file == 1) EPDSANEncodeFile(m->to);
    EPDSANEncodeRank(m->to);
  }
  if (Promotes(m)) EncodePromotion(m, v);
}

void EncodeKingMove(const EPDMove* m, const SANVariant* v) {
  if (Castles(m) && v->castling_style != kCastlingAsKingMove) {
    static constexpr const char* king_side[4] = {"O-O", "0-0", "OO", "00"};
    static constexpr const char* queen_side[4] = {"O-O-O", "0-0-0", "OOO", "000"};
    if (v->castling_style >= 0 && v->castling_style < kCastlingAsKingMove)
      EPDSANEncodeString(m->kind == kCastleKingSide ? king_side[v->castling_style] : queen_side[v->castling_style]);
    return;
  }
  EPDSANEncodeChar(kit_piece_letters[kKingKind]);
  if (v->from_file == 1) EPDSANEncodeFile(m->from);
  if (v->from_rank == 1) EPDSANEncodeRank(m->from);
  if (m->captured != kEmptySquare) EPDSANEncodeCaptureMark(v->capture_mark);
  else if (v->move_dash == 1) EPDSANEncodeChar('-');
  EPDSANEncodeSquare(m->to);
}

void EncodeSuffixes(const EPDMove* m, const SANVariant* v) {
  // A mate may carry the check flag too; it is kept out here so that it gets the mate mark alone.
  // Check mark 1 writes nothing.
  if ((m->flags & kMoveCheck) && !(m->flags & kMoveMate)) {
    if (v->check_mark == 0) EPDSANEncodeChar('+');
    else if (v->check_mark == 2) EPDSANEncodeString("ch");
  }
  if (m->flags & kMoveMate) {
    static constexpr const char* marks[kMateMarks] = {"#", "", "+", "++"};
    if (v->mate_mark >= 0 && v->mate_mark < kMateMarks) EPDSANEncodeString(marks[v->mate_mark]);
  }
  if ((m->flags & kMoveStalemate) && v->stalemate_mark == 1) EPDSANEncodeChar('=');
}

// The bounds of the current list's choices: a choice no move can show is tried at 0 only.
void ListBounds(int16_t* bounds) {
  // A bound is one past the highest value tried, so 1 holds a choice at 0.
  for (int i = 0; i < kSANChoices; ++i) bounds[i] = 1;
  const EPDMove* first = kit.position.list_start;
  const int count = kit.position.list_count;
  if (count == 0) return;
  bounds[kLowerCaseField] = kLetterCases;
  for (const EPDMove* m = first; m < first + count; ++m) {
    if (Captures(m)) bounds[kCaptureMarkField] = kCaptureMarks;
    if (m->flags & kMoveCheck) bounds[kCheckMarkField] = kCheckMarks;
    if (Castles(m)) bounds[kCastlingField] = kCastlingStyles;
    if (Promotes(m)) bounds[kPromotionField] = kPromotionStyles;
    if (kit_code_to_piece[m->mover] == kPawnKind) bounds[kPawnCaptureField] = kPawnCaptureForms;
    if (m->flags & kMoveMate) bounds[kMateMarkField] = kMateMarks;
    if (m->kind == kEnPassantMove) bounds[kEpSuffixField] = kEpSuffixes;
    if (m->flags & kMoveStalemate) bounds[kStalemateField] = kStalemateMarks;
    if (!Captures(m)) bounds[kMoveDashField] = kMoveDashes;
    if (!(m->flags & kNeedsFromFile)) bounds[kFromFileField] = kFromFileRules;
    if (!(m->flags & kNeedsFromRank)) bounds[kFromRankField] = kFromRankRules;
  }
}

// The list's bounds narrowed to the choices that can change this move's text; the others stay 0.
void MoveBounds(const EPDMove* m, const int16_t* list_bounds, int16_t* bounds) {
  bool shown[kSANChoices];
  shown[kCaptureMarkField] = Captures(m);
  shown[kLowerCaseField] = true;
  shown[kCheckMarkField] = (m->flags & kMoveCheck) && !(m->flags & kMoveMate);
  shown[kCastlingField] = Castles(m);
  shown[kPromotionField] = Promotes(m);
  shown[kPawnCaptureField] = kit_code_to_piece[m->mover] == kPawnKind && Captures(m);
  shown[kMateMarkField] = m->flags & kMoveMate;
  shown[kEpSuffixField] = m->kind == kEnPassantMove;
  shown[kStalemateField] = m->flags & kMoveStalemate;
  shown[kMoveDashField] = !Captures(m);
  shown[kFromFileField] = true;
  shown[kFromRankField] = true;
  // Leaving out a choice that does not show loses no match: the same text is written with that
  // field at 0, which comes earlier in the order.
  for (int i = 0; i < kSANChoices; ++i) bounds[i] = shown[i] ? list_bounds[i] : 1;
}

// Odometer order: the highest field that differs decides.
bool ComesBefore(const SANVariant& a, const SANVariant& b) {
  // Must agree with EPDNextSANVariant, which turns the lowest field fastest. Equal variants give
  // false, which lets the earlier move win in EPDMatchSAN.
  for (int i = kSANChoices - 1; i >= 0; --i)
    if (a.*kSANVariantFields[i] != b.*kSANVariantFields[i]) return a.*kSANVariantFields[i] < b.*kSANVariantFields[i];
  return false;
}

}  // namespace

void EPDSANEncodeChar(char c) {
  SANBuffer& san = kit.san;
  // The last byte takes nothing but a NUL, so there is room to close even the longest text.
  if (san.length < kMaxSANCharacters || (san.length == kMaxSANCharacters && c == '\0')) {
    san.text[san.length++] = c;
    return;
  }
  EPDExitFatal("EPDSANEncodeChar: overflow");
}

void EPDSANEncodeFile(int square) { EPDSANEncodeChar(kit_file_letters[square % 8]); }
void EPDSANEncodeRank(int square) { EPDSANEncodeChar(kit_rank_letters[square / 8]); }
void EPDSANEncodeSquare(int square) {
  EPDSANEncodeFile(square);
  EPDSANEncodeRank(square);
}
void EPDSANEncodeString(const char* text) {
  for (; *text; ++text) EPDSANEncodeChar(*text);
}
void EPDSANEncodeCaptureMark(int16_t capture_mark) {
  // The 0 entry stands for a capture written without a mark, as in ed5.
  static constexpr char marks[kCaptureMarks] = {'x', 0, ':', '*', '-'};
  if (capture_mark >= 0 && capture_mark < kCaptureMarks && marks[capture_mark]) EPDSANEncodeChar(marks[capture_mark]);
}

void EPDSpellSANVariant(const EPDMove* move, char* out, const SANVariant* variant) {
  kit.san.length = 0;
  if (move->flags & kMoveIllegal) EPDSANEncodeChar('*');
  switch (kit_code_to_piece[move->mover]) {
    case kPawnKind: EncodePawnMove(move, variant); break;
    case kKingKind: EncodeKingMove(move, variant); break;
    default: EncodePieceMove(move, variant); break;
  }
  EncodeSuffixes(move, variant);
  if (variant->lower_case == 1)
    for (int i = 0; i < kit.san.length; ++i) kit.san.text[i] = Lowered(kit.san.text[i]);
  while (kit.san.length < kSANBufferBytes) EPDSANEncodeChar('\0');
  // The buffer has been padded with NULs to its full length and is copied whole, so out must hold
  // kSANBufferBytes.
  std::memcpy(out, kit.san.text, kSANBufferBytes);
}

void EPDSpellSAN(const EPDMove* move, char* out) {
  const SANVariant standard{};
  EPDSpellSANVariant(move, out, &standard);
}

// Counts like an odometer: field 0 is raised, and a field that reaches its bound falls back to 0
// and carries into the next. With bounds 5 and 2 and the rest 1, ten variants pass, counting the
// all-zero start; then 1 is returned and the variant is all 0 again.
int EPDNextSANVariant(SANVariant* variant, const int16_t* bounds) {
  for (int i = 0; i < kSANChoices; ++i) {
    int16_t& field = variant->*kSANVariantFields[i];
    if (++field < bounds[i]) return 0;
    field = 0;
  }
  return 1;
}

EPDMove* EPDMatchSAN(const char* text) {
  const int count = kit.position.list_count;
  const size_t length = std::strlen(text);
  // No move is written in 16 characters or more.
  if (count == 0 || length >= kSANBufferBytes) return nullptr;
  char lowered[kSANBufferBytes + 1] = {};
  for (size_t i = 0; i < length; ++i) lowered[i] = Lowered(text[i]);
  int16_t list_bounds[kSANChoices];
  ListBounds(list_bounds);

  // Standard SAN first: it matches under the first variant.
  EPDMove* first = kit.position.list_start;
  const SANVariant standard{};
  for (EPDMove* move = first; move < first + count; ++move) {
    char spelled[kSANBufferBytes];
    EPDSpellSANVariant(move, spelled, &standard);
    if (std::strcmp(spelled, text) == 0) return move;
  }

  // Each move's first variant in odometer order that writes it as the text; the earliest of
  // them wins, the first move in list order among equals. Choices that cannot change a
  // move's text stay at 0 for it, and a move whose every text names its target's file is
  // passed over when the text lacks that letter.
  EPDMove* found = nullptr;
  SANVariant found_variant{};
  for (EPDMove* move = first; move < first + count; ++move) {
    // Castling texts such as O-O name no file, so castling moves are exempt from this test.
    if (!Castles(move) && !std::strchr(lowered, kit_file_letters[move->to % 8])) continue;
    int16_t bounds[kSANChoices];
    MoveBounds(move, list_bounds, bounds);
    SANVariant variant{};
    do {
      // The variants of a move only grow, so once one is not earlier than the best found, this
      // move cannot win; a tie keeps the earlier move.
      if (found && !ComesBefore(variant, found_variant)) break;
      char spelled[kSANBufferBytes];
      EPDSpellSANVariant(move, spelled, &variant);
      // A lower-case spelling is compared with the lowered text, so nf3 or NF3 finds Nf3 as well;
      // other variants must match the case exactly.
      if (std::strcmp(spelled, variant.lower_case == 1 ? lowered : text) == 0) {
        found = move;
        found_variant = variant;
        break;
      }
    } while (!EPDNextSANVariant(&variant, bounds));
  }
  return found;
}

// Reorders the kit's own list, so a pointer that EPDMatchSAN returned earlier may address another
// move afterwards. Texts compare by byte, which in ASCII puts capitals before small letters. Each
// move is spelled once, up front, and not again for every comparison.
void EPDOrderMovesBySAN() {
  EPDMove* list = kit.position.list_start;
  const int count = kit.position.list_count;
  char* texts = static_cast<char*>(EPDMemoryGrab(static_cast<size_t>(count) * kSANBufferBytes));
  for (int i = 0; i < count; ++i) EPDSpellSAN(&list[i], texts + i * kSANBufferBytes);
  // Insertion sort: stable, and the lists are short.
  for (int i = 1; i < count; ++i) {
    // Moves and texts shift together, because entry i of one must keep describing entry i of the
    // other.
    const EPDMove move = list[i];
    char text[kSANBufferBytes];
    std::memcpy(text, texts + i * kSANBufferBytes, kSANBufferBytes);
    int j = i;
    for (; j > 0 && std::strcmp(texts + (j - 1) * kSANBufferBytes, text) > 0; --j) {
      list[j] = list[j - 1];
      std::memcpy(texts + j * kSANBufferBytes, texts + (j - 1) * kSANBufferBytes, kSANBufferBytes);
    }
    list[j] = move;
    std::memcpy(texts + j * kSANBufferBytes, text, kSANBufferBytes);
  }
  EPDFreeIfSet(texts);
}
