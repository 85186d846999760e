// Spoken output: the engine's moves and the end of a game, through the speech program
// "./Speak" in the current directory.
#pragma once

// 1 when the speech program is there to run.
int SpeechProgramFound();
// Hands text to the speech program while speech is on; a failed start is silent.
void SpeakText(const char* text);
