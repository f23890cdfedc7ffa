// Throughput of each conversion stage and of the whole job with every option on, over a
// generated book-like corpus of about 16 MB. Rates are bytes of input per second.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "base/executable_path.h"
#include "base/file_io.h"
#include "base/file_names.h"
#include "base/line_list.h"
#include "corpus.h"
#include "engine/convert.h"
#include "engine/entity_list.h"
#include "engine/observer.h"
#include "engine/stages.h"

namespace quillpress::bench {
namespace {

constexpr std::size_t kCorpusBytes = 16u << 20;

const std::string& Corpus() {
  static const std::string corpus = MakeCorpus(kCorpusBytes);
  return corpus;
}

// The corpus as a line list, loaded once for the per-line stages.
const LineList& CorpusLines() {
  static const LineList lines = LineList::FromText(Corpus());
  return lines;
}

// The list shipped with the program, which the build places beside this executable.
std::string ShippedEntityListPath() {
  return DirectoryPart(ExecutablePath()) + "quillpress.ent";
}

// Runs a per-line stage over every non-empty line of the corpus, as the job does.
template <typename Stage>
void RunPerLine(benchmark::State& state, Stage stage) {
  const LineList& lines = CorpusLines();
  std::string out;
  out.reserve(1 << 16);
  for (auto _ : state) {
    for (std::string_view line : lines) {
      if (line.empty()) continue;
      out.clear();
      stage(line, out);
      benchmark::DoNotOptimize(out.data());
    }
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * Corpus().size()));
}

void BM_JoinLines(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    LineList lines = LineList::FromText(Corpus());
    state.ResumeTiming();
    LineList joined = JoinLines(std::move(lines), FixedJobOptions().minLength);
    benchmark::DoNotOptimize(joined.size());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * Corpus().size()));
}
BENCHMARK(BM_JoinLines)->Unit(benchmark::kMillisecond);

void BM_MakeLink(benchmark::State& state) {
  RunPerLine(state, [](std::string_view line, std::string& out) { MakeLink(line, out); });
}
BENCHMARK(BM_MakeLink)->Unit(benchmark::kMillisecond);

void BM_EscapeLine(benchmark::State& state) {
  RunPerLine(state,
             [](std::string_view line, std::string& out) { EscapeLine(line, nullptr, out); });
}
BENCHMARK(BM_EscapeLine)->Unit(benchmark::kMillisecond);

void BM_EscapeLineEntities(benchmark::State& state) {
  const EntityList entities = EntityList::LoadFromFile(ShippedEntityListPath());
  RunPerLine(state, [&entities](std::string_view line, std::string& out) {
    EscapeLine(line, &entities, out);
  });
}
BENCHMARK(BM_EscapeLineEntities)->Unit(benchmark::kMillisecond);

void BM_MarkEmphasis(benchmark::State& state) {
  RunPerLine(state, [](std::string_view line, std::string& out) { MarkEmphasis(line, out); });
  ItalicOpen = false;
  BoldOpen = false;
}
BENCHMARK(BM_MarkEmphasis)->Unit(benchmark::kMillisecond);

// An observer with no window that replaces the previous result without asking.
class QuietObserver : public TConversionObserver {
 public:
  bool windowVisible() override { return true; }
  void showTrayIcon() override {}
  bool trayIconShown() override { return false; }
  void setTrayHint(const std::string&) override {}
  void setBusyCursor() override {}
  void setHandCursor() override {}
  bool confirmOverwrite(const std::string&) override { return true; }
  void setStatus(const std::string&) override {}
  void setProgressMax(std::size_t) override {}
  void setProgressPosition(std::size_t) override {}
  void setResultName(const std::string&) override {}
  void setIdle() override {}
  void showError(const std::string& message) override { error = message; }

  std::string error;
};

// A scratch folder for the job's files, removed afterwards.
class ScratchDir {
 public:
  ScratchDir() {
    std::random_device seed;
    path_ = std::filesystem::temp_directory_path() / ("quillpress-bench-" + std::to_string(seed()));
    std::filesystem::create_directories(path_);
  }
  ~ScratchDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  std::string file(const char* name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

// The whole job: load, join, link, escape with the shipped entity list, emphasis, stylesheet,
// write, with every option on.
void BM_ConvertFile(benchmark::State& state) {
  ScratchDir dir;
  const std::string source = dir.file("book.txt");
  WriteWholeFile(source, Corpus());
  const std::string stylesheet = dir.file("book.css");
  WriteWholeFile(stylesheet, "p { text-indent: 1em }\r\n");

  FixedJobOptions options;
  options.entity = options.emphasize = options.link = options.includeCss = options.join = true;
  options.cssFile = stylesheet;
  options.entityListPath = ShippedEntityListPath();
  Options = &options;
  SourceFile = source;
  QuietObserver observer;
  for (auto _ : state) {
    if (ConvertFile(observer) != ConversionResult::kFinished) {
      state.SkipWithError(("conversion failed: " + observer.error).c_str());
      break;
    }
  }
  Options = nullptr;
  ItalicOpen = false;
  BoldOpen = false;

  // The document must show that every option was at work.
  const FileBytes document = ReadWholeFile(TargetFile);
  state.counters["output/input"] =
      static_cast<double>(document.size) / static_cast<double>(Corpus().size());
  {
    std::size_t inputLines = 0;
    for (std::string_view line : CorpusLines())
      inputLines += line.empty() ? 0 : 1;
    std::size_t paragraphs = 0;
    for (std::size_t at = document.view().find("<p>"); at != std::string_view::npos;
         at = document.view().find("<p>", at + 3)) {
      ++paragraphs;
    }
    if (paragraphs * 2 > inputLines) state.SkipWithError("the paragraphs were not joined");
    for (const char* sign :
         {"<style type=\"text/css\">", "&eacute;", "&#060;", "<strong>", "<i>", "<a href=\""}) {
      if (document.view().find(sign) == std::string_view::npos) {
        state.SkipWithError((std::string("the document lacks ") + sign).c_str());
      }
    }
  }

  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * Corpus().size()));
}
BENCHMARK(BM_ConvertFile)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quillpress::bench
