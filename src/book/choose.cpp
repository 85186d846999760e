#include "book/choose.h"

// No book files are read yet: the search always thinks for itself.
int ChooseBookMove(SearchBlock*, Color, int) { return 0; }
