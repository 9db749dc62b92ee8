// talvomeminfo: print the machine's total or free memory, in MB or GB, read
// from the first two lines of /proc/meminfo. Scripts capture the output, so a
// figure that cannot be read is never printed: it is an error on stderr and
// exit status 2.

#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <utility>
#include <variant>

namespace {

// The tests build a second copy of the tool that reads a fixture instead of
// the kernel's file; the installed tool always reads the kernel's.
#ifdef TALVOMEMINFO_MEMINFO
constexpr const char *meminfoPath = TALVOMEMINFO_MEMINFO;
#else
constexpr const char *meminfoPath = "/proc/meminfo";
#endif

constexpr std::uint64_t kBPerMB = 1024;
constexpr std::uint64_t mbPerGB = 1024;
// Up to this many MB, -g reports 0 GB rather than rounding up to 1.
constexpr std::uint64_t largestZeroGB = 500;

// A figure in MB, or the reason it could not be read.
using Figure = std::variant<std::uint64_t, std::string>;

// The total memory from the first line and the free memory from the second.
std::pair<Figure, Figure> getMemInfo() {
  std::ifstream file(meminfoPath);
  if (!file) {
    const Figure reason = std::strerror(errno);
    return {reason, reason};
  }
  // Once a read fails (a directory, an I/O error), no later line can be read
  // either: both figures carry the first reason.
  std::string readError;
  // Reads the next line as a label and an amount in kB. The label is never
  // compared with anything: the line's position says what it is. Each line
  // gets a string stream of its own, so a bad first line leaves the second
  // readable.
  const auto readFigure = [&](int lineNumber) -> Figure {
    if (!readError.empty()) {
      return readError;
    }
    // A C++ library may report a failed read as an end of file, so errno
    // tells the two apart: a read that fails sets it, the end of a file
    // leaves it alone. Parsing a number that overflows leaves ERANGE there,
    // which the end of the file after it must not inherit.
    errno = 0;
    std::string line;
    if (!std::getline(file, line)) {
      if (errno != 0) {
        readError = std::strerror(errno);
        return readError;
      }
      return "line " + std::to_string(lineNumber) + " is missing";
    }
    std::istringstream words(line);
    std::string label;
    std::uint64_t kB = 0;
    words >> label >> std::ws;
    // Extraction into an unsigned type takes "-5" as 2^64 - 5 without
    // failing; the kernel never writes a sign, so a minus is refused.
    if (words.peek() == '-' || !(words >> kB)) {
      return "line " + std::to_string(lineNumber) + " has no valid amount";
    }
    return kB / kBPerMB; // the remainder is dropped, never rounded
  };
  const Figure totalMB = readFigure(1);
  const Figure freeMB = readFigure(2);
  return {totalMB, freeMB};
}

// The tool's one kind of message, for a fault that ends the run: written as
// one whole line, so that it is not interleaved with other output.
void printError(const std::string &message) {
  std::cerr << "talvomeminfo: " + message + '\n';
}

// A full disk or a closed descriptor must not pass for success: a script
// would take the empty output for an answer.
int checkWritten() {
  if (std::cout) {
    return 0;
  }
  printError(std::string("write error: ") + std::strerror(errno));
  return 2;
}

void usage() {
  std::cout << "usage: talvomeminfo [-t|f] [-g|m|h]" << std::endl
            << "\t-t display total system memory (default)" << std::endl
            << "\t-f display available system memory" << std::endl
            << "\t-m display memory in MB (default)" << std::endl
            << "\t-g display memory in GB" << std::endl
            << "\t-h display this help" << std::endl;
}

} // namespace

int main(int argc, char *argv[]) {
  opterr = 0; // an unknown option gets the usage text, not getopt's message
  bool showFree = false;
  bool showGB = false;
  int option = 0;
  while ((option = getopt(argc, argv, "tfgmh")) != -1) {
    switch (option) {
    case 't':
      showFree = false;
      break;
    case 'f':
      showFree = true;
      break;
    case 'g':
      showGB = true;
      break;
    case 'm':
      showGB = false;
      break;
    case 'h': // asked for: a success, unless the text could not be written
      usage();
      return checkWritten();
    default: // a usage error, whatever happens to the text
      usage();
      return 1;
    }
  }

  const auto figures = getMemInfo();
  const Figure &figure = showFree ? figures.second : figures.first;
  if (const auto *reason = std::get_if<std::string>(&figure)) {
    printError(std::string(meminfoPath) + ": " + *reason);
    return 2;
  }
  std::uint64_t value = std::get<std::uint64_t>(figure);
  if (showGB) { // whole GB, rounded up
    value = value > largestZeroGB ? (value + mbPerGB - 1) / mbPerGB : 0;
  }
  std::cout << value << std::endl;
  return checkWritten();
}
