#include "engine/paragraph.h"

#include <algorithm>

#include "engine/stages.h"
#include "engine/trigger_words.h"

namespace quillpress {

namespace {

constexpr std::size_t kSegment = std::size_t{1} << 20;

// "http" is the longest web word: three bytes of one segment's end may start it.
constexpr std::size_t kWebWordOverlap = 3;

// Whether the escaped line would hold "http" or "www": entity replacements can spell them.
// Escapes the line a segment at a time into `scratch`, keeping the bytes where a word may
// straddle two segments.
bool EscapedHoldsWebWord(std::string_view line, const EntityList* entities, std::string& scratch) {
  std::string carried;
  for (std::size_t at = 0; at < line.size(); at += kSegment) {
    scratch.assign(carried);
    EscapeLine(line.substr(at, kSegment), entities, scratch);
    if (HoldsWebWord(scratch)) return true;
    carried.assign(scratch, scratch.size() - std::min(scratch.size(), kWebWordOverlap));
  }
  return false;
}

// A very long line without "http" or "www". Both the escaper and the emphasis stage go byte by
// byte once their whole-line test is settled, so running them segment by segment gives the same
// bytes: a segment can hold a trigger word only if the whole line does, and the emphasis state
// runs on in ItalicOpen and BoldOpen. The one test that segments cannot settle alone, whether
// entity replacements spell a web word in the escaped text, is made over the whole line first.
void AppendLongLine(std::string_view line, const LineStages& stages, std::string& scratch,
                    ParagraphSink& sink) {
  const bool keepAsIs = HoldsEscapeTrigger(line);
  const EntityList* entities = stages.entities;
  const bool emphasis = stages.emphasis && !(entities != nullptr && !keepAsIs &&
                                             EscapedHoldsWebWord(line, entities, scratch));
  auto escape = [&](std::string_view segment, std::string& to) {
    if (keepAsIs) {
      to.append(segment);
    } else {
      EscapeLine(segment, entities, to);
    }
  };
  for (std::size_t at = 0; at < line.size(); at += kSegment) {
    const std::string_view segment = line.substr(at, kSegment);
    if (emphasis) {
      scratch.clear();
      escape(segment, scratch);
      MarkEmphasis(scratch, sink.buffer());
    } else {
      escape(segment, sink.buffer());
    }
    sink.drain();
  }
}

}  // namespace

void AppendParagraph(std::string_view line, const LineStages& stages, std::string& scratch,
                     ParagraphSink& sink) {
  std::string& out = sink.buffer();
  out.append("<p>");
  if (HoldsWebWord(line)) {
    // The escaper and the emphasis stage copy a line holding "http" or "www" unchanged, and the
    // link detector keeps that word in the line: only the link detector has work here.
    if (stages.links) {
      MakeLink(line, out);
    } else {
      out.append(line);
    }
  } else if (line.size() > kSegment) {
    // Without "http" or "www" the link detector finds no address.
    AppendLongLine(line, stages, scratch, sink);
  } else if (!stages.emphasis) {
    EscapeLine(line, stages.entities, out);
  } else {
    scratch.clear();
    EscapeLine(line, stages.entities, scratch);
    MarkEmphasis(scratch, out);
  }
  sink.buffer().append("</p>\r\n");
  sink.drain();
}

}  // namespace quillpress
