// tessaro: the window program. It takes no arguments; it runs in the
// directory that holds "ibmkaart.tex" and writes "Rovodira.log" there. Every
// diagnostic line of the pipeline goes to standard output, the console
// beside the window. The window's size and place are kept between runs.
#include <QApplication>
#include <QSettings>
#include <iostream>

#include "base/console.h"
#include "platform/qt/qt_application.h"
#include "platform/qt/qt_main_window.h"
#include "platform/qt/window_settings.h"
#include "window/form.h"

int main(int argc, char** argv) {
  tessaro::qt::QtApplication app(argc, argv);
  QApplication::setApplicationDisplayName("Tessaro");
  QCoreApplication::setOrganizationName("Tessaro");
  QCoreApplication::setApplicationName("tessaro");
  tessaro::StreamConsole console(std::cout);
  tessaro::qt::QtMainWindow window(app);
  tessaro::TForm1 form(app, window, console);
  QSettings settings;
  tessaro::qt::RestoreWindowPlace(*window.Widget(), settings);
  window.Show();
  const int code = app.Run();
  tessaro::qt::SaveWindowPlace(*window.Widget(), settings);
  form.Stoppen();
  return code;
}
