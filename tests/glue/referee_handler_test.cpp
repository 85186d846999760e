// The engine's side of the referee link: each referee command through EPDCommHandler, and the
// link loop over real named pipes with a referee in a thread.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "epd/codec.h"
#include "epd/glue/referee_handler.h"
#include "epd/history.h"
#include "epd/referee_link.h"
#include "support/epd_kit.h"
#include "support/glue_session.h"
#include "support/text_files.h"

namespace {

using namespace test_support;

constexpr const char* kStart = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -";

// Runs in a folder of its own (the handler writes its files into the current one), with the
// engine's game history and current game put aside as "epdcomm" does.
class RefereeHandler : public GlueSession {
 protected:
  void SetUp() override {
    GlueSession::SetUp();
    folder_ = std::filesystem::temp_directory_path() / ("morvik_referee_" + std::to_string(getpid()));
    std::filesystem::create_directories(folder_);
    kept_folder_ = std::filesystem::current_path();
    std::filesystem::current_path(folder_);
    kept_history_ = game_history_stream;
    game_history_stream = nullptr;
    kept_game_ = current_epd_game;
    current_epd_game = nullptr;
    EPDResetPosition();
    search_limits.depth_limit = 2;
  }
  void TearDown() override {
    EndRefereeGame();
    current_epd_game = kept_game_;
    game_history_stream = kept_history_;
    std::filesystem::current_path(kept_folder_);
    std::filesystem::remove_all(folder_);
    search_modes.ponder_enabled = 1;
    GlueSession::TearDown();
  }
  // The handler's answer to the record text: the reply's text ("" for none) and the flag.
  static std::string Handle(const std::string& text, int16_t* flag) {
    EPDRecord* record = EPDParseText(text.c_str());
    EXPECT_NE(record, nullptr) << text;
    EPDRecord* reply = nullptr;
    std::string printed = OutputOf([&] { reply = EPDCommHandler(record, flag); });
    EPDFreeRecord(record);
    std::string answer = reply ? TakeText(EPDEncode(reply)) : printed;
    EPDFreeRecord(reply);
    return answer;
  }
  static int16_t Flag(const std::string& text) {
    int16_t flag = -1;
    Handle(text, &flag);
    return flag;
  }
  std::filesystem::path folder_, kept_folder_;
  FILE* kept_history_ = nullptr;
  EPDGame* kept_game_ = nullptr;
};

TEST_F(RefereeHandler, CommandsBeforeResetFailExceptDisconnect) {
  for (const char* command : {"conclude", "execute; sm e4", "inform; ptp Result \"1-0\"", "respond"})
    EXPECT_EQ(Flag(std::string(kStart) + " refcom " + command + ";"), 0) << command;
  EXPECT_EQ(Flag(std::string(kStart) + " refcom disconnect;"), 1);
  EXPECT_EQ(Flag(std::string(kStart) + " refcom dance;"), 0);
  int16_t flag;
  EXPECT_EQ(Handle(std::string(kStart) + " refcom fault;", &flag), "EPDCommHandler: refcom fault\n");
  EXPECT_EQ(flag, 0);
}

TEST_F(RefereeHandler, MovesAreCheckedBeforeAnythingChanges) {
  ASSERT_EQ(Flag(std::string(kStart) + " refcom reset;"), 1);
  EXPECT_TRUE(Exists(RefereeHistoryName()));
  for (const char* bad : {"execute", "execute; sm", "execute; sm e5", "execute; sm Nf6", "respond; sm xyz",
                          "execute; sm O-O"}) {
    EXPECT_EQ(Flag(std::string(kStart) + " refcom " + bad + ";"), 0) << bad;
    EXPECT_EQ(game.side_to_move, white) << bad;
    EXPECT_EQ(KitText(), kStart) << bad;
    EXPECT_EQ(EPDCountPlayedMoves(current_epd_game), 0) << bad;
  }
  // A move the engine and the kit both read goes into the slot in standard SAN.
  ASSERT_EQ(Flag(std::string(kStart) + " refcom execute; sm Ng1-f3;"), 1);
  EXPECT_EQ(game.side_to_move, black);
  EXPECT_EQ(ReadText(RefereeHistoryName()), "      Nf3\n");
  EXPECT_EQ(KitText(), "rnbqkbnr/pppppppp/8/8/8/5N2/PPPPPPPP/RNBQKB1R b KQkq -");
}

// The move of a reply "<fields> refreq reply; sm <move>;" when it has that form, else "".
std::string ReplyMove(const std::string& reply, const std::string& fields) {
  const std::string head = fields + " refreq reply; sm ";
  if (reply.rfind(head, 0) != 0 || reply.back() != ';') return "";
  return reply.substr(head.size(), reply.size() - head.size() - 1);
}

TEST_F(RefereeHandler, RespondPlaysTheEngineMoveInBothAndReplies) {
  ASSERT_EQ(Flag(std::string(kStart) + " refcom reset;"), 1);
  int16_t flag;
  const std::string first = ReplyMove(Handle(std::string(kStart) + " refcom respond;", &flag), kStart);
  ASSERT_EQ(flag, 1);
  EXPECT_EQ(game.side_to_move, black);
  // The opponent's move comes with the next respond, and the engine answers it.
  ASSERT_TRUE(LoadKit(kStart));
  ASSERT_TRUE(PlayKit(first)) << first;
  ASSERT_TRUE(PlayKit("e5"));
  const std::string after = KitText();
  // The handler keeps the kit in step with its game: put it back as the handler left it.
  ASSERT_TRUE(LoadKit(kStart));
  ASSERT_TRUE(PlayKit(first));
  const std::string second = ReplyMove(Handle(after + " refcom respond; sm e5;", &flag), after);
  ASSERT_EQ(flag, 1);
  EXPECT_NE(ListMove(second), nullptr) << second;
  EXPECT_EQ(game.side_to_move, black);
  EXPECT_EQ(game_progress.current_move_number, 2);
  EXPECT_EQ(ReadText(RefereeHistoryName()), std::string(9 - first.size(), ' ') + first + "\n       e5\n" +
                                                std::string(9 - second.size(), ' ') + second + "\n");
  EXPECT_EQ(EPDCountPlayedMoves(current_epd_game), 3);
}

TEST_F(RefereeHandler, AMatedSideAnswersWithThePositionAndAGameIsConcludedAsPgn) {
  ASSERT_EQ(Flag(std::string(kStart) + " refcom reset;"), 1);
  for (const char* move : {"f3", "e5", "g4", "Qh4#"}) ASSERT_EQ(Flag(std::string(kStart) + " refcom execute; sm " + move + ";"), 1) << move;
  int16_t flag;
  const std::string mated = "rnb1kbnr/pppp1ppp/8/4p3/6Pq/5P2/PPPPP2P/RNBQKBNR w KQkq -";
  EXPECT_EQ(Handle(mated + " refcom respond;", &flag), mated + " refreq reply;");
  EXPECT_EQ(flag, 1);
  ASSERT_EQ(Flag(mated + " refcom inform; ptp Event \"Fool's game\" White \"w\" Result \"0-1\" Black;"), 1);
  ASSERT_EQ(Flag(mated + " refcom inform; ptp Result \"won\";"), 1);
  ASSERT_EQ(Flag(mated + " refcom conclude;"), 1);
  EXPECT_FALSE(Exists(RefereeHistoryName()));
  EXPECT_EQ(current_epd_game, nullptr);
  EXPECT_EQ(ReadText(RefereeResultsName()),
            "[Event \"Fool's game\"]\n[Site \"\"]\n[Date \"\"]\n[Round \"\"]\n[White \"w\"]\n[Black \"\"]\n"
            "[Result \"won\"]\n\n1. f3 e5 2. g4 Qh4# 0-1\n\n");
  // The next game starts from the standard position in the engine too, whatever came before.
  std::snprintf(game.initial_fen, sizeof game.initial_fen, "4k3/8/8/8/8/8/8/4K3 w - -");
  ASSERT_EQ(Flag(std::string(kStart) + " refcom reset;"), 1);
  EXPECT_STREQ(game.initial_fen, "");
  EXPECT_EQ(Run("epdshow"), std::string(kStart) + "\n");
  EXPECT_EQ(search_modes.ponder_enabled, 0);
}

TEST_F(RefereeHandler, TheLinkFailsWithoutPipesAndCreatesNothing) {
  EXPECT_EQ(EPDRunRefereeLink(EPDCommHandler, "absent"), 0);
  EXPECT_TRUE(std::filesystem::is_empty(folder_));
}

// A handler that answers every command but disconnect with its record and refreq reply.
EPDRecord* EchoHandler(const EPDRecord* received, int16_t* flag) {
  *flag = 1;
  if (EPDRefcomIndex(received) == kRefcomDisconnect) return nullptr;
  EPDRecord* reply = EPDCopyFourFields(received);
  EPDPutSymbolOperation(reply, kOpRefreq, EPDReplyWord());
  return reply;
}

std::string ReadLineFrom(int fd) {
  std::string line;
  char c;
  while (read(fd, &c, 1) == 1 && c != '\n') line += c;
  return line;
}

TEST_F(RefereeHandler, TheLinkServesARefereeThatOpensEitherPipeFirst) {
  ASSERT_EQ(mkfifo("base.pc0", 0600), 0);
  ASSERT_EQ(mkfifo("base.pc1", 0600), 0);
  for (bool output_first : {true, false}) {
    SCOPED_TRACE(output_first);
    std::string sign_on, reply;
    bool parted = false;
    std::thread referee([&] {
      int from_engine = -1, to_engine = -1;
      if (output_first) from_engine = open("base.pc0", O_RDONLY);
      to_engine = open("base.pc1", O_WRONLY);
      if (!output_first) from_engine = open("base.pc0", O_RDONLY);
      sign_on = ReadLineFrom(from_engine);
      const std::string lines = std::string(kStart) + " refcom respond; c0 \"" + std::string(5000, 'x') + "\";\n" +
                                kStart + " refcom disconnect;\n";
      parted = write(to_engine, lines.data(), lines.size()) == static_cast<ssize_t>(lines.size());
      reply = ReadLineFrom(from_engine);
      close(to_engine);
      close(from_engine);
    });
    const int result = EPDRunRefereeLink(EchoHandler, "base");
    referee.join();
    EXPECT_EQ(result, 1);
    EXPECT_TRUE(parted);
    EXPECT_EQ(sign_on, std::string(kStart) + " refreq sign_on;");
    EXPECT_EQ(reply, std::string(kStart) + " refreq reply;");
  }
  // A referee that goes away ends the link with failure.
  std::thread referee([] {
    const int to_engine = open("base.pc1", O_WRONLY);
    const int from_engine = open("base.pc0", O_RDONLY);
    ReadLineFrom(from_engine);
    const std::string line = std::string(kStart) + " refcom inform;\n";
    if (write(to_engine, line.data(), line.size()) != static_cast<ssize_t>(line.size())) return;
    ReadLineFrom(from_engine);
    close(to_engine);
    close(from_engine);
  });
  EXPECT_EQ(EPDRunRefereeLink(EchoHandler, "base"), 0);
  referee.join();
}

// "epdcomm" through the interpreter: the refereed game lives beside the engine's own game
// history and current game, which come back whether the link ends well or fails.
TEST_F(RefereeHandler, EpdcommPutsTheGameHistoryAndTheCurrentGameBack) {
  FILE* history = std::tmpfile();
  ASSERT_NE(history, nullptr);
  game_history_stream = history;
  EPDGame* own_game = EPDNewGame();
  current_epd_game = own_game;
  EPDSetTag(own_game, EPDTagIndex("Event"), "Own game");
  ASSERT_EQ(mkfifo("base.pc0", 0600), 0);
  ASSERT_EQ(mkfifo("base.pc1", 0600), 0);
  std::string sign_on, reply;
  std::thread referee([&] {
    const int to_engine = open("base.pc1", O_WRONLY);
    const int from_engine = open("base.pc0", O_RDONLY);
    sign_on = ReadLineFrom(from_engine);
    const std::string lines = std::string(kStart) + " refcom reset;\n" + kStart + " refcom respond;\n";
    if (write(to_engine, lines.data(), lines.size()) == static_cast<ssize_t>(lines.size())) {
      reply = ReadLineFrom(from_engine);
      const std::string last = std::string(kStart) + " refcom disconnect;\n";
      if (write(to_engine, last.data(), last.size()) != static_cast<ssize_t>(last.size())) reply.clear();
    }
    close(to_engine);
    close(from_engine);
  });
  const std::string output = Run("epdcomm base");
  referee.join();
  EXPECT_EQ(output.rfind("Duplex slave mode begin\n", 0), 0u) << output;
  EXPECT_NE(output.find("Duplex slave mode end\n"), std::string::npos) << output;
  EXPECT_EQ(output.find("EG fault"), std::string::npos) << output;
  EXPECT_EQ(sign_on, std::string(kStart) + " refreq sign_on;");
  EXPECT_EQ(reply.rfind(std::string(kStart) + " refreq reply; sm ", 0), 0u) << reply;
  EXPECT_EQ(game_history_stream, history);
  EXPECT_EQ(current_epd_game, own_game);
  EXPECT_STREQ(EPDGetTag(own_game, EPDTagIndex("Event")), "Own game");
  EXPECT_FALSE(Exists(RefereeHistoryName()));
  EXPECT_EQ(driver.batch_enabled, 0);  // the engine's searches poll their input again

  EXPECT_EQ(Run("epdcomm absent"),
            "Duplex slave mode begin\nDuplex slave mode end\n" + FaultLine("epdcomm"));
  EXPECT_EQ(game_history_stream, history);
  EXPECT_EQ(current_epd_game, own_game);
  EXPECT_FALSE(Exists("absent.pc0"));
  EXPECT_FALSE(Exists("absent.pc1"));
}

}  // namespace
