// CLI11 in Polish: validators whose messages and help are Polish, the help's
// labels, and CLI11's parse errors retold in Polish with the names and values
// they quote. Nothing of CLI11's English reaches a user.
#pragma once

#include <string>
#include <vector>

#include <CLI/CLI.hpp>

namespace cli {

// The value is one of `values` (exactly). Adds nothing to the help: the
// option's own text lists the values.
CLI::Validator IsOneOf(std::vector<std::string> values);
// A number from `lowest` to `highest`. Adds nothing to the help.
CLI::Validator InRange(double lowest, double highest);

// Polish labels for the help of an application and of its subcommands.
void UsePolishHelp(CLI::App& app);

// The message of a parse error, in Polish. `args` are the program's
// arguments (without the program name), for naming an unknown subcommand.
std::string PolishParseError(const CLI::ParseError& error, const CLI::App& app,
                             const std::vector<std::string>& args);

// The reason of a failed system call (errno) in Polish, for the messages
// where std::strerror would give the C library's English.
std::string SystemErrorText(int error_number);

}  // namespace cli
