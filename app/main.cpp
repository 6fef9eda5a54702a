// arkusz: the window "Współrzędne arkusza mapy".
#include <cstdio>
#include <cstdlib>

#include <QApplication>

#include "app/program_start.h"
#include "app/test65.h"

// Returns before any Qt object exists when no display is named.
int main(int argc, char** argv) {
  if (!DisplayConfigured()) {
    std::fprintf(stderr, "%s\n", NoDisplayNotice());
    return EXIT_FAILURE;
  }
  // Swapped in only while QApplication is built, so a display that cannot be opened gives the
  // one-line notice; the previous handler returns afterwards.
  const QtMessageHandler previous = qInstallMessageHandler(DisplayFailureInOneLine);
  QApplication application(argc, argv);
  qInstallMessageHandler(previous);
  // Needs the QApplication made above.
  PrepareApplication();

  TForm1 window;  // becomes Form1
  window.ReceiveLibraryMessages();
  window.show();
  return application.exec();
}
