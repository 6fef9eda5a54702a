/*
 * Turns an errno value into a Polish reason for messages by searching a fixed table in order and
 * returning the first entry whose number matches; a value with no entry gets a numbered fallback
 * text instead.
 */
#include "platform/system_error_text.h"

#include <cerrno>
#include <utility>

namespace platform {

std::string SystemErrorText(int error_number) {
  // A function-local static, so the table is built once; the search below is linear, and the first
  // matching entry wins.
  static const std::pair<int, const char*> kReasons[] = {
      {ENOENT, "nie ma takiego pliku ani katalogu"},
      {EACCES, "brak uprawnień"},
      {EPERM, "operacja niedozwolona"},
      {EISDIR, "to jest katalog"},
      {ENOTDIR, "część ścieżki nie jest katalogiem"},
      {ENOSPC, "brak miejsca na urządzeniu"},
      {EDQUOT, "przekroczony przydział miejsca na dysku"},
      {EROFS, "system plików tylko do odczytu"},
      {EEXIST, "plik już istnieje"},
      {EIO, "błąd wejścia-wyjścia"},
      {EPIPE, "odbiorca danych zamknął potok"},
      {EMFILE, "zbyt wiele otwartych plików"},
      {ENFILE, "zbyt wiele otwartych plików w systemie"},
      {ENAMETOOLONG, "zbyt długa nazwa pliku"},
      {EFBIG, "plik za duży"},
      {ELOOP, "zbyt wiele dowiązań symbolicznych"},
      {EXDEV, "plik tymczasowy na innym systemie plików"},
      {EBADF, "zły deskryptor pliku"},
      {EINVAL, "zły argument"},
      {ENOMEM, "brak pamięci"},
      {EBUSY, "urządzenie lub zasób zajęte"},
      {ETXTBSY, "plik wykonywalny w użyciu"},
  };
  for (const auto& [number, reason] : kReasons) {
    if (number == error_number) return reason;
  }
  // A value absent from the table, such as -1, gives "błąd systemu nr -1".
  return "błąd systemu nr " + std::to_string(error_number);
}

}  // namespace platform
