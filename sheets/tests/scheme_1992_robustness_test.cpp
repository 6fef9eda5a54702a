// Decoding 1992 designations from whatever is typed: every failure has its
// reason (a table with one row per kind), and random byte strings and damaged
// designations always give a sheet or a reason, never a crash (the sanitizer
// build runs this too).
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <string_view>

#include "sheets/sheet1992.h"

namespace uklad65 {
namespace {

// One row of the failure table: why labels the row in the test trace, text is the input given to
// DecodeSheet1992, and reason is the exact text the decoding must carry.
struct FailureCase {
  const char* why;
  // A std::string rather than a C string, so rows can hold an embedded NUL (built with an explicit
  // length of 8) and texts made by concatenation, such as the 100-digit tail.
  std::string text;
  std::string reason;
};

// The reasons are the system's own texts, written for this scheme.
const FailureCase kFailures[] = {
    {"empty", "", "Puste godło"},
    {"blanks only", "  \t ", "Puste godło"},
    {"unknown band", "W-34", "Nieznany pas „W” (dozwolone litery A–V)"},
    {"unknown band, lower case", "z-34-87", "Nieznany pas „z” (dozwolone litery A–V)"},
    {"band not a letter", "3-34", "Nieznany pas „3” (oczekiwano jednej litery A–V)"},
    {"two-letter band", "NM-34", "Nieznany pas „NM” (oczekiwano jednej litery A–V)"},
    {"no separator after the band", "M34-87",
     "Brak „-” między literą pasa a numerem kolumny w „M34”"},
    {"band alone", "M", "Niepełne godło „M”: brak numeru kolumny 1–60"},
    {"column outside 1-60", "M-61", "Kolumna „61” spoza zakresu 1–60"},
    {"column 0", "M-0", "Kolumna „0” spoza zakresu 1–60"},
    {"column 00", "M-00-87", "Kolumna „00” spoza zakresu 1–60"},
    {"column of many digits", "M-1000000000000000000034",
     "Kolumna „1000000000000000000034” spoza zakresu 1–60"},
    {"column not a number", "M-3A", "Kolumna „3A” nie jest liczbą 1–60"},
    {"number outside 1-144", "M-34-145", "Numer arkusza 1:100 000 „145” spoza zakresu 1–144"},
    {"number 0", "M-34-000", "Numer arkusza 1:100 000 „000” spoza zakresu 1–144"},
    {"1:500 000 letter outside A-D", "M-34-E", "Litera „E” spoza zakresu A–D (arkusz 1:500 000)"},
    {"1:200 000 form (Roman number)", "M-34-XIX",
     "Nieznana postać godła: „XIX” po „M-34” (oczekiwano litery A–D arkusza 1:500 000 albo "
     "numeru 1–144 arkusza 1:100 000)"},
    {"number and letter run together", "M-34-87C",
     "Nieznana postać godła: „87C” po „M-34” (oczekiwano litery A–D arkusza 1:500 000 albo "
     "numeru 1–144 arkusza 1:100 000)"},
    {"1:50 000 letter outside A-D", "M-34-87-E", "Litera „E” spoza zakresu A–D (arkusz 1:50 000)"},
    {"1:50 000 field a digit", "M-34-87-1",
     "Pole „1” po „M-34-87” powinno być literą A–D (arkusz 1:50 000)"},
    {"1:50 000 field too long", "M-34-87-CB",
     "Pole „CB” po „M-34-87” powinno być jedną literą A–D (arkusz 1:50 000)"},
    {"1:25 000 letter outside a-d", "M-34-87-C-e",
     "Litera „e” spoza zakresu a–d (arkusz 1:25 000)"},
    {"1:25 000 field a digit", "M-34-87-C-2",
     "Pole „2” po „M-34-87-C” powinno być literą a–d (arkusz 1:25 000)"},
    {"1:10 000 digit outside 1-4", "M-34-87-C-b-5",
     "Cyfra „5” spoza zakresu 1–4 (arkusz 1:10 000)"},
    {"1:10 000 digit 0", "M-34-87-C-b-0", "Cyfra „0” spoza zakresu 1–4 (arkusz 1:10 000)"},
    {"1:10 000 field a letter", "M-34-87-C-b-a",
     "Pole „a” po „M-34-87-C-b” powinno być cyfrą 1–4 (arkusz 1:10 000)"},
    {"1:10 000 field two digits", "M-34-87-C-b-12",
     "Pole „12” po „M-34-87-C-b” powinno być jedną cyfrą 1–4 (arkusz 1:10 000)"},
    {"1:5 000 digit outside 1-4", "M-34-87-C-b-1-9",
     "Cyfra „9” spoza zakresu 1–4 (arkusz 1:5 000)"},
    {"1:2 500 digit outside 1-4", "M-34-87-C-b-1-1-5",
     "Cyfra „5” spoza zakresu 1–4 (arkusz 1:2 500)"},
    {"1:2 500 digit 0", "N-34-130-D-d-2-3-0", "Cyfra „0” spoza zakresu 1–4 (arkusz 1:2 500)"},
    {"1:2 500 field a letter", "N-34-130-D-d-2-3-a",
     "Pole „a” po „N-34-130-D-d-2-3” powinno być cyfrą 1–4 (arkusz 1:2 500)"},
    {"1:2 500 field two digits", "N-34-130-D-d-2-3-21",
     "Pole „21” po „N-34-130-D-d-2-3” powinno być jedną cyfrą 1–4 (arkusz 1:2 500)"},
    {"1:1 250 digit outside 1-4", "M-33-45-D-c-1-3-1-7",
     "Cyfra „7” spoza zakresu 1–4 (arkusz 1:1 250)"},
    {"1:1 250 field a letter", "M-33-45-D-c-1-3-1-b",
     "Pole „b” po „M-33-45-D-c-1-3-1” powinno być cyfrą 1–4 (arkusz 1:1 250)"},
    {"trailing text after 1:1 250", "M-33-45-D-c-1-3-1-2-1",
     "Zbędny tekst „-1” po godle „M-33-45-D-c-1-3-1-2” (1:1 250 to najdokładniejsza skala "
     "układu)"},
    {"1:250 000 letter outside a-d", "M-34-A-e", "Litera „e” spoza zakresu a–d (arkusz 1:250 000)"},
    {"1:250 000 field a digit", "M-34-A-1",
     "Pole „1” po „M-34-A” powinno być literą a–d (arkusz 1:250 000)"},
    {"1:250 000 field too long", "M-34-A-ab",
     "Pole „ab” po „M-34-A” powinno być jedną literą a–d (arkusz 1:250 000)"},
    {"1:250 000 has no lower levels", "M-34-A-a-1",
     "Zbędny tekst „-1” po godle „M-34-A-a” (arkusz 1:250 000 nie dzieli się dalej)"},
    {"1:250 000 followed by 1:50 000 letters", "M-34-A-C-b",
     "Zbędny tekst „-b” po godle „M-34-A-C” (arkusz 1:250 000 nie dzieli się dalej)"},
    {"long trailing text is cut in the reason", "M-34-87-C-b-1-1-1-1-" + std::string(100, '7'),
     "Zbędny tekst „-" + std::string(23, '7') +
         "…” po godle „M-34-87-C-b-1-1-1-1” (1:1 250 to najdokładniejsza skala układu)"},
    {"leading separator", "-M-34", "Godło zaczyna się znakiem „-” zamiast litery pasa A–V"},
    {"trailing separator", "M-34-", "Godło kończy się znakiem „-”"},
    {"two separators", "M--34", "Dwa znaki „-” obok siebie po „M”"},
    {"blank inside", "M-34 -87", "Odstęp wewnątrz godła"},
    {"dot as separator", "M.34.87", "Niedozwolony znak „.” w godle"},
    {"en dash as separator", "M\u201334", "Niedozwolony znak „\u2013” w godle"},
    {"Polish letter", "M-34-87-\u0104", "Niedozwolony znak „\u0104” w godle"},
    {"control character", "M-34\x01", "Niedozwolony znak sterujący 0x01 w godle"},
    {"NUL inside", std::string("M-34\0-87", 8), "Niedozwolony znak sterujący 0x00 w godle"},
    {"a byte that is no UTF-8", "M-34-\xFF", "Niedozwolony bajt 0xFF w godle"},
    {"a cut UTF-8 sequence", "M-34-\xC4", "Niedozwolony bajt 0xC4 w godle"},
};

// Each row must fail with its own reason, compared byte for byte, so changing any reason text in
// the decoder means changing this table too.
TEST(Scheme1992Robustness, EveryFailureHasItsReason) {
  for (const FailureCase& c : kFailures) {
    SCOPED_TRACE(c.why);
    const Sheet1992Decoding decoding = DecodeSheet1992(c.text);
    EXPECT_FALSE(decoding.ok);
    EXPECT_EQ(decoding.reason, c.reason);
    // A failure must leave the sheet equal to a default Sheet1992, not partly filled from the
    // fields read before the error.
    EXPECT_EQ(decoding.sheet, Sheet1992{});
  }
}

// Well-formed UTF-8: the reasons go to windows and terminals as they are.
bool IsUtf8(std::string_view text) {
  // Walks the text one encoded character at a time; k always lands on a lead byte.
  for (std::size_t k = 0; k < text.size();) {
    const auto lead = static_cast<unsigned char>(text[k]);
    // The lead byte gives the sequence length: below 0x80 one byte, C2–DF two, E0–EF three, F0–F4
    // four. Continuation bytes 80–BF, the leads C0 and C1, and F5–FF give 0 and are rejected. For
    // example, the quote „ is E2 80 9E: lead E2 gives 3.
    std::size_t length = lead < 0x80                    ? 1
                         : lead >= 0xC2 && lead <= 0xDF ? 2
                         : lead >= 0xE0 && lead <= 0xEF ? 3
                         : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                        : 0;
    // A sequence running past the end fails too, as with a text ending in a lone C4.
    if (length == 0 || k + length > text.size()) return false;
    for (std::size_t j = 1; j < length; ++j) {
      // Every following byte must have the form 10xxxxxx.
      if ((static_cast<unsigned char>(text[k + j]) & 0xC0) != 0x80) return false;
    }
    k += length;
  }
  return true;
}

// A decoding is a sheet or a reason; a sheet's canonical form decodes to
// itself, and a reason is readable text.
void ExpectSheetOrReason(const std::string& text) {
  // An ASSERT here ends only this helper, so the calling loop goes on to the next string; the
  // failure is still recorded.
  const Sheet1992Decoding decoding = DecodeSheet1992(text);
  if (decoding.ok) {
    ASSERT_TRUE(decoding.reason.empty()) << text;
    ASSERT_TRUE(IsScale1992(decoding.sheet.scale)) << text;
    // Decoding the canonical designation again must give the same sheet, so every designation the
    // decoder produces must itself decode.
    const Sheet1992Decoding again = DecodeSheet1992(decoding.sheet.designation);
    ASSERT_TRUE(again.ok) << text;
    ASSERT_EQ(again.sheet, decoding.sheet) << text;
  } else {
    ASSERT_FALSE(decoding.reason.empty()) << text;
    ASSERT_TRUE(IsUtf8(decoding.reason)) << decoding.reason;
    // Reasons quote the input, so a long input must not make a long reason; the table's long-tail
    // row shows the quoted text cut after 23 characters with an ellipsis.
    ASSERT_LT(decoding.reason.size(), 400u) << text;
  }
}

TEST(Scheme1992Robustness, RandomByteStringsGiveASheetOrAReason) {
  // A fixed seed gives the same 20000 strings on every run, so a failure can be reproduced.
  std::mt19937_64 generator(1992);
  // Half the bytes from what designations are made of, so that strings get
  // deep into the grammar; the rest anything at all.
  const std::string_view alphabet = "MNmnAaBbCcDdVvWz0123456789--- \t";
  // Lengths run from 0 to 24 inclusive, so the empty text is among the inputs.
  std::uniform_int_distribution<int> length(0, 24), byte(0, 255), coin(0, 1);
  std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
  for (int n = 0; n < 20000; ++n) {
    std::string text;
    for (int k = length(generator); k > 0; --k) {
      // A coin flip picks each byte: an alphabet character, or any byte 0–255, which brings in
      // NUL, control characters and bytes that are no UTF-8.
      text += coin(generator) ? alphabet[pick(generator)] : static_cast<char>(byte(generator));
    }
    ExpectSheetOrReason(text);
  }
}

TEST(Scheme1992Robustness, DamagedDesignationsGiveASheetOrAReason) {
  std::mt19937_64 generator(87);
  // The bases cover the 1:1 000 000 chain down to 1:1 250, the corner sheet V-60-144, the 1:250
  // 000 branch, and a lower-case typed form.
  const std::string bases[] = {"M-34-87-C-b-1-1",    "N-34-139",      "M-34-A",
                               "V-60-144-D-d-4-4",   "a-1-1-a-A-1-1", "M-34-A-a",
                               "M-33-45-D-c-1-3-1-2"};
  std::uniform_int_distribution<int> byte(0, 255), edit(0, 2), edits(1, 3);
  for (int n = 0; n < 5000; ++n) {
    // Bases are taken in turn by n modulo 7, so each one is damaged about 714 times.
    std::string text = bases[static_cast<std::size_t>(n) % std::size(bases)];
    for (int e = edits(generator); e > 0; --e) {
      // The distribution is rebuilt for each edit because the length changes. It includes
      // text.size(), so an insertion can append at the end, while an erase or replacement at that
      // position is skipped.
      std::uniform_int_distribution<std::size_t> at(0, text.size());
      const std::size_t k = at(generator);
      const char c = static_cast<char>(byte(generator));
      switch (edit(generator)) {
        case 0:
          text.insert(k, 1, c);
          break;
        case 1:
          if (k < text.size()) text.erase(k, 1);
          break;
        default:
          if (k < text.size()) text[k] = c;
          break;
      }
    }
    ExpectSheetOrReason(text);
  }
}

TEST(Scheme1992Robustness, LongTexts) {
  // Leading zeros of any length are still leading zeros.
  const Sheet1992Decoding zeros = DecodeSheet1992("M-34-" + std::string(100000, '0') + "87");
  ASSERT_TRUE(zeros.ok);
  EXPECT_EQ(zeros.sheet.designation, "M-34-87");
  // Each long text must fail: a 100000-digit sheet number, only dashes, only M, a valid
  // designation followed by 100000 blanks and x, and 100000 bytes that are cut UTF-8 sequences.
  for (const std::string& text :
       {"M-34-" + std::string(100000, '9'), std::string(100000, '-'), std::string(100000, 'M'),
        "M-34-87-C-b-1-1" + std::string(100000, ' ') + "x", std::string(100000, '\xC4')}) {
    ExpectSheetOrReason(text);
    // ExpectSheetOrReason accepts either outcome, so this line additionally requires each of these
    // texts to fail.
    EXPECT_FALSE(DecodeSheet1992(text).ok);
  }
}

}  // namespace
}  // namespace uklad65
