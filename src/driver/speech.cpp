/*
 * Passes text to an external program, started without waiting for it, while speech is on.
 */
#include "driver/speech.h"

#include "driver/state.h"
#include "platform/process.h"

namespace {
constexpr const char* kSpeechProgram = "./Speak";
}

int SpeechProgramFound() { return ProgramIsRunnable(kSpeechProgram); }

void SpeakText(const char* text) {
  if (driver.speech_enabled) StartProgramWithoutWaiting(kSpeechProgram, text);
}
