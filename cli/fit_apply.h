// Fitted transformations in the command-line program: the global step that
// may come before a local fit, and `arkusz transform --fit FILE`, which
// applies a transformation written by `arkusz fit -o FILE` to a file of
// points with every convention of `transform`.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "cli/batch.h"
#include "cli/coord_systems.h"

namespace CLI {
class App;
class Option;
}  // namespace CLI

namespace cli {

// The first, global step of a fit: the points through the geodetic library
// from one plane system to another (e.g. 1965:3 → 2000:6), before the local
// transformation corrects what remains.
struct GlobalStep {
  bool active = false;
  ops::System from;
  ops::System to;
};

// Reads the systems of --from and --to (both or neither); throws UsageError
// for an unknown system, for one of the two alone, and for a system that is
// not plane (a fit works on X, Y in metres).
GlobalStep ParseGlobalStep(const std::string& from, const std::string& to);

// Takes `count` points through the step in place. `errors[i]` is left empty
// for a point that went through and gets the library's messages for one that
// did not (its coordinates are then not to be used).
void RunGlobalStep(const GlobalStep& step, std::size_t count, double* x, double* y,
                   std::vector<std::string>& errors);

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
