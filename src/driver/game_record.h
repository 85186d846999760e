// The game record as PGN: a game read into the game in progress, the game written out with its
// tags, the tag values, and the move list from the game history.
#pragma once
#include <cstdio>

#include "notation/pgn_reader.h"

struct SearchBlock;

// What a game read into the engine ("read"/"reada") does with its tags: their values go into
// game_tags, a FEN tag runs "setboard" on the root block, a Result tag becomes the game's result.
// Other readings of PGN (book building, annotation) leave the game's tags alone.
PgnTagHooks GameRecordTagHooks();
// A FEN tag's value set up as "setboard" does.
void SetBoardFromFenTag(const char* value);

// "read"/"reada": plays one PGN game into the game (append keeps the current position, else
// the game starts again from its start position). file_name nullptr reads the input lines
// until "exit". Reading stops at a result, at a tag line after moves, and, from a file, at a
// token that is no legal move (reported with its line).
void ReadGameRecord(SearchBlock* block, const char* file_name, bool append);
// "savegame": the game as PGN to file_name, or standard output when it is nullptr.
void SaveGameRecord(const char* file_name);
// The nine tag lines of the game, today's date among them.
void WriteGameTags(FILE* stream);
// "pgn <tag> <value>": words[0] is the command word.
void SetGameTag(int word_count, const char* const* words);
// "history": the moves of the game in two columns.
void ListGameHistory();
