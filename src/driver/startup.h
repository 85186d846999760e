// The life of the process outside the main loop: start-up, new games, the log pair.
#pragma once

struct SearchBlock;

constexpr const char* kVersionText = "22.8 QX";

// Environment, both argument passes, both rc passes, the banner; returns the root block.
SearchBlock* RunStartup(int argument_count, char** arguments);
// "morvik.cpf" of the current directory, when there is one, loaded as a personality file.
void LoadDefaultPersonalityFile(SearchBlock* root);
// The one-time initialisation between the two passes.
void PrepareEngine();
// save_only 1 records the settings a new game restores; 0 sets up a new game.
void ResetForNewGame(int save_only);
// Replaces the log and game-history pair by the next numbered one; a game history that
// cannot be created ends the program.
void OpenLogPair();
