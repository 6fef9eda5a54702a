// The reference for the module's tests: runs the operations layer's point
// transformation (as every front end runs it) on arrays read from files, and
// writes what it returns. One job per line of standard input:
//   SOURCE TARGET REFINE ANGLES ENGINE COUNT INPUT OUTPUT
// REFINE is none, true or false; ANGLES deg or dms-packed; ENGINE a name of
// ops::EngineNames(). INPUT holds COUNT doubles of each of In1, In2, In3;
// OUTPUT receives COUNT doubles of each of Out1, Out2, Out3 (NaN where a
// point failed) and COUNT int8 statuses (ops::Status).
#include <cstdint>
#include <exception>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "operations/systems.h"
#include "operations/transformation.h"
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
  std::string source_name, target_name, refine_name, angles, engine, input_path, output_path;
  std::size_t count = 0;
  if (!(fields >> source_name >> target_name >> refine_name >> angles >> engine >> count >>
        input_path >> output_path)) {
    std::cerr << "zły wiersz zadania: " << line << "\n";
    return 1;
  }
  ops::TransformSettings settings;
  if (refine_name != "none") settings.refine1965 = refine_name == "true";
  settings.angles =
      angles == "dms-packed" ? ops::AngleFormat::kPackedDms : ops::AngleFormat::kDegrees;
  const std::optional<zazozo::Engine> found = ops::FindEngine(engine);
  if (!found) {
    std::cerr << "nieznany silnik: " << engine << "\n";
    return 1;
  }
  settings.engine = *found;
  const ops::PointTransformation transformation(ops::ParseSystem(source_name),
                                                ops::ParseSystem(target_name), settings);
  std::ifstream input(input_path, std::ios::binary);
  const std::vector<double> in1 = ReadDoubles(input, count);
  const std::vector<double> in2 = ReadDoubles(input, count);
  const std::vector<double> in3 = ReadDoubles(input, count);
  std::vector<double> out1(count), out2(count), out3(count);
  std::vector<ops::Status> status(count, ops::Status::kOk);
  transformation.Run(count, in1.data(), in2.data(), in3.data(), out1.data(), out2.data(),
                     out3.data(), status.data());
  std::vector<std::int8_t> codes(count);
  for (std::size_t i = 0; i < count; ++i) codes[i] = static_cast<std::int8_t>(status[i]);
  std::ofstream output(output_path, std::ios::binary);
  Write(output, out1);
  Write(output, out2);
  Write(output, out3);
  Write(output, codes);
  return output ? 0 : 1;
}

}  // namespace

int main() {
  // The layer collects the messages of its points; nothing else is shown.
  platform::SetMessageSink([](const std::string&) {});
  std::string line;
  int status = 0;
  while (std::getline(std::cin, line)) {
    if (line.empty()) continue;
    try {
      status |= RunJob(line);
    } catch (const std::exception& error) {
      std::cerr << line << ": " << error.what() << "\n";
      status = 1;
    }
  }
  return status;
}
