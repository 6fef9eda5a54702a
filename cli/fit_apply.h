// Fitted transformations in the command-line program: the global step that
// may come before a local fit (its rules are the operations layer's,
// operations/fitting.h), and `arkusz transform --fit FILE`, which
// applies a transformation written by `arkusz fit -o FILE` to a file of
// points with every convention of `transform`.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "cli/batch.h"
#include "cli/coord_systems.h"
#include "operations/fitting.h"

namespace CLI {
class App;
class Option;
}  // namespace CLI

namespace cli {

// The first, global step of a fit (the operations layer's, ops::FitStep).
using GlobalStep = ops::FitStep;

// ops::ParseFitStep; its refusal raises UsageError with the same text.
GlobalStep ParseGlobalStep(const std::string& from, const std::string& to);

// The options that `transform` takes for a fitted transformation.
struct FitApplyOptions {
  std::string path;                // --fit
  std::optional<bool> hausbrandt;  // --hausbrandt / --no-hausbrandt; the file's default
  // Options of `transform` that a fitted transformation has no use for
  // (--angles, --refine, --no-refine, --engine): refused with --fit.
  std::vector<const CLI::Option*> not_applicable;
};

// Adds --fit, --hausbrandt and --no-hausbrandt to `transform`, and notes which
// of the options already added do not apply to --fit.
void AddFitApplyOptions(CLI::App& command, FitApplyOptions& options);

// Runs `transform --fit`: the points of the input through the file's global
// step (if any) and its local transformation. `from` and `to`, when given,
// must name the file's global step. Returns the exit status; throws
// UsageError for a file that cannot be read or used (one cut short, changed
// by hand or not self-consistent among them), for an option that does not
// apply, and for -o naming the --fit file.
int RunFitApply(const IoOptions& io, const FitApplyOptions& options, const std::string& from,
                const std::string& to);

}  // namespace cli
