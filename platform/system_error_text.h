// The reason of a failed system call, in Polish, for the messages of every
// front end (the C library's own texts are English).
#pragma once

#include <string>

namespace platform {

// The Polish reason for an errno value; "błąd systemu nr N" for one without a text of its own.
std::string SystemErrorText(int error_number);

}  // namespace platform
