// The evaluation symbol of a score: "+-", "+/-", "+=", "=", "=+", "-/+", "-+" and their NAG and
// LaTeX ("chess" package) forms.
#pragma once
#include "board/types.h"

// score is from side's point of view. The LaTeX form when latex_form is set, else the text
// form when text_form is set, else the NAG ("$18").
const char* ScoreToSymbol(int score, Color side, bool text_form, bool latex_form);
