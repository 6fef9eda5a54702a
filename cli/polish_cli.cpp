/*
 * Gives CLI11 a Polish face: validators whose failure texts are Polish, a help formatter with
 * Polish labels and value names, and a translation of CLI11's English parse errors. UsePolishHelp
 * installs the formatter and the labels on an application. PolishParseError first finds the class
 * of a caught ParseError, then matches its English text against regular expressions and builds the
 * Polish message from the captured parts. When no pattern fits, it falls back to a generic
 * message, and a missing subcommand is explained from the command-line words themselves.
 */
#include "cli/polish_cli.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <memory>
#include <regex>
#include <utility>

#include <fmt/format.h>

#include "platform/system_error_text.h"

namespace cli {
namespace {

// Joins with ", ": {"a","b"} gives "a, b", and an empty list gives "".
std::string Joined(const std::vector<std::string>& values) {
  std::string text;
  for (const std::string& value : values) text += (text.empty() ? "" : ", ") + value;
  return text;
}

std::string NumberText(double value) {
  // Whole numbers print without a fraction (1 becomes "1"); others print in their shortest form,
  // such as 0.5.
  return value == std::floor(value) ? fmt::format("{:.0f}", value) : fmt::format("{}", value);
}

// The part of a text that a pattern's first group (and second) holds.
bool Matches(const std::string& text, const char* pattern, std::smatch& match) {
  // regex_match must cover the whole text, so each pattern describes the complete message; the
  // pattern is compiled anew on every call.
  return std::regex_match(text, match, std::regex(pattern));
}

// The subcommand names of an application.
std::vector<std::string> CommandNames(const CLI::App& app) {
  std::vector<std::string> names;
  // An empty filter returns every subcommand.
  for (const CLI::App* command : app.get_subcommands({})) names.push_back(command->get_name());
  return names;
}

// Why a required subcommand is missing: none given, or a word that names none.
std::string MissingCommand(const CLI::App& app, const std::vector<std::string>& args) {
  const std::vector<std::string> names = CommandNames(app);
  // Only the first non-empty argument decides: "-x" yields the unknown-option text, any other word
  // the unknown-command text, and no argument at all just the list of commands.
  for (const std::string& arg : args) {
    if (arg.empty()) continue;
    if (arg[0] == '-') {
      return fmt::format("nieznana opcja \"{}\"; podaj polecenie: {}", arg, Joined(names));
    }
    return fmt::format("nieznane polecenie \"{}\" (polecenia: {})", arg, Joined(names));
  }
  return fmt::format("podaj polecenie: {}", Joined(names));
}

// The help with the positional arguments shown by what they hold ("DANE ...",
// "GODŁO ...", the option text) rather than by their internal names.
class PolishFormatter : public CLI::Formatter {
 public:
  std::string make_option_name(const CLI::Option* option, bool is_positional) const override {
    // Positional arguments get no name in the option column; make_option_usage below shows their
    // option text instead.
    if (is_positional) return "";
    return CLI::Formatter::make_option_name(option, is_positional);
  }
  // Options without a text of their own are shown by what their value is.
  std::string make_option_opts(const CLI::Option* option) const override {
    // An option with its own text, with no type name (a flag) or with no long name keeps the
    // library's rendering.
    if (!option->get_option_text().empty() || option->get_type_name().empty() ||
        option->get_lnames().empty()) {
      return CLI::Formatter::make_option_opts(option);
    }
    static const std::pair<const char*, const char*> kValueNames[] = {
        {"input", "PLIK"},         {"output", "PLIK"},       {"area", "PLIK"},
        {"format", "STEROWNIK"},   {"layer", "NAZWA"},       {"to", "UKŁAD"},
        {"from", "UKŁAD"},         {"bbox-system", "UKŁAD"}, {"scheme", "UKŁAD"},
        {"to-scheme", "UKŁAD"},    {"bbox", "A,B,C,D"},      {"scale", "MIANOWNIK"},
        {"to-scale", "MIANOWNIK"}, {"zone", "1..5"},         {"min-share", "0..1"},
    };
    std::string text = " WARTOŚĆ";
    // The option's first long name picks the value name, so --to-scale shows " MIANOWNIK"; a name
    // not in the table keeps " WARTOŚĆ".
    for (const auto& [name, value] : kValueNames) {
      if (option->get_lnames().front() == name) text = std::string(" ") + value;
    }
    if (option->get_required()) text += " " + get_label("REQUIRED");
    if (!option->get_excludes().empty()) {
      text += " " + get_label("Excludes") + ":";
      for (const CLI::Option* other : option->get_excludes()) text += " " + other->get_name();
    }
    return text;
  }
  std::string make_option_usage(const CLI::Option* option) const override {
    // A positional with option text shows that text, bracketed when it is optional, as in "[GODŁO
    // ...]".
    if (option->get_positional() && !option->get_option_text().empty()) {
      return option->get_required() ? option->get_option_text()
                                    : "[" + option->get_option_text() + "]";
    }
    return CLI::Formatter::make_option_usage(option);
  }
};

}  // namespace

CLI::Validator IsOneOf(std::vector<std::string> values) {
  return CLI::Validator(
      [values](std::string& value) -> std::string {
        // The comparison is exact and case-sensitive, and the empty string returned is CLI11's
        // sign of a valid value.
        for (const std::string& allowed : values) {
          if (value == allowed) return {};
        }
        std::vector<std::string> shown;
        for (const std::string& allowed : values) {
          // Allowed values containing a space or tab are still accepted, but they are left out of
          // the list in the message.
          if (allowed.find_first_of(" \t") == std::string::npos) shown.push_back(allowed);
        }
        return fmt::format("\"{}\" nie jest żadną z wartości: {}", value, Joined(shown));
      },
      "", "jedna z wartości");
}

CLI::Validator InRange(double lowest, double highest) {
  return CLI::Validator(
      [lowest, highest](std::string& value) -> std::string {
        double number = 0;
        // from_chars must consume the whole value, so "+0.5" or " 0.5" is not a number.
        const auto [end, error] =
            std::from_chars(value.data(), value.data() + value.size(), number);
        if (error != std::errc() || end != value.data() + value.size()) {
          return fmt::format("\"{}\" nie jest liczbą", value);
        }
        // The negated test also rejects NaN, which from_chars accepts as "nan", because every
        // comparison with NaN is false. "1.5" against 0..1 gives "wartość 1.5 spoza zakresu 0..1".
        if (!(number >= lowest && number <= highest)) {
          return fmt::format("wartość {} spoza zakresu {}..{}", value, NumberText(lowest),
                             NumberText(highest));
        }
        return {};
      },
      "", "zakres");
}

void UsePolishHelp(CLI::App& app) {
  auto formatter = std::make_shared<PolishFormatter>();
  formatter->label("Usage", "Użycie");
  formatter->label("OPTIONS", "OPCJE");
  formatter->label("SUBCOMMAND", "POLECENIE");
  formatter->label("SUBCOMMANDS", "POLECENIA");
  formatter->label("REQUIRED", "WYMAGANE");
  formatter->label("Positionals", "Argumenty");
  formatter->label("Options", "Opcje");
  formatter->label("Subcommands", "Polecenia");
  formatter->label("TEXT", "WARTOŚĆ");
  formatter->label("INT", "LICZBA");
  formatter->label("UINT", "LICZBA");
  formatter->label("FLOAT", "LICZBA");
  formatter->label("Env", "Zmienna");
  formatter->label("Needs", "Wymaga");
  formatter->label("Excludes", "Wyklucza");
  formatter->column_width(34);
  app.formatter(formatter);
  // option_defaults applies only to options created afterwards, so this must run before the
  // commands add their options, as main does.
  app.option_defaults()->group("Opcje");
}

std::string PolishParseError(const CLI::ParseError& error, const CLI::App& app,
                             const std::vector<std::string>& args) {
  const std::string text = error.what();
  // The error's class (its get_name() is at times the subcommand's name).
  const std::string kind = dynamic_cast<const CLI::RequiredError*>(&error)      ? "RequiredError"
                           : dynamic_cast<const CLI::ExtrasError*>(&error)      ? "ExtrasError"
                           : dynamic_cast<const CLI::ConversionError*>(&error)  ? "ConversionError"
                           : dynamic_cast<const CLI::ValidationError*>(&error)  ? "ValidationError"
                           : dynamic_cast<const CLI::ArgumentMismatch*>(&error) ? "ArgumentMismatch"
                           : dynamic_cast<const CLI::ExcludesError*>(&error)    ? "ExcludesError"
                           : dynamic_cast<const CLI::RequiresError*>(&error)    ? "RequiresError"
                           : dynamic_cast<const CLI::FileError*>(&error)        ? "FileError"
                                                                                : "";
  std::smatch m;
  // An error of none of the eight classes gets an empty kind and so reaches the generic message at
  // the end.
  if (kind == "RequiredError") {
    // A missing subcommand is explained from the arguments rather than from the error text.
    if (text == "A subcommand" || text.rfind("A subcommand", 0) == 0) {
      return MissingCommand(app, args);
    }
    // "--to-scale is required" gives "brak wymaganej opcji --to-scale"; a message listing
    // alternatives in brackets is shown by the bracket contents.
    if (Matches(text, R"((\S+) is required)", m)) {
      return fmt::format("brak wymaganej opcji {}", m[1].str());
    }
    if (Matches(text, R"(.*\[(.*)\].*)", m)) {
      return fmt::format("brak wymaganej opcji (jednej z: {})", m[1].str());
    }
    return "brak wymaganej opcji";
  }
  if (kind == "ExtrasError") {
    if (Matches(text, R"(.*not expected: (.*))", m)) {
      return fmt::format("nieoczekiwane argumenty lub nieznane opcje: {}", m[1].str());
    }
    return "nieoczekiwane argumenty lub nieznane opcje";
  }
  if (kind == "ConversionError") {
    if (Matches(text, R"(Could not convert: (\S+) = (.*))", m)) {
      return fmt::format("{}: zła wartość \"{}\" (oczekiwano liczby)", m[1].str(), m[2].str());
    }
    if (Matches(text, R"(The value (.*) is not an allowed value for (\S+))", m)) {
      return fmt::format("{}: niedozwolona wartość \"{}\"", m[2].str(), m[1].str());
    }
    if (Matches(text, R"((\S+): too many inputs for a flag)", m)) {
      return fmt::format("{}: ta opcja nie przyjmuje wartości", m[1].str());
    }
    if (Matches(text, R"((\S+): Should be true/false or a number)", m)) {
      return fmt::format("{}: ta opcja nie przyjmuje wartości", m[1].str());
    }
    return "zła wartość opcji";
  }
  if (kind == "ValidationError") {
    // Our validators speak Polish; keep the option's name and their reason.
    return fmt::format("zła wartość opcji {}", text);
  }
  if (kind == "ArgumentMismatch") {
    // The fallback pattern takes the first word without a trailing colon, so a text starting
    // "--zone: " names --zone.
    if (Matches(text, R"(Expected (?:exactly|at least) \d+ arguments? to (\S+), got \d+)", m) ||
        Matches(text, R"((\S+?):? .*)", m)) {
      return fmt::format("{}: zła liczba wartości (opcja wymaga wartości)", m[1].str());
    }
    return "zła liczba wartości opcji";
  }
  // These three kinds are translated only when their text matches; otherwise they fall through to
  // the generic message.
  if (kind == "ExcludesError" && Matches(text, R"((\S+) excludes (\S+))", m)) {
    return fmt::format("opcji {} nie można łączyć z {}", m[1].str(), m[2].str());
  }
  if (kind == "RequiresError" && Matches(text, R"((\S+) requires (\S+))", m)) {
    return fmt::format("opcja {} wymaga opcji {}", m[1].str(), m[2].str());
  }
  if (kind == "FileError" && Matches(text, R"((.*) was not readable.*)", m)) {
    return fmt::format("nie można odczytać pliku {}", m[1].str());
  }
  return "błąd wiersza poleceń";
}

std::string SystemErrorText(int error_number) {
  return platform::SystemErrorText(error_number);
}

}  // namespace cli
