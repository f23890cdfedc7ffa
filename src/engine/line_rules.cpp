#include "engine/line_rules.h"

#include <vector>

#include "base/text.h"
#include "base/utf8.h"
#include "engine/entity_list.h"

namespace quillpress::rules {

namespace {

// Whether `text` holds `word` from byte `at` on, ASCII letters in any case.
bool WordAt(std::string_view text, std::size_t at, std::string_view word) {
  if (text.size() - at < word.size()) return false;
  for (std::size_t k = 0; k < word.size(); ++k) {
    if (FoldAscii(text[at + k]) != word[k]) return false;
  }
  return true;
}

bool HoldsAnyCase(std::string_view text, std::string_view word) {
  for (std::size_t at = 0; at < text.size(); ++at) {
    if (WordAt(text, at, word)) return true;
  }
  return false;
}

// --- Step 1: the link --------------------------------------------------------------------------

struct Link {
  std::size_t start = std::string_view::npos;  // npos: no link
  std::size_t end = 0;  // the first stop after the address, or the line's end
  bool hasScheme = false;
};

// The first web address of the line. "http" in any case decides before "www." (so a line whose
// "http" is in another case only gets no link), and the link starts at the first exact one. An
// address beginning "http://" or "https://" is its own target; any other gets "http://" before it.
// An address longer than kLongestAddress makes no link (the line is still a web line).
Link FindLink(std::string_view line) {
  std::size_t start = std::string_view::npos;
  if (HoldsAnyCase(line, kLinkHttp)) {
    start = line.find(kLinkHttp);
  } else if (HoldsAnyCase(line, kLinkWww)) {
    start = line.find(kLinkWww);
  }
  if (start == std::string_view::npos) return {};
  Link link{start, start, false};
  while (link.end < line.size() && !EndsAddress(static_cast<unsigned char>(line[link.end])))
    ++link.end;
  if (link.end - start > kLongestAddress) return {};
  const std::string_view address = line.substr(start, link.end - start);
  link.hasScheme = address.starts_with("http://") || address.starts_with("https://");
  return link;
}

// --- Step 2: escaping --------------------------------------------------------------------------

// Writes one character of the text: a markup character as its reference; else the character it
// stands for, as the entity list replaces it (when `entities` is on), else as a reference when
// the document cannot hold it or it is above what 8-bit text writes as a byte (everything above
// U+007F in Unicode text, the Windows-1252 punctuation in 8-bit text), else as its byte.
void WriteCharacter(char32_t c, const EntityList* entities, bool unicode, std::string& out) {
  if (c < 0x80 && IsMarkup(static_cast<unsigned char>(c))) {
    out.append(MarkupReference(static_cast<unsigned char>(c)));
    return;
  }
  const char32_t character = StandsFor(c);
  if (entities != nullptr) {
    if (const std::string* replacement = entities->find(character)) {
      out.append(*replacement);
      return;
    }
  }
  WriteHeld(character, unicode, out);
}

// A piece of the escaped line: escaped text, or a hand-written tag that step 4 decides on.
struct Piece {
  std::string text;
  std::optional<Tag> tag;
  std::string_view tagBytes;  // the tag as written
  bool markersCount = true;   // false for the link's markup and address
};

std::vector<Piece> Escape(std::string_view line, const LineSwitches& switches) {
  std::vector<Piece> pieces(1);
  const Link link = switches.links ? FindLink(line) : Link{};
  for (std::size_t at = 0; at < line.size();) {
    if (at == link.start) {
      // The link: its address in the href and as its text, with markup references and the
      // characters a document cannot hold replaced, but no entities.
      std::string address;
      for (std::size_t k = link.start; k < link.end;) {
        std::size_t length = 0;
        WriteCharacter(CharacterAt(line, k, switches.unicode, length), nullptr, switches.unicode,
                       address);
        k += length;
      }
      Piece markup;
      markup.markersCount = false;
      markup.text = "<a href=\"";
      if (!link.hasScheme) markup.text += "http://";
      markup.text += address + "\">" + address + "</a>";
      pieces.push_back(std::move(markup));
      pieces.emplace_back();
      at = link.end;
      continue;
    }
    if (const std::optional<Tag> tag = TagAt(line, at)) {
      Piece piece;
      piece.tag = tag;
      piece.tagBytes = line.substr(at, tag->size);
      pieces.push_back(std::move(piece));
      pieces.emplace_back();
      at += tag->size;
      continue;
    }
    std::size_t length = 0;
    WriteCharacter(CharacterAt(line, at, switches.unicode, length), switches.entities,
                   switches.unicode, pieces.back().text);
    at += length;
  }
  return pieces;
}

// --- Step 3: is it a web line? -----------------------------------------------------------------

// The escaped line holds a web word: its markers are left alone. A tag parts the text around it.
bool IsWebLine(const std::vector<Piece>& pieces) {
  for (const Piece& piece : pieces) {
    if (HoldsWebWord(piece.text)) return true;
  }
  return false;
}

}  // namespace

void WriteHeld(char32_t character, bool unicode, std::string& out) {
  if (CannotHold(character)) {
    out.append(kReplacementReference);
  } else if (character > 0xFF || (unicode && character >= 0x80)) {
    AppendCharacterReference(character, out);
  } else {
    out.push_back(static_cast<char>(character));
  }
}

// --- Hand-written tags -------------------------------------------------------------------------

std::optional<Tag> TagAt(std::string_view line, std::size_t at) {
  if (at >= line.size() || line[at] != '<') return std::nullopt;
  Tag tag;
  std::size_t k = at + 1;
  if (k < line.size() && line[k] == '/') {
    tag.closing = true;
    ++k;
  }
  for (const Element e : {Element::kItalic, Element::kBold}) {
    const std::string_view name = e == Element::kItalic ? "i>" : "strong>";
    if (WordAt(line, k, name)) {
      tag.element = e;
      tag.size = k + name.size() - at;
      return tag;
    }
  }
  return std::nullopt;
}

bool MayBeginTag(const char* p, std::size_t n) {
  // Some tag goes on from these bytes when they are its first n.
  for (const std::string_view tag : {"<i>", "</i>", "<strong>", "</strong>"}) {
    if (n < tag.size() && WordAt(std::string_view(p, n), 0, tag.substr(0, n))) return true;
  }
  return false;
}

// --- Emphasis ----------------------------------------------------------------------------------

bool IsOpen(const EmphasisState& state, Element e) {
  return e == Element::kItalic ? state.italicOpen : state.boldOpen;
}

namespace {

void SetOpen(EmphasisState& state, Element e, bool open) {
  (e == Element::kItalic ? state.italicOpen : state.boldOpen) = open;
}

Element Other(Element e) {
  return e == Element::kItalic ? Element::kBold : Element::kItalic;
}

// The element opened last, of those open.
Element Innermost(const EmphasisState& state) {
  if (state.italicOpen && state.boldOpen)
    return state.boldFirst ? Element::kItalic : Element::kBold;
  return state.italicOpen ? Element::kItalic : Element::kBold;
}

}  // namespace

void Open(EmphasisState& state, Element e, std::string& out) {
  state.boldFirst = e == Element::kItalic && state.boldOpen;
  SetOpen(state, e, true);
  out.append(OpeningTag(e));
}

void Close(EmphasisState& state, Element e, std::string& out) {
  const Element other = Other(e);
  const bool otherInside = IsOpen(state, other) && Innermost(state) == other;
  if (otherInside) out.append(ClosingTag(other));
  out.append(ClosingTag(e));
  if (otherInside) out.append(OpeningTag(other));
  SetOpen(state, e, false);
  state.boldFirst = false;
}

void Toggle(EmphasisState& state, Element e, std::string& out) {
  if (IsOpen(state, e)) {
    Close(state, e, out);
  } else {
    Open(state, e, out);
  }
}

void ApplyTag(EmphasisState& state, const Tag& tag, std::string_view written, std::string& out) {
  if (tag.closing == IsOpen(state, tag.element)) {
    if (tag.closing) {
      Close(state, tag.element, out);
    } else {
      Open(state, tag.element, out);
    }
    return;
  }
  for (const char c : written) {
    const std::string_view reference = MarkupReference(static_cast<unsigned char>(c));
    if (reference.empty()) {
      out.push_back(c);
    } else {
      out.append(reference);
    }
  }
}

void WriteReopening(const EmphasisState& state, std::string& out) {
  if (state.italicOpen && state.boldOpen) {
    const Element outer = state.boldFirst ? Element::kBold : Element::kItalic;
    out.append(OpeningTag(outer));
    out.append(OpeningTag(Other(outer)));
  } else if (state.italicOpen || state.boldOpen) {
    out.append(OpeningTag(Innermost(state)));
  }
}

void WriteClosing(const EmphasisState& state, std::string& out) {
  if (state.italicOpen && state.boldOpen) {
    const Element inner = Innermost(state);
    out.append(ClosingTag(inner));
    out.append(ClosingTag(Other(inner)));
  } else if (state.italicOpen || state.boldOpen) {
    out.append(ClosingTag(Innermost(state)));
  }
}

// --- A whole line ------------------------------------------------------------------------------

bool HoldsWebWord(std::string_view text) {
  for (const std::string_view word : kWebWords) {
    if (HoldsAnyCase(text, word)) return true;
  }
  return false;
}

void WriteParagraphByRules(std::string_view line, const LineSwitches& switches,
                           EmphasisState& state, std::string& out) {
  out.append("<p>");
  WriteReopening(state, out);
  WriteLineByRules(line, switches, state, out);
  WriteClosing(state, out);
  out.append("</p>\r\n");
}

void WriteLineByRules(std::string_view line, const LineSwitches& switches, EmphasisState& state,
                      std::string& out) {
  // Steps 1 and 2: the link, then every character escaped, the tags kept apart.
  const std::vector<Piece> pieces = Escape(line, switches);
  // Step 3: markers count in a line whose escaped text holds no web word.
  const bool markers = switches.markers && !IsWebLine(pieces);
  // Step 4: the markers and the tags, in order.
  for (const Piece& piece : pieces) {
    if (piece.tag) {
      ApplyTag(state, *piece.tag, piece.tagBytes, out);
      continue;
    }
    for (const char c : piece.text) {
      if (markers && piece.markersCount && c == kItalicMarker) {
        Toggle(state, Element::kItalic, out);
      } else if (markers && piece.markersCount && c == kBoldMarker) {
        Toggle(state, Element::kBold, out);
      } else {
        out.push_back(c);
      }
    }
  }
}

}  // namespace quillpress::rules
