// What the engine knows of its opponent on a chess server: its strength, whether it is a
// program, and the lists it is found in; each changes the settings of one game.
#pragma once

struct SearchBlock;

// The draw score for a game between the two ratings: a stronger opponent makes a draw welcome.
int DrawScoreForRatings(int engine_rating, int opponent_rating, bool opponent_is_computer);

// The opponent is a program (the "computer" command).
void TreatOpponentAsComputer();
// Applies every list that holds name (first word of the opponent's name), in the order
// "AK", "C", "GM", "IM", "SP"; later lists override earlier ones.
void ApplyPlayerLists(SearchBlock* block, const char* name);
// A new game: the start book of the new game, and the personality in force before a special
// player's was loaded.
void ForgetOpponentAtNewGame();
