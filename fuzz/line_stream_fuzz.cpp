// How the command-line program cuts a stream into lines, and how it shows
// input in its messages, on any bytes:
// - NextLine finds CountLines lines, and the lines with their ends put back
//   together are the text;
// - a stream read in pieces of any size and cut after the last complete line
//   of each block (EndOfLastLine, searching only the bytes not yet searched,
//   as the reader does) gives the same lines as the whole text, a CR LF
//   falling across two pieces included;
// - ShownText writes valid UTF-8 without a control character (C0, DEL, C1)
//   and with at most `longest` characters before its "…";
// - CheckPackedAngle and ParseAngle never throw or crash.
//
// Input: a byte choosing the piece size (1 to 256) and the longest shown
// text, then the text.
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cli/line_format.h"
#include "fuzz/fuzz_support.h"

namespace {

using Lines = std::vector<std::pair<std::string, std::string>>;

void AddLines(std::string_view text, Lines& lines) {
  std::size_t pos = 0;
  std::string_view line, end;
  while (cli::NextLine(text, pos, line, end)) lines.emplace_back(line, end);
}

// The reader of the program: pieces of `piece` bytes, a block cut after its
// last complete line, the rest carried into the next block.
Lines ReadInPieces(std::string_view text, std::size_t piece) {
  Lines lines;
  std::string carry;
  std::size_t at = 0;
  while (true) {
    std::string block = carry;
    carry.clear();
    std::size_t last_cut = 0, searched = 0;
    bool eof = false;
    for (;;) {
      const std::size_t got = std::min(piece, text.size() - at);
      block.append(text.substr(at, got));
      at += got;
      eof = got == 0;
      const std::size_t cut = cli::EndOfLastLine(block, searched);
      if (cut != 0) last_cut = cut;
      searched = block.empty() ? 0 : block.size() - 1;
      if (eof) break;
      if (last_cut != 0) {
        carry = block.substr(last_cut);
        block.resize(last_cut);
        break;
      }
    }
    if (eof && block.empty()) return lines;
    const std::size_t before = lines.size();
    AddLines(block, lines);
    if (!eof && lines.size() == before) fuzz::Fail("a block without a line");
    if (eof) return lines;
  }
}

// Decodes UTF-8, failing on an invalid sequence or a control character.
std::size_t CheckShown(std::string_view shown) {
  std::size_t characters = 0;
  for (std::size_t k = 0; k < shown.size(); ++characters) {
    const unsigned char c = static_cast<unsigned char>(shown[k]);
    std::size_t length = c < 0x80 ? 1 : c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 0;
    if (length == 0 || k + length > shown.size()) fuzz::Fail("shown text is not UTF-8");
    std::uint32_t code = length == 1 ? c : c & (0x7Fu >> length);
    for (std::size_t j = 1; j < length; ++j) {
      const unsigned char next = static_cast<unsigned char>(shown[k + j]);
      if ((next & 0xC0u) != 0x80u) fuzz::Fail("shown text is not UTF-8");
      code = (code << 6) | (next & 0x3Fu);
    }
    if (code < 0x20 || (code >= 0x7F && code < 0xA0)) fuzz::Fail("shown text holds U+%04X", code);
    k += length;
  }
  return characters;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::ByteReader input(data, size);
  const auto choice = input.Take<std::uint8_t>();
  const std::string text = input.Rest();

  Lines whole;
  AddLines(text, whole);
  if (whole.size() != cli::CountLines(text)) {
    fuzz::Fail("NextLine finds %zu lines, CountLines %zu", whole.size(), cli::CountLines(text));
  }
  std::string joined;
  for (const auto& [line, end] : whole) joined += line + end;
  if (joined != text) fuzz::Fail("the lines put back together differ from the text");
  if (ReadInPieces(text, std::size_t{choice} + 1) != whole) {
    fuzz::Fail("read in pieces of %u the lines differ", unsigned{choice} + 1);
  }

  const std::size_t longest = choice % 50;
  const std::string shown = cli::ShownText(text, longest);
  std::string_view body = shown;
  constexpr std::string_view kMore = "…";
  if (body.size() >= kMore.size() && body.substr(body.size() - kMore.size()) == kMore) {
    body.remove_suffix(kMore.size());
  }
  // An escape ("\\u009B") shows one character of the text in up to six.
  if (CheckShown(body) > 6 * longest) fuzz::Fail("shown text longer than %zu", longest);

  for (const char decimal : {'.', ','}) {
    (void)cli::CheckPackedAngle(text, decimal);
    double value = 0;
    bool was_text = false;
    (void)cli::ParseAngle(text, decimal, value, was_text);
  }
  return 0;
}
