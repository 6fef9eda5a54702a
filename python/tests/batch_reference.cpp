// The reference for the module's tests: runs the program's point
// transformation (the library's batch entry point with the program's
// conventions, as `arkusz transform` runs it) on arrays read from files, and
// writes what it returns. One job per line of standard input:
//   SOURCE TARGET REFINE ANGLES COUNT INPUT OUTPUT
// REFINE is none, true or false; ANGLES deg or dms-packed. INPUT holds COUNT
// doubles of each of In1, In2, In3; OUTPUT receives COUNT doubles of each of
// Out1, Out2, Out3 (NaN where a point failed) and COUNT int32 message counts
// (-1: a result that is no finite number), and OUTPUT.messages the messages, one a line.
#include <cmath>
#include <cstdint>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "cli/batch.h"
#include "cli/coord_systems.h"
#include "cli/point_transformation.h"
#include "geodesy/zazozo.h"
#include "geodesy/zazozo_batch.h"
#include "platform/message_box.h"

namespace {

std::vector<double> ReadDoubles(std::istream& in, std::size_t count) {
  std::vector<double> values(count);
  in.read(reinterpret_cast<char*>(values.data()),
          static_cast<std::streamsize>(count * sizeof(double)));
  return values;
}

template <typename T>
void Write(std::ostream& out, const std::vector<T>& values) {
  out.write(reinterpret_cast<const char*>(values.data()),
            static_cast<std::streamsize>(values.size() * sizeof(T)));
}

int RunJob(const std::string& line) {
  std::istringstream fields(line);
  std::string source_name, target_name, refine_name, angles, input_path, output_path;
  std::size_t count = 0;
  if (!(fields >> source_name >> target_name >> refine_name >> angles >> count >> input_path >>
        output_path)) {
    std::cerr << "zły wiersz zadania: " << line << "\n";
    return 1;
  }
  const cli::CoordSystemChoice source = cli::ParseCoordSystem(source_name);
  const cli::CoordSystemChoice target = cli::ParseCoordSystem(target_name);
  std::optional<bool> refine;
  if (refine_name != "none") refine = refine_name == "true";
  std::ifstream input(input_path, std::ios::binary);
  const std::vector<double> in1 = ReadDoubles(input, count);
  const std::vector<double> in2 = ReadDoubles(input, count);
  const std::vector<double> in3 = ReadDoubles(input, count);
  std::vector<double> out1(count), out2(count), out3(count);
  std::vector<std::int32_t> counts(count, 0);
  std::vector<std::string>& messages = cli::ThreadMessages();
  messages.clear();
  const cli::PointTransformation transformation(source, target, angles == "dms-packed", refine);
  transformation.Run(count, in1.data(), in2.data(), in3.data(), out1.data(), out2.data(),
                     out3.data(), counts.data());
  std::ofstream output(output_path, std::ios::binary);
  Write(output, out1);
  Write(output, out2);
  Write(output, out3);
  Write(output, counts);
  std::ofstream texts(output_path + ".messages");
  for (const std::string& text : messages) texts << text << "\n";
  messages.clear();
  return output && texts ? 0 : 1;
}

}  // namespace

int main() {
  platform::SetMessageSink([](const std::string& text) { cli::ThreadMessages().push_back(text); });
  std::string line;
  int status = 0;
  while (std::getline(std::cin, line)) {
    if (!line.empty()) status |= RunJob(line);
  }
  return status;
}
