/*
 * Runs the start-up, then the main loop on its root block.
 */
#include "driver/main_loop.h"
#include "driver/startup.h"

int main(int argument_count, char** arguments) {
  SearchBlock* root = RunStartup(argument_count, arguments);
  RunMainLoop(root);
}
