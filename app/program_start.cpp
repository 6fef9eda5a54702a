/*
 * Decides at start whether a display can be reached, reports a display that fails to open as one
 * line, and prepares the application's title, widget style and the decimal separator that typed
 * numbers are read with. DisplayConfigured and NoDisplayNotice are meant for use before a
 * QApplication exists. PrepareApplication needs one to exist already.
 */
#include "app/program_start.h"

#include <cstdio>
#include <cstdlib>

#include <QApplication>
#include <QStyleFactory>

#include "platform/convert.h"

namespace {

bool EnvironmentSet(const char* name) {
  const char* value = std::getenv(name);
  // A variable set to the empty string counts as unset.
  return value != nullptr && *value != '\0';
}

}  // namespace

bool DisplayConfigured() {
  return EnvironmentSet("DISPLAY") || EnvironmentSet("WAYLAND_DISPLAY") ||
         EnvironmentSet("QT_QPA_PLATFORM");
}

const char* NoDisplayNotice() {
  return "arkusz: no display to open the window on; on a machine without one start it "
         "under a virtual display: xvfb-run build/app/arkusz";
}

void UseDecimalSeparatorOf(const QLocale& locale) {
  const QString separator = locale.decimalPoint();
  // A separator longer than one character, or beyond Latin-1, cannot be passed as one char, so '.'
  // is used in its place.
  const bool single_latin1 = separator.size() == 1 && separator[0].unicode() < 0x100;
  platform::SetDecimalSeparator(single_latin1 ? separator[0].toLatin1() : '.');
}

void PrepareApplication() {
  QApplication::setApplicationName(kApplicationTitle);
  // One look everywhere: the controls sit at fixed pixel places, sized for it.
  QApplication::setStyle(QStyleFactory::create("Fusion"));
  UseDecimalSeparatorOf(QLocale::system());
}

void DisplayFailureInOneLine(QtMsgType type, const QMessageLogContext& context,
                             const QString& message) {
  if (type == QtFatalMsg) {
    std::fprintf(stderr, "%s\n", NoDisplayNotice());
    // std::_Exit ends the process at once, running neither destructors nor atexit handlers.
    std::_Exit(EXIT_FAILURE);
  }
  // The platform plugin's own complaints lead up to the fatal message.
  const bool platform_plugin =
      context.category != nullptr && QByteArray(context.category).startsWith("qt.qpa");
  if (!platform_plugin) std::fprintf(stderr, "%s\n", qPrintable(message));
}
