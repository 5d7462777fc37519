/*
 * Checks the path of a log record from formatting to its outputs. A Logger turns a record into one
 * line and hands it to its sinks: a stream, a size-limited file, and an event output that queues
 * lines for a callback. The file and event sinks are also driven directly, to test size limits,
 * the fallback stream and delivery without a logger in between. The last test runs a callback that
 * logs again, so the record passes through the logger a second time from inside its own output.
 */
#include <gtest/gtest.h>

#include <future>
#include <regex>
#include <sstream>
#include <thread>

#include "logging/log.hpp"
#include "logging/sinks.hpp"
#include "support.hpp"

using namespace std::chrono;
using lumifa::log::EventSink;
using lumifa::log::FileSink;
using lumifa::log::Level;
using lumifa::log::Logger;
using lumifa::log::StreamSink;
using lumifa::testing::read_file;
using lumifa::testing::TempDir;
using lumifa::testing::write_file;
namespace fs = std::filesystem;

namespace {

TEST(LogLine, HasTheBracketedUtcFormat) {
  // The 999 milliseconds show that seconds are cut, not rounded: 07:05:09.999 prints as 07:05:09.
  const auto at = sys_days{2026y / 3 / 1} + hours(7) + minutes(5) + seconds(9) + milliseconds(999);
  struct Case {
    system_clock::time_point time;
    Level level;
    const char* target;
    const char* message;
    const char* line;
  };
  // The message goes in unchanged: a line break in it is not escaped, and an empty message leaves
  // the space after the level.
  const Case cases[] = {
      {at, Level::info, "lumifa_app_lib", "main webview finished loading",
       "[2026-03-01][07:05:09][lumifa_app_lib][INFO] main webview finished loading"},
      {at, Level::error, "t", "m", "[2026-03-01][07:05:09][t][ERROR] m"},
      {at, Level::warn, "lumifa_app_lib::app_config", "cannot write config /x: denied",
       "[2026-03-01][07:05:09][lumifa_app_lib::app_config][WARN] cannot write config /x: denied"},
      {at, Level::debug, "t", "", "[2026-03-01][07:05:09][t][DEBUG] "},
      {at, Level::trace, "t", "两行\n文本", "[2026-03-01][07:05:09][t][TRACE] 两行\n文本"},
      {sys_days{1999y / 12 / 31} + hours(23) + minutes(59) + seconds(59), Level::info, "t", "m",
       "[1999-12-31][23:59:59][t][INFO] m"},
      {system_clock::time_point{}, Level::info, "t", "m", "[1970-01-01][00:00:00][t][INFO] m"},
  };
  for (const auto& c : cases) EXPECT_EQ(lumifa::log::format_line(c.time, c.level, c.target, c.message), c.line) << c.line;
}

TEST(Logger, AdmitsEveryLevelOnceInstalled) {
  // Holds only while no other test leaves a logger installed, so a logger must be taken out again
  // at the end of its scope.
  EXPECT_FALSE(lumifa::log::enabled(Level::error)) << "no logger installed yet";
  {
    // Installs a logger for this block; the check after the block shows that it is gone with it.
    lumifa::testing::CapturedLog captured;
    for (const Level level : {Level::error, Level::warn, Level::info, Level::debug, Level::trace})
      EXPECT_TRUE(lumifa::log::enabled(level));
    lumifa::log::trace("t", "{} + {} = {}", 1, 2, 3);
    // Asking whether a level is enabled writes nothing, so the trace call accounts for the single
    // line.
    ASSERT_EQ(captured.lines().size(), 1u);
    EXPECT_TRUE(captured.lines()[0].ends_with("[t][TRACE] 1 + 2 = 3")) << captured.lines()[0];
  }
  EXPECT_FALSE(lumifa::log::enabled(Level::error));
  lumifa::log::error("t", "dropped");  // nothing installed: goes nowhere, does not crash
}

TEST(Logger, WritesWholeLinesFromManyThreads) {
  TempDir dir;
  // Binary mode keeps each line break as one byte on every platform.
  std::FILE* stream = lumifa::platform::open_file(dir.path() / "out.txt", "w+b");
  ASSERT_NE(stream, nullptr);
  Logger logger;
  logger.add(std::make_unique<StreamSink>(stream));
  // The 4000 lines take up to 263 bytes each, about 1.05 MB in all. The default limit of 40000
  // bytes would restart the file many times and lose lines that are counted below.
  logger.add(std::make_unique<FileSink>(dir.path() / "logs" / "Lumifa.log", 10'000'000));
  constexpr int kThreads = 8, kLines = 500;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&logger, t] {
      for (int i = 0; i < kLines; ++i) logger.write(Level::info, "lumifa_app_lib", "thread " + std::to_string(t) + " line " + std::to_string(i) + std::string(200, 'x'));
    });
  // Joining comes before closing the stream, as a thread still writing would use a closed stream;
  // closing then flushes what is buffered before the file is read.
  for (auto& thread : threads) thread.join();
  std::fclose(stream);

  // The whole line must match, so two lines run together or one cut short fail the test. The
  // thread number is a single digit, which limits kThreads to 10.
  const std::regex shape(R"(\[\d{4}-\d\d-\d\d\]\[\d\d:\d\d:\d\d\]\[lumifa_app_lib\]\[INFO\] thread (\d) line (\d+)x{200})");
  for (const auto* name : {"out.txt", "logs/Lumifa.log"}) {
    std::istringstream lines(read_file(dir.path() / name));
    // Holds the line number expected next from each thread. Threads may interleave freely, but a
    // lost, repeated or swapped line breaks the sequence of its own thread.
    std::vector<int> next(kThreads, 0);
    int count = 0;
    for (std::string line; std::getline(lines, line); ++count) {
      std::smatch m;
      ASSERT_TRUE(std::regex_match(line, m, shape)) << name << ": " << line.substr(0, 80);
      const int thread = std::stoi(m[1]);
      EXPECT_EQ(std::stoi(m[2]), next[thread]++) << name << ": each thread's lines stay in order";
    }
    EXPECT_EQ(count, kThreads * kLines) << name;
  }
}

class LogFile : public ::testing::Test {
 protected:
  TempDir dir;
  // Neither "data" nor "logs" exists yet, so the sink has to create both.
  fs::path path = dir.path() / "data" / "logs" / "Lumifa.log";
  // The length includes the line break that the sink adds: line_of(30000, 'a') holds 29999
  // characters and takes 30000 bytes in the file. A length of 0 would wrap around.
  static std::string line_of(std::size_t length, char fill) { return std::string(length - 1, fill); }  // + "\n"
};

TEST_F(LogFile, IsCreatedWithItsFolderAndAppendedTo) {
  {
    // The inner blocks close the first sink before the second opens the same path, as a restart
    // would.
    FileSink sink(path);
    sink.write(Level::info, "first");
  }
  {
    FileSink sink(path);  // a restart appends
    sink.write(Level::info, "second");
  }
  EXPECT_EQ(read_file(path), "first\nsecond\n");
}

TEST_F(LogFile, StartsAnEmptyFileWhenALineWouldPassTheLimit) {
  FileSink sink(path);
  sink.write(Level::info, line_of(30000, 'a'));
  sink.write(Level::info, line_of(10000, 'b'));  // exactly 40000 bytes: still fits
  EXPECT_EQ(fs::file_size(path), 40000u);
  sink.write(Level::info, "c");  // one byte more than the limit allows: the file starts again
  EXPECT_EQ(read_file(path), "c\n");
  // The full file is emptied, not renamed, so its earlier lines are gone and the folder holds this
  // one entry.
  EXPECT_EQ(fs::directory_iterator(path.parent_path())->path(), path) << "no older file remains";
  EXPECT_EQ(std::distance(fs::directory_iterator(path.parent_path()), fs::directory_iterator()), 1);
}

TEST_F(LogFile, ReplacesAnOversizedFileAtTheFirstLine) {
  write_file(path, std::string(45000, 'z'));
  FileSink sink(path);
  // The size is checked when a line is written, not on opening, so an oversized file can still be
  // read until the first new line.
  EXPECT_EQ(fs::file_size(path), 45000u) << "opening appends nothing";
  sink.write(Level::warn, "fresh");
  EXPECT_EQ(read_file(path), "fresh\n");
}

TEST_F(LogFile, CountsWhatWasAlreadyThere) {
  // 39990 bytes leave room for ten: nine digits and a line break. The sink must start from the
  // size on disk; counting from zero, it would keep the file when "x" takes it to 40002 bytes.
  write_file(path, std::string(39990, 'z'));
  FileSink sink(path);
  sink.write(Level::info, "123456789");  // 10 bytes: 40000 in all
  EXPECT_EQ(fs::file_size(path), 40000u);
  sink.write(Level::info, "x");
  EXPECT_EQ(read_file(path), "x\n");
}

// A log file that cannot be made never stops the app: its lines go to the fallback stream (standard
// error in the app), after one line that says why, until the file can be opened again.
TEST_F(LogFile, FallsBackToTheStreamWhileTheFolderOrFileCannotBeMade) {
  // arrange blocks the target and returns its path; mend removes the obstacle while the sink is
  // still open.
  struct Case {
    const char* name;
    std::function<fs::path()> arrange;
    std::function<void()> mend;
    const char* message;
  };
  // The first case fails when the folder is created, the second when the file is opened, so each
  // has its own message.
  const Case cases[] = {
      {"folder blocked by a file",
       [&] {
         write_file(dir.path() / "blocked", "not a folder");
         return dir.path() / "blocked" / "logs" / "Lumifa.log";
       },
       [&] { fs::remove(dir.path() / "blocked"); }, "cannot create log folder "},
      {"file is a folder",
       [&] {
         fs::create_directories(dir.path() / "d" / "logs" / "Lumifa.log");
         return dir.path() / "d" / "logs" / "Lumifa.log";
       },
       [&] { fs::remove(dir.path() / "d" / "logs" / "Lumifa.log"); }, "cannot open log file "},
  };
  for (const auto& c : cases) {
    const fs::path target = c.arrange();
    const fs::path fallback_file = dir.path() / (std::string(c.name) + ".stderr");
    std::FILE* fallback = lumifa::platform::open_file(fallback_file, "wb");
    ASSERT_NE(fallback, nullptr);
    {
      // The sink is created while the path is blocked, and doing so must not throw. The stream
      // stays the test's own to close, after the sink is gone.
      FileSink sink(target, FileSink::kLimit, fallback);
      sink.write(Level::info, "first");
      sink.write(Level::info, "second");
      c.mend();
      // The same sink tries the path again on a later write, so logging returns to the file
      // without a restart.
      sink.write(Level::info, "back in the file");
    }
    std::fclose(fallback);
    std::istringstream lines(read_file(fallback_file));
    std::string notice, first, second, rest;
    std::getline(lines, notice);
    std::getline(lines, first);
    std::getline(lines, second);
    std::getline(lines, rest);
    EXPECT_NE(notice.find("[lumifa_app_lib][WARN] " + std::string(c.message)), std::string::npos) << c.name << ": " << notice;
    EXPECT_TRUE(notice.ends_with("; the log goes to standard error")) << c.name << ": " << notice;
    EXPECT_EQ(first, "first") << c.name;
    EXPECT_EQ(second, "second") << c.name << ": said once";
    // Nothing follows the second line: once the path is free, the third record goes to the file
    // alone.
    EXPECT_EQ(rest, "") << c.name;
    EXPECT_EQ(read_file(target), "back in the file\n") << c.name;
  }
}

TEST(EventOutput, SendsLogEventsOnlyOnceAttached) {
  struct Sent {
    std::string event;
    nlohmann::json payload;
  };
  std::vector<Sent> sent;
  EventSink sink;
  // Nothing is attached yet, so this line is dropped, not queued; the five events counted below
  // would otherwise be six.
  sink.write(Level::info, "before the shell");
  sink.attach([&sent](std::string_view event, const nlohmann::json& payload) { sent.push_back({std::string(event), payload}); });
  // The event numbers run from trace as 1 to error as 5, the numbering the receiver sees.
  const std::pair<Level, int> levels[] = {{Level::trace, 1}, {Level::debug, 2}, {Level::info, 3}, {Level::warn, 4}, {Level::error, 5}};
  for (const auto& [level, number] : levels) sink.write(level, "line " + std::to_string(number));
  EXPECT_TRUE(sent.empty()) << "written lines wait for the delivery";
  sink.deliver();
  // Attaching null detaches the callback, and the line written afterwards reaches nobody even when
  // delivery is asked for.
  sink.attach(nullptr);
  sink.write(Level::info, "after the shell");
  sink.deliver();

  ASSERT_EQ(sent.size(), 5u);
  for (std::size_t i = 0; i < sent.size(); ++i) {
    EXPECT_EQ(sent[i].event, "log://log");
    // Line number and level run together, so this checks the order of delivery as well as the
    // payload.
    EXPECT_EQ(sent[i].payload, (nlohmann::json{{"message", "line " + std::to_string(i + 1)}, {"level", i + 1}}));
  }
}

// The web-view output runs page script on the main thread, and the toolkit may log from inside
// it; that record must come back into the logger instead of waiting on the logger's own lock.
TEST(EventOutput, TakesRecordsLoggedFromInsideItsDelivery) {
  struct Outcome {
    std::vector<std::string> events;
    std::vector<std::string> file;
  };
  // Shared with the thread because the thread is detached: if the wait below times out, the test
  // returns while the thread may still be using the outcome.
  auto outcome = std::make_shared<Outcome>();
  std::promise<void> finished;
  auto done = finished.get_future();
  // The work runs on its own thread so that a deadlock shows up as a timeout and does not hang the
  // test program.
  std::thread([outcome, finished = std::move(finished)]() mutable {
    TempDir dir;
    auto logger = std::make_shared<Logger>();
    logger->add(std::make_unique<FileSink>(dir.path() / "Lumifa.log"));
    auto events = std::make_unique<EventSink>();
    // The reference is taken before ownership moves to the logger. Moving the unique_ptr leaves
    // the sink at the same address, so the reference stays valid as long as the logger keeps it.
    EventSink& sink = *events;
    logger->add(std::move(events));
    // Every delivery logs a warning of its own, as a failing script evaluation would.
    sink.attach([&](std::string_view, const nlohmann::json& payload) {
      const std::string line = payload["message"];
      // Keeps the text after the header. The bracketed fields touch each other, so the first "] "
      // is the one after the level: "[t][INFO] outer" gives "outer".
      outcome->events.push_back(line.substr(line.find("] ") + 2));
      logger->write(Level::warn, "glib", "while delivering " + outcome->events.back());
    });
    // This one call sets off the whole chain: delivering "outer" logs a second record, and
    // delivering that logs a third, which goes to the file only. The cut-off keeps a callback that
    // always logs from running without end.
    logger->write(Level::info, "t", "outer");
    // Detached before the locals that the callback refers to go away.
    sink.attach(nullptr);
    std::istringstream lines(read_file(dir.path() / "Lumifa.log"));
    for (std::string line; std::getline(lines, line);) outcome->file.push_back(line.substr(line.find("] ") + 2));
    finished.set_value();
  }).detach();
  // set_value comes after the last write to the outcome, so once the future is ready the vectors
  // can be read here without a lock.
  ASSERT_EQ(done.wait_for(seconds(20)), std::future_status::ready) << "the logger deadlocked on a record logged by its output";
  // The record raised by the delivery is delivered too; the one raised by delivering that is not.
  EXPECT_EQ(outcome->events, (std::vector<std::string>{"outer", "while delivering outer"}));
  // The file gets all three records in the order they were raised, including the one that was not
  // delivered as an event.
  EXPECT_EQ(outcome->file,
            (std::vector<std::string>{"outer", "while delivering outer", "while delivering while delivering outer"}));
}

}  // namespace
