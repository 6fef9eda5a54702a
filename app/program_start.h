// What program start does around the main window: checks that a display can be
// opened, sets up the application (title, style, the user's decimal separator)
// and runs the event loop.
#pragma once

#include <QLocale>
#include <QtGlobal>

// The application title: the caption of every message box.
inline constexpr char kApplicationTitle[] = "arkusz";

// Whether the environment names a display Qt can try: DISPLAY or
// WAYLAND_DISPLAY set, or a platform chosen with QT_QPA_PLATFORM.
bool DisplayConfigured();

// The one line printed when no display can be opened.
const char* NoDisplayNotice();

// The user's locale's decimal separator is the one typed numbers are read with.
// A separator that is not a single Latin-1 character falls back to ".".
void UseDecimalSeparatorOf(const QLocale& locale);

// Title, widget style and decimal separator; call once the QApplication exists.
void PrepareApplication();

// A Qt message handler for the time the QApplication is being made: where the
// display cannot be opened it prints NoDisplayNotice() instead of Qt's plugin
// report and ends the process with a failure code.
void DisplayFailureInOneLine(QtMsgType type, const QMessageLogContext& context,
                             const QString& message);
