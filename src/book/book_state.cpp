#include "book/book.h"

int book_search_active = 0;
int tournament_mode = 0;

float frequency_weight = 1.0f;
float evaluation_weight = 0.1f;
float learning_weight = 1.0f;

int width_limit = 5;
int search_trigger = 20;
int random_choice = 1;
uint32_t accept_mask = 0xFFFFFFFC;
uint32_t reject_mask = 0x00000003;
int show_candidates = 0;
