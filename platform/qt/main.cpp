// tessaro: the window program. It takes no arguments; it runs in the
// directory that holds "ibmkaart.tex" and writes "Rovodira.log" there. Every
// diagnostic line of the pipeline goes to standard output, the console
// beside the window. The window's layout, the recent files and folders are
// kept between runs in Qt's settings of organisation "Tessaro".
#include <QApplication>
#include <iostream>

#include "base/console.h"
#include "platform/qt/qt_application.h"
#include "platform/qt/qt_main_window.h"
#include "window/form.h"

int main(int argc, char** argv) {
  tessaro::qt::QtApplication app(argc, argv);
  QApplication::setApplicationDisplayName("Tessaro");
  QCoreApplication::setOrganizationName("Tessaro");
  QCoreApplication::setApplicationName("tessaro");
  tessaro::StreamConsole console(std::cout);
  tessaro::qt::QtMainWindow window(app);
  tessaro::TForm1 form(app, window, console);
  window.Show();
  const int code = app.Run();
  form.Stoppen();
  return code;
}
