// The text conventions of the command-line program's lines, shared with the
// other faces that read lists (operations/line_format.h), under the names the
// program has always used.
#pragma once

#include "operations/line_format.h"

namespace cli {

using ops::AppendNumber;
using ops::CheckPackedAngle;
using ops::ColumnsByHeaderNames;
using ops::CountLines;
using ops::DetectSeparator;
using ops::EndOfLastLine;
using ops::Field;
using ops::IsPassThroughLine;
using ops::kWhitespace;
using ops::NextLine;
using ops::ParseAngle;
using ops::ParseLineForFuzzing;
using ops::ParseNumber;
using ops::ShownText;
using ops::SplitFields;

}  // namespace cli
