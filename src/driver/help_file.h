// "help": the text of "morvik.hlp" in the current directory, whole or one topic of it.
#pragma once

// The file from its start, or from the line that names topic, up to "<end>"; paged at a
// terminal.
void ShowHelp(const char* topic);
