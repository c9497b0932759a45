// koructl worktool against the program on a private session bus: the running
// program answers with its model table; without a program, or when what answers
// in its place stays silent, replies from another process or sends a malformed
// block, koructl says so by its exit code instead of printing models.
#include <gtest/gtest.h>

#include <QDBusConnection>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "catalogue/WorkToolReply.h"
#include "platform/RegisteredMessages.h"
#include "platform/qt/MessageClient.h"
#include "platform/qt/MessageService.h"
#include "tests/app/process/PrivateSession.h"

namespace {

// Exit codes of koructl worktool as these tests expect them: 1 when another window holds the
// WorkTool name, 5 with no program on the bus, 7 when no answer arrives, 8 for a malformed block.
constexpr int kExitOk = 0;
constexpr int kExitFailure = 1;
constexpr int kExitNotRunning = 5;
constexpr int kExitNoAnswer = 7;
constexpr int kExitMalformed = 8;

using WorkToolProcess = koru::test::PrivateSession;
using koru::test::ToolResult;

// Splits text at newlines; a trailing newline adds no empty last line, and empty text gives no
// lines at all.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream stream(text);
  for (std::string line; std::getline(stream, line);) lines.push_back(line);
  return lines;
}

TEST_F(WorkToolProcess, TheRunningProgramAnswersWithItsModelTable) {
  StartProgram({"--simulate", "all"});
  // Twice: the first run leaves the window's name free and the program ready to answer again.
  for (int run = 0; run < 2; ++run) {
    const ToolResult result = Koructl({"worktool"});
    ASSERT_EQ(result.exitCode, kExitOk) << run << "\n" << result.out << result.err << Trace();
    const std::vector<std::string> lines = Lines(result.out);
    // One header line plus one line per row of DeviceModelTable, with nothing else printed.
    ASSERT_EQ(lines.size(), 1 + DeviceModelTable.size()) << result.out;
    EXPECT_EQ(lines[0], "KORU7315 2.3.0.2: 4 device models");
    for (std::size_t i = 0; i < DeviceModelTable.size(); ++i) {
      // Each model line must begin with vendor and product as four hex digits each, then the kind,
      // such as "320f:50ef  kind N  "; rfind at position 0 checks only this prefix, so the rest of
      // the line is not compared.
      char expected[32];
      std::snprintf(expected, sizeof expected, "%04x:%04x  kind %u  ", DeviceModelTable[i].vendorId,
                    DeviceModelTable[i].productId, unsigned(DeviceModelTable[i].kind));
      EXPECT_EQ(lines[1 + i].rfind(expected, 0), 0u) << "model " << i << ": " << lines[1 + i];
    }
  }
}

// No StartProgram here, so nothing owns the program's name on the private bus when koructl looks
// for it.
TEST_F(WorkToolProcess, WithoutTheProgramItSaysItIsNotRunning) {
  const ToolResult result = Koructl({"worktool"});
  EXPECT_EQ(result.exitCode, kExitNotRunning) << result.out << result.err;
  EXPECT_NE(result.err.find("not running"), std::string::npos) << result.err;
  EXPECT_TRUE(result.out.empty()) << result.out;
}

// Takes the program's name on the test's bus and answers the query as told.
class StandInProgram : public koru::IExternalMessageSink {
 public:
  // Nothing counts the query and stays silent; Block sends the block back over the connection that
  // owns the program's name; BlockFromAStranger sends it over a second connection, a different
  // sender on the same bus.
  enum class Answer { Nothing, Block, BlockFromAStranger };

  // Two named connections to the test's private bus; the service sits on the first under the
  // program's endpoint and message policy, and hands each message to this object through SetSink.
  explicit StandInProgram(const QString& busAddress)
      : bus_(QDBusConnection::connectToBus(busAddress, "stand-in program")),
        stranger_(QDBusConnection::connectToBus(busAddress, "stranger")),
        service_(bus_, koru::ProgramEndpoint(), koru::ProgramMessagePolicy()) {
    service_.SetSink(this);
  }
  // Drops both named connections, so the names are free again for the next connection opened under
  // them.
  ~StandInProgram() override {
    QDBusConnection::disconnectFromBus("stand-in program");
    QDBusConnection::disconnectFromBus("stranger");
  }
  // True only when publishing succeeds and the name claim ends Owned; the claim is not tried when
  // publishing fails.
  bool Start() { return service_.Publish() && service_.ClaimName() == koru::NameClaim::Owned; }
  QDBusConnection Stranger() const { return stranger_; }

  std::int64_t OnExternalMessage(const koru::ExternalMessage& message) override {
    // Any message but the work-tool query is answered with 0 and left out of the count.
    if (message.message.name != koru::kWorkToolQueryMessage) return 0;
    ++queries;
    if (answer == Answer::Nothing) return 0;
    // A copy-data message of the work-tool reply kind, carrying block, addressed to the window
    // titled kWorkToolWindowTitle.
    const koru::BusMessage reply{std::string(koru::kCopyDataMessage), 0, koru::kWorkToolReplyKind, block};
    koru::SendToWindow(answer == Answer::Block ? bus_ : stranger_, "", koru::kWorkToolWindowTitle, reply);
    return 0;
  }

  Answer answer = Answer::Nothing;
  std::vector<std::uint8_t> block;
  int queries = 0;

 private:
  QDBusConnection bus_;
  QDBusConnection stranger_;
  koru::MessageService service_;
};

// Overwrites 32-bit word number `word` of the copy, lowest byte first: value 3 at word 0 sets
// bytes 0 to 3 to 3, 0, 0, 0; the block must hold at least word * 4 + 4 bytes, as the index is not
// checked.
std::vector<std::uint8_t> WithWord(std::vector<std::uint8_t> block, std::size_t word, std::uint32_t value) {
  for (std::size_t i = 0; i < 4; ++i) block[word * 4 + i] = std::uint8_t(value >> (8 * i));
  return block;
}

TEST_F(WorkToolProcess, SilenceStrangersAndMalformedBlocksAreNotTakenForAnAnswer) {
  StandInProgram program(BusAddress());
  ASSERT_TRUE(program.Start());
  const std::vector<std::uint8_t> good = koru::EncodeWorkToolReply(DeviceModelTable);
  using Answer = StandInProgram::Answer;
  struct Case {
    const char* what;
    Answer answer;
    std::vector<std::uint8_t> block;
    int exitCode;
    const char* error;
  };
  const Case cases[] = {
      {"a good block", Answer::Block, good, kExitOk, ""},
      {"no answer", Answer::Nothing, {}, kExitNoAnswer, "did not answer"},
      {"a good block from another process", Answer::BlockFromAStranger, good, kExitNoAnswer, "did not answer"},
      {"a short block", Answer::Block, std::vector<std::uint8_t>(good.begin(), good.begin() + 1000), kExitMalformed,
       "malformed data: the block has 1000 bytes"},
      {"a block larger than the reply", Answer::Block, std::vector<std::uint8_t>(4096, 0), kExitMalformed,
       "malformed data: the block has 4096 bytes"},
      {"another version", Answer::Block, WithWord(good, 0, 3), kExitMalformed, "malformed data: the first four words"},
      {"more models than fit", Answer::Block, WithWord(good, 4, 1000), kExitMalformed, "1000 device models"},
  };
  for (const Case& c : cases) {
    program.answer = c.answer;
    program.block = c.block;
    const int queriesBefore = program.queries;
    const ToolResult result = Koructl({"worktool"});
    EXPECT_EQ(program.queries, queriesBefore + 1) << c.what;
    EXPECT_EQ(result.exitCode, c.exitCode) << c.what << "\n" << result.out << result.err;
    // For the good block the error text is empty, which find locates at 0, so this check always
    // holds there.
    EXPECT_NE(result.err.find(c.error), std::string::npos) << c.what << ": " << result.err;
    // Models are printed only from a good block of the program's own.
    EXPECT_EQ(result.out.find("320f:") != std::string::npos, c.exitCode == kExitOk) << c.what << "\n" << result.out;
  }

  // A second "WorkTool" window on the bus: koructl does not take the name from it.
  const koru::BusEndpoint window = koru::CompanionEndpoint("", koru::kWorkToolWindowTitle);
  koru::MessageService other(program.Stranger(), window, koru::MessagePolicy({}));
  ASSERT_EQ(other.ClaimName(), koru::NameClaim::Owned);
  const int queriesBefore = program.queries;
  const ToolResult taken = Koructl({"worktool"});
  EXPECT_EQ(taken.exitCode, kExitFailure) << taken.out << taken.err;
  EXPECT_NE(taken.err.find("another WorkTool window"), std::string::npos) << taken.err;
  EXPECT_EQ(program.queries, queriesBefore);
}

}  // namespace
