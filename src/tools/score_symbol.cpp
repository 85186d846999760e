/*
 * Grades a score into one of seven symbols and returns it in the form asked for. The limits are
 * written from White's side, so Black's score is negated before it is graded.
 */
#include "tools/score_symbol.h"

namespace {

struct ScoreSymbol {
  const char* text;
  const char* nag;
  const char* latex;
};

// From White's point of view: above 150, above 70, above 30, below -150, below -70, below
// -30, and the rest.
constexpr int kDecisive = 150;
constexpr int kUpperHand = 70;
constexpr int kBetter = 30;

constexpr ScoreSymbol kWhiteDecisive = {"+-", "$18", "\\wdecisive"};
constexpr ScoreSymbol kWhiteUpperHand = {"+/-", "$16", "\\wupperhand"};
constexpr ScoreSymbol kWhiteBetter = {"+=", "$14", "\\wbetter"};
constexpr ScoreSymbol kBlackDecisive = {"-+", "$19", "\\bdecisive"};
constexpr ScoreSymbol kBlackUpperHand = {"-/+", "$17", "\\bupperhand"};
constexpr ScoreSymbol kBlackBetter = {"=+", "$15", "\\bbetter"};
constexpr ScoreSymbol kEqual = {"=", "$10", "\\equal"};

// The widest limit must be tested first, or 200 would stop at kBetter. The comparisons are strict:
// 150 is still kWhiteUpperHand, and both 30 and -30 are kEqual.
const ScoreSymbol& SymbolFor(int white_score) {
  if (white_score > kDecisive) return kWhiteDecisive;
  if (white_score > kUpperHand) return kWhiteUpperHand;
  if (white_score > kBetter) return kWhiteBetter;
  if (white_score < -kDecisive) return kBlackDecisive;
  if (white_score < -kUpperHand) return kBlackUpperHand;
  if (white_score < -kBetter) return kBlackBetter;
  return kEqual;
}

}  // namespace

const char* ScoreToSymbol(int score, Color side, bool text_form, bool latex_form) {
  // A score of 80 for Black becomes -80 and gives kBlackUpperHand, "-/+" in text form.
  const ScoreSymbol& symbol = SymbolFor(side == white ? score : -score);
  if (latex_form) return symbol.latex;
  return text_form ? symbol.text : symbol.nag;
}
