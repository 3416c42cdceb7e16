// Sessions: the writer's text, the reader's checks, the key words a session
// is written in, and the recording host's corners.
#include "session/session.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "dos/ending.h"
#include "dos/keyboard.h"
#include "dos/run.h"
#include "session/recording_host.h"
#include "support/test_support.h"

namespace {

using platform::KeyBurst;
using platform::ScriptKey;

const ScriptKey kEnter{13, 28};
const ScriptKey kDown{0, 80};
const ScriptKey kBreak{0, 0, true};

// The first line of the files written before the format had its own version.
std::string FirstHeader() { return "minefield session 1.0.0\n"; }
std::string Header() { return "minefield session format 2.1\ngame " + std::string(platform::GameVersion()) + "\n"; }

struct Event {
  int clock = -1;  // a clock reading, or a look when -1
  KeyBurst keys;
  uint64_t ms = 0;
};

struct WriterCase {
  const char* name;
  std::vector<Event> events;
  std::string text;    // what is written after the first line
  std::string script;  // the looks read back, as a key script
};

TEST(SessionWriter, WritesEntriesThatReadBack) {
  const WriterCase cases[] = {
      {"a run of empty looks is one entry",
       {{-1, {}, 10}, {-1, {}, 20}, {-1, {}, 35}, {-1, {kEnter}, 50}},
       "35 Idle*3\n15 Enter\n",
       "Idle*3 Enter"},
      {"one empty look", {{-1, {}, 5}}, "5 Idle\n", "Idle"},
      {"keys of one look, a break among them",
       {{-1, {kDown, kEnter}, 7}, {-1, {kDown, kBreak}, 9}},
       "7 Down Enter\n2 Down Break\n",
       "Down Enter | Down Break"},
      {"a clock reading ends a run",
       {{-1, {}, 4}, {123, {}, 0}, {-1, {}, 9}},
       "4 Idle\nclock 123\n5 Idle\n",
       "Idle Idle"},
      {"keys with no word of their own",
       {{-1, {{0, 15}, {'|', 0}, {'a', 30}, {200, 0}, {0, 0, false, true}}, 1}},
       "1 #0 #15 #124 a #200 #0\n",
       "#0 #15 #124 a #200 #0"},
      {"time never runs back", {{-1, {kEnter}, 50}, {-1, {kEnter}, 40}}, "50 Enter\n0 Enter\n", "Enter | Enter"},
  };
  for (const WriterCase& c : cases) {
    std::string text;
    platform::SessionWriter writer([&](std::string_view part) { text += part; });
    for (const Event& event : c.events) {
      if (event.clock >= 0) {
        writer.Clock(static_cast<uint32_t>(event.clock));
      } else {
        writer.Look(event.keys, event.ms);
      }
    }
    writer.Flush();
    EXPECT_EQ(text, Header() + c.text) << c.name;
    std::string error;
    const auto session = platform::ReadSession(text, error);
    ASSERT_TRUE(session.has_value()) << c.name << ": " << error;
    EXPECT_EQ(platform::SessionKeyScript(*session), c.script) << c.name;
    EXPECT_FALSE(session->cut_short) << c.name;
  }
}

// A look ahead of its keys is flushed at once, so a stopped game leaves them.
TEST(SessionWriter, KeysAndClockGoOutAtOnceAndARunWaits) {
  std::string text;
  platform::SessionWriter writer([&](std::string_view part) { text += part; });
  writer.Look({}, 3);
  EXPECT_EQ(text, Header());
  writer.Look({kEnter}, 8);
  EXPECT_EQ(text, Header() + "3 Idle\n5 Enter\n");
  writer.Clock(77);
  EXPECT_EQ(text, Header() + "3 Idle\n5 Enter\nclock 77\n");
}

struct ReadCase {
  const char* name;
  std::string text;
  std::string error;  // part of the reason, empty when it reads
  std::vector<uint32_t> clock;
  std::string script;
  std::vector<uint64_t> ends;
  bool cut_short = false;
};

TEST(SessionReader, ReadsSessionsAndRefusesWhatIsNotOne) {
  const ReadCase cases[] = {
      {"clock readings and looks",
       FirstHeader() + "clock 5\n16 Idle\n100 Enter\n\nclock 7\n3 Idle*4\n",
       "",
       {5, 7},
       "Idle Enter Idle*4",
       {16, 116, 119}},
      {"a last line cut short is left out", FirstHeader() + "16 Idle\n100 Ent", "", {}, "Idle", {16}, true},
      {"only a first line", FirstHeader(), "", {}, "", {}},
      {"an empty file", "", "empty", {}, "", {}},
      {"another file", "hello\n", "not a minefield session", {}, "", {}},
      {"a first line cut short", "minefield sess", "not a minefield session", {}, "", {}},
      {"another version", "minefield session 0.1\n16 Enter\n", "a session of minefield 0.1", {}, "", {}},
      {"another version in control bytes",
       "minefield session \x1b[2J\n",
       "a session of minefield \\x1b[2J;",
       {},
       "",
       {}},
      {"a look with no keys", FirstHeader() + "16\n", "line 2", {}, "", {}},
      {"two bursts on a line", FirstHeader() + "16 Enter | Down\n", "line 2", {}, "", {}},
      {"Idle with keys", FirstHeader() + "1 Enter\n16 Idle Enter\n", "line 3", {}, "", {}},
      {"a bad time", FirstHeader() + "x Enter\n", "line 2", {}, "", {}},
      {"a bad word", FirstHeader() + "16 Enterr\n", "line 2", {}, "", {}},
      {"a bad clock", FirstHeader() + "clock 99999999999\n", "line 2", {}, "", {}},
      {"a bad count", FirstHeader() + "16 Idle*0\n", "line 2", {}, "", {}},
      {"more empty looks than any game makes",
       FirstHeader() + "0 Idle*1000000\n0 Idle*1000000\n0 Idle*1000000\n"
                       "0 Idle*1000000\n1 Enter\n0 Idle\n",
       "line 7: more than 4000000 looks",
       {},
       "",
       {}},
  };
  for (const ReadCase& c : cases) {
    std::string error;
    const auto session = platform::ReadSession(c.text, error);
    if (!c.error.empty()) {
      EXPECT_FALSE(session.has_value()) << c.name;
      EXPECT_NE(error.find(c.error), std::string::npos) << c.name << ": " << error;
      continue;
    }
    ASSERT_TRUE(session.has_value()) << c.name << ": " << error;
    EXPECT_EQ(session->clock, c.clock) << c.name;
    EXPECT_EQ(platform::SessionKeyScript(*session), c.script) << c.name;
    std::vector<uint64_t> ends;
    for (const auto& look : session->looks) ends.push_back(look.end_ms);
    EXPECT_EQ(ends, c.ends) << c.name;
    EXPECT_EQ(session->cut_short, c.cut_short) << c.name;
  }
}

// The words of bursts, to compare two readings.
// The looks one by one, a run's each, as words.
std::vector<std::string> BurstWords(const platform::Session& session) {
  std::vector<std::string> words;
  for (const platform::SessionLook& look : session.looks) {
    std::string line;
    for (const ScriptKey& key : look.keys) line += platform::KeyScriptWord(key) + " ";
    words.insert(words.end(), look.count, line);
  }
  return words;
}

// One rule splits words in a session's line and in a key script: a session
// and the key script --print-command writes of it play the same looks, or
// the line is refused.
struct WordRuleCase {
  const char* name;
  std::string line;    // a session's second line
  std::string script;  // the looks as a key script; empty: refused
};

class WordRule : public ::testing::TestWithParam<WordRuleCase> {};

TEST_P(WordRule, RunnerAndWatchReadASessionLineAlike) {
  const WordRuleCase& c = GetParam();
  std::string error;
  const auto session = platform::ReadSession(FirstHeader() + c.line + "\n", error);
  if (c.script.empty()) {
    ASSERT_FALSE(session.has_value()) << platform::SessionKeyScript(*session);
    EXPECT_NE(error.find("line 2"), std::string::npos) << error;
    return;
  }
  ASSERT_TRUE(session.has_value()) << error;
  const std::string script = platform::SessionKeyScript(*session);
  EXPECT_EQ(script, c.script);
  const auto runner = platform::ParseKeyScript(script, error);
  ASSERT_TRUE(runner.has_value()) << error;
  EXPECT_EQ(BurstWords(*runner), BurstWords(*session));
}

INSTANTIATE_TEST_SUITE_P(Session, WordRule,
                         ::testing::Values(WordRuleCase{"KeysApartBySpace", "5 Enter x", "Enter x"},
                                           WordRuleCase{"KeysApartByTab", "5\tEnter\tx", "Enter x"},
                                           WordRuleCase{"KeysApartByCarriageReturn", "5 Enter\rx\r", "Enter x"},
                                           WordRuleCase{"KeysApartByVerticalTab", "5 Enter\vx", "Enter x"},
                                           WordRuleCase{"KeysApartByFormFeed", "5 Enter\fx", "Enter x"},
                                           WordRuleCase{"KeysApartByNul", std::string("5 Enter\0x", 9), "Enter x"},
                                           WordRuleCase{"IdleAfterVerticalTab", "5\vIdle*3", "Idle*3"},
                                           WordRuleCase{"TwoIdleCountsApartByVerticalTab", "5 Idle*1000000\vIdle*10",
                                                        ""},
                                           WordRuleCase{"IdleAndAKeyApartByVerticalTab", "5 Idle\vx", ""},
                                           WordRuleCase{"IdleAndAKeyApartByNul", std::string("5 Idle\0x", 8), ""}),
                         [](const auto& info) { return std::string(info.param.name); });

// A word from outside is echoed in a message with no byte that a terminal
// would take as a control, and a long one cut: each message that echoes a
// word of a script.
struct EchoCase {
  const char* name;
  std::string script;
  std::string error;
};

class EchoedWord : public ::testing::TestWithParam<EchoCase> {};

TEST_P(EchoedWord, KeyScriptMessagesShowOnlyPrintableBytes) {
  std::string error;
  EXPECT_FALSE(platform::ParseKeyScript(GetParam().script, error).has_value());
  EXPECT_EQ(error, GetParam().error);
}

INSTANTIATE_TEST_SUITE_P(
    KeyScript, EchoedWord,
    ::testing::Values(EchoCase{"PrintableAsItIs", "Enter Sideways", "unknown key 'Sideways'"},
                      EchoCase{"ClearScreenSequence", "\x1b[2J", "unknown key '\\x1b[2J'"},
                      EchoCase{"TitleSequence", "\x1b]0;owned\x07", "unknown key '\\x1b]0;owned\\x07'"},
                      EchoCase{"BytesAbove127", "\xd0\xb9\x9b", "unknown key '\\xd0\\xb9\\x9b'"},
                      EchoCase{"QuoteAndBackslash", "it's\\", "unknown key 'it\\'s\\\\'"},
                      EchoCase{"LongWordCut", std::string(1000000, 'w'),
                               "unknown key '" + std::string(platform::kMostEchoed, 'w') + "...'"},
                      EchoCase{"WordOfTheLongestLengthWhole", std::string(platform::kMostEchoed, 'w'),
                               "unknown key '" + std::string(platform::kMostEchoed, 'w') + "'"},
                      EchoCase{"LookCount", "Idle*\x1b",
                               "bad look count 'Idle*\\x1b' (use Idle or Idle*N, N from 1 to 1000000)"},
                      EchoCase{"KeyByte", "#9\x1b", "bad key byte '#9\\x1b' (use #0 to #255)"}),
    [](const auto& info) { return std::string(info.param.name); });

// The format's versions: a later minor one's unknown lines are skipped with
// a note, the same minor's are faults, another major is refused.
TEST(SessionReader, ReadsEveryMinorVersionOfItsMajor) {
  struct VersionCase {
    const char* name;
    std::string text;
    const char* error;  // part of the reason, or none
    uint64_t skipped;
  };
  const std::string body = "game 9.9.9\nclock 5\nweather sunny\n16 Enter\n";
  const VersionCase cases[] = {
      {"a later minor version", "minefield session format 2.7\n" + body, nullptr, 1},
      {"this version", "minefield session format 2.1\n" + body, "line 4", 0},
      {"an earlier minor version", "minefield session format 2.0\n" + body, "line 4", 0},
      {"another major version", "minefield session format 3.0\n" + body, "a session of format 3.0", 0},
      {"no minor version", "minefield session format 2\n" + body, "MAJOR.MINOR", 0},
  };
  for (const VersionCase& c : cases) {
    std::string error;
    const auto session = platform::ReadSession(c.text, error);
    if (c.error != nullptr) {
      EXPECT_FALSE(session.has_value()) << c.name;
      EXPECT_NE(error.find(c.error), std::string::npos) << c.name << ": " << error;
      continue;
    }
    ASSERT_TRUE(session.has_value()) << c.name << ": " << error;
    EXPECT_EQ(session->skipped_lines, c.skipped) << c.name;
    EXPECT_EQ(session->game_version, "9.9.9") << c.name;
    EXPECT_EQ(platform::SessionKeyScript(*session), "Enter") << c.name;
    const std::vector<std::string> notes = platform::SessionNotes(*session);
    ASSERT_EQ(notes.size(), 1U) << c.name;
    EXPECT_NE(notes[0].find("1 line(s) it doesn't know were skipped"), std::string::npos) << notes[0];
  }
}

// A game that went on from another says where from, in a line of 2.1 that a
// reader of 2.0 skips with its note; a control byte in it is not written.
TEST(SessionFrom, WritesAndReadsWhereAGameCameFrom) {
  for (const auto& [from, line] :
       {std::pair<std::string, std::string>{"watch 2026 game.session", "from watch 2026 game.session\n"},
        {"drop a\x1b[2Jb", "from drop a?[2Jb\n"},
        {"", ""}}) {
    std::string text;
    platform::SessionWriter writer([&](std::string_view part) { text += part; }, "2026-12-24T10:00:00+0000", from);
    writer.Look({kEnter}, 5);
    writer.Flush();
    EXPECT_EQ(text, Header() + "started 2026-12-24T10:00:00+0000\n" + line + "5 Enter\n") << from;
    std::string error;
    const auto session = platform::ReadSession(text, error);
    ASSERT_TRUE(session.has_value()) << error;
    EXPECT_EQ(session->from, line.empty() ? "" : line.substr(5, line.size() - 6));
    EXPECT_EQ(platform::SessionKeyScript(*session), "Enter");
  }
}

// The note of a stopped recording: the writer's words stand whole, other
// bytes from the file are quoted, so a shared session can't reach the
// terminal with a control.
TEST(SessionReader, TellsAStoppedRecordingWithNoControlByte) {
  const struct {
    const char* name;
    std::string stopped;
    std::string note;
  } cases[] = {
      {"the writer's words", "at the largest session a reader takes",
       "its recording stopped before the game ended: at the largest session a reader takes"},
      {"a clear-screen sequence", "now\x1b[2J", "its recording stopped before the game ended: now\\x1b[2J"},
  };
  for (const auto& c : cases) {
    std::string error;
    const auto session = platform::ReadSession(Header() + "16 Enter\nstopped " + c.stopped + "\n", error);
    ASSERT_TRUE(session.has_value()) << c.name << ": " << error;
    const std::vector<std::string> notes = platform::SessionNotes(*session);
    ASSERT_EQ(notes.size(), 1U) << c.name;
    EXPECT_EQ(notes[0], c.note) << c.name;
  }
}

// A game that looks for keys more often than a reader takes: the session
// stops with a line saying so, and what it wrote reads back.
TEST(SessionWriter, StopsWithinWhatTheReaderTakes) {
  std::string text;
  platform::SessionWriter writer([&](std::string_view part) { text += part; });
  uint64_t ms = 0;
  for (uint64_t look = 0; look < platform::kMostIdleLooksInAll + 5000; ++look) {
    writer.Look(look % 1000 == 999 ? KeyBurst{kEnter} : KeyBurst{}, ++ms);
  }
  writer.End({0, platform::Digest("", 0), platform::Digest("", 0)});
  std::string error;
  const auto session = platform::ReadSession(text, error);
  ASSERT_TRUE(session.has_value()) << error;
  EXPECT_EQ(session->stopped, "at the most looks that find nothing a reader takes");
  EXPECT_FALSE(session->end.has_value());
  uint64_t idle = 0;
  for (const auto& look : session->looks) idle += look.keys.empty() ? look.count : 0;
  EXPECT_EQ(idle, platform::kMostIdleLooksInAll);
}

// A run of more looks that bring nothing than one Idle word may count is
// written as several words, each of which the reader takes, and reads back
// as every look of it.
TEST(SessionWriter, SplitsALongRunIntoWordsTheReaderTakes) {
  std::string text;
  platform::SessionWriter writer([&](std::string_view part) { text += part; });
  const uint64_t run = uint64_t{platform::kMostIdleLooks} * 2 + 3;
  for (uint64_t look = 1; look <= run; ++look) writer.Look({}, look);
  writer.Look({kEnter}, run + 1);
  std::string error;
  const auto session = platform::ReadSession(text, error);
  ASSERT_TRUE(session.has_value()) << error;
  EXPECT_EQ(text.substr(Header().size()), "1000000 Idle*1000000\n1000000 Idle*1000000\n3 Idle*3\n1 Enter\n");
  ASSERT_EQ(session->looks.size(), 4U);
  EXPECT_EQ(session->looks[2].end_ms, run);
}

// A game that brings more keys than a reader takes: the session stops
// before the reader's size with a line saying so, and reads back.
TEST(SessionWriter, StopsAtTheLargestSessionAReaderTakes) {
  std::string text;
  platform::SessionWriter writer([&](std::string_view part) { text += part; });
  const KeyBurst burst(1000, ScriptKey{'a', 30});  // a line of 2,000 bytes and more
  uint64_t looks = 0;
  while (!writer.stopped() && looks < 2 * platform::kMostSessionBytes / 2000) writer.Look(burst, ++looks);
  ASSERT_TRUE(writer.stopped());
  writer.Look(burst, ++looks);  // nothing after the stop
  writer.End({0, platform::Digest("", 0), platform::Digest("", 0)});
  EXPECT_LE(text.size(), platform::kMostSessionBytes);
  EXPECT_GT(text.size(), platform::kMostSessionBytes - 4000);
  std::string error;
  const auto session = platform::ReadSession(text, error);
  ASSERT_TRUE(session.has_value()) << error;
  EXPECT_EQ(session->stopped, "at the largest session a reader takes");
  EXPECT_FALSE(session->end.has_value());
  EXPECT_EQ(session->looks.size(), looks - 2) << "every look before the stop is kept";
}

// The bytes a program reads from a script, one ReadKey after another.
std::vector<int> BytesRead(const std::string& script) {
  std::vector<int> bytes;
  test_support::RunHeadless(
      [&] {
        for (;;) bytes.push_back(ReadKey());
      },
      script);
  return bytes;
}

// Every key a host can put in the buffer, written as its word and read
// back, gives the program the same bytes.
TEST(KeyScriptWord, EveryKeyReadsBackAsTheSameBytes) {
  std::vector<ScriptKey> keys;
  for (int ch = 0; ch < 256; ++ch) {
    keys.push_back({static_cast<uint8_t>(ch), 0});
    keys.push_back({static_cast<uint8_t>(ch), 0, false, true});
  }
  for (int scan = 0; scan < 256; ++scan) keys.push_back({0, static_cast<uint8_t>(scan)});
  keys.push_back({'a', 30});
  for (const ScriptKey& key : keys) {
    const std::string word = platform::KeyScriptWord(key);
    std::vector<int> want = {key.ch};
    if (key.ch == 0 && !key.lone_byte) want.push_back(key.scan);
    EXPECT_EQ(BytesRead(word), want) << word;
  }
}

TEST(KeyScript, IdleIsALookThatBringsNothing) {
  std::string error;
  const auto session = platform::ParseKeyScript("Idle Enter Idle*2 Down | | Idle", error);
  ASSERT_TRUE(session.has_value()) << error;
  EXPECT_EQ(BurstWords(*session), (std::vector<std::string>{"", "Enter ", "", "", "Down ", ""}));
  for (const char* bad : {"Idle*", "Idle*0", "Idle*x", "Idle*1000001", "Idles",
                          "Idle*1000000 Idle*1000000 Idle*1000000 Idle*1000000 x Idle"}) {
    EXPECT_FALSE(platform::ParseKeyScript(bad, error).has_value()) << bad;
  }
  // A poll that brings nothing leaves the next burst for the next look.
  std::vector<int> seen;
  test_support::RunHeadless(
      [&] {
        for (;;) seen.push_back(KeyPressed() ? ReadKey() : -1);
      },
      "Idle*2 Enter");
  EXPECT_EQ(seen, (std::vector<int>{-1, -1, -1, 13, -1}));
}

// A host that answers for a key it keeps elsewhere, and notes a break
// between two looks when asked to (as a signal can).
class OddHost : public platform::HeadlessHost {
 public:
  using HeadlessHost::HeadlessHost;
  bool answer_unseen_key = false;
  bool break_at_frame = false;
  void ShowFrame(const platform::Frame& frame) override {
    if (break_at_frame) platform::NoteBreak();
    HeadlessHost::ShowFrame(frame);
  }
  bool WaitForKeys(platform::KeyWait how) override {
    const bool answer = HeadlessHost::WaitForKeys(how);
    return answer || answer_unseen_key;
  }
};

struct Corner {
  const char* name;
  bool unseen_key, break_at_frame;
  const char* words;  // the session's last look
  int status;
};

TEST(RecordingHost, CornersReplayToTheSameEnd) {
  const Corner corners[] = {
      {"a key the host keeps elsewhere", true, false, "#0", 0},
      {"a break between two looks", false, true, "Break", 255},
  };
  for (const Corner& c : corners) {
    // The closing screen's wait; a key read.
    auto program = [&] {
      if (c.unseen_key) {
        while (!KeyPressed()) {
        }
      } else {
        (void)ReadKey();
      }
      Halt(0);
    };
    std::string text;
    platform::SessionWriter writer([&](std::string_view part) { text += part; });
    std::string error;
    OddHost odd(*platform::ParseKeyScript("", error));
    odd.answer_unseen_key = c.unseen_key;
    odd.break_at_frame = c.break_at_frame;
    platform::RecordingHost recorder(odd, writer);
    const platform::ProgramEnd recorded = platform::RunProgram(recorder, program);
    EXPECT_EQ(recorded.status, c.status) << c.name;
    const auto session = platform::ReadSession(text, error);
    ASSERT_TRUE(session.has_value()) << c.name << ": " << error;
    ASSERT_FALSE(session->looks.empty()) << c.name;
    EXPECT_EQ(platform::KeyScriptWord(session->looks.back().keys.back()), c.words) << c.name;
    platform::HeadlessHost replay(*session);
    const platform::ProgramEnd replayed = platform::RunProgram(replay, program);
    EXPECT_EQ(replayed.status, c.status) << c.name;
    EXPECT_FALSE(replayed.waiting) << c.name;
  }
}

TEST(LastSessionPath, StateFolderFromTheEnvironment) {
  struct PathCase {
    const char* state;
    const char* home;
    const char* path;
  };
  const PathCase cases[] = {
      {"/s", "/h", "/s/minefield/last-session"},
      {nullptr, "/h", "/h/.local/state/minefield/last-session"},
      {"relative", "/h", "/h/.local/state/minefield/last-session"},
      // No HOME: the home the password database gives.
      {nullptr, nullptr, nullptr},
  };
  const passwd* own = getpwuid(getuid());
  ASSERT_NE(own, nullptr);
  const std::string own_path = std::string(own->pw_dir) + "/.local/state/minefield/last-session";
  const std::string saved_state = getenv("XDG_STATE_HOME") ? getenv("XDG_STATE_HOME") : "";
  const std::string saved_home = getenv("HOME") ? getenv("HOME") : "";
  for (const PathCase& c : cases) {
    c.state ? setenv("XDG_STATE_HOME", c.state, 1) : unsetenv("XDG_STATE_HOME");
    c.home ? setenv("HOME", c.home, 1) : unsetenv("HOME");
    EXPECT_EQ(platform::LastSessionPath(), c.path ? c.path : own_path) << (c.state ? c.state : "-");
  }
  saved_state.empty() ? unsetenv("XDG_STATE_HOME") : setenv("XDG_STATE_HOME", saved_state.c_str(), 1);
  setenv("HOME", saved_home.c_str(), 1);
}

}  // namespace

namespace {

// A killed game's file ends in the NUL bytes of the room its mapping had
// set aside: the reader takes the text before them, as if it had been cut
// there, and nothing is left out as cut short.
TEST(SessionFile, TheRoomAKilledGameLeftIsNoPartOfTheSession) {
  test_support::TempDir folder;
  const std::string path = (folder.path() / "killed.session").string();
  const std::string text = "minefield session format 2.0\nclock 118\n100 Enter\n20 Down\n";
  std::ofstream(path, std::ios::binary) << text << std::string(65536 - text.size(), '\0');
  std::string error;
  const auto session = platform::ReadSessionFile(path, error);
  ASSERT_TRUE(session.has_value()) << error;
  EXPECT_EQ(platform::SessionKeyScript(*session), "Enter | Down");
  EXPECT_FALSE(session->cut_short);
  EXPECT_TRUE(platform::SessionNotes(*session).empty());
}

// A file that can't be made, or that fails while written, is told once, in
// a line for the entry point to print, and the rest is dropped quietly;
// nothing is printed by the library itself.
TEST(SessionFile, ReportsAFileItCannotWriteOnce) {
  struct FileCase {
    const char* path;
    const char* says;
  };
  const FileCase cases[] = {
      {"/nonexistent-folder/session",
       "can't record the session in /nonexistent-folder/session: No such file or directory; "
       "the game goes on without it"},
      {"/dev/full", "can't write the session to /dev/full: No space left on device; the game goes on without it"},
  };
  for (const FileCase& c : cases) {
    std::vector<std::string> told;
    testing::internal::CaptureStderr();
    platform::SessionFile file(c.path, false, [&told](const std::string& line) { told.push_back(line); });
    file.Write("minefield session\n");
    file.Write("16 Enter\n");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_TRUE(file.failed()) << c.path;
    EXPECT_EQ(told, std::vector<std::string>{c.says});
    EXPECT_EQ(file.error(), c.says);
  }
}

// Replacing: the file is made whole under another name and renamed over the
// old one, which another game may still be writing.
TEST(SessionFile, ReplacesTheFileBeforeWithoutTouchingIt) {
  test_support::TempDir folder;
  const std::string path = (folder.path() / "last-session").string();
  platform::SessionFile older(path, true);
  older.Write("old\n");
  platform::SessionFile newer(path, true);
  newer.Write("new\n");
  older.Write("more of the old\n");
  std::ifstream in(path);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(text, "new\n");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 1);
}

}  // namespace
