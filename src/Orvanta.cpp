// The entry point: the application object, the one window, the event loop.
#include <QApplication>

#include "controls/Forms.h"
#include "form/Unit1.h"
#include "qt/QtApplicationDriver.h"
#include "qt/ToolkitArguments.h"

int main(int argc, char** argv) {
    qtview::ToolkitArguments toolkitArguments(argc, argv);
    QApplication qtApplication(toolkitArguments.Count(), toolkitArguments.Values());
    // Declared in this order so the window's view goes before the form it shows, and both
    // before the toolkit.
    TApplication application;
    qtview::QtApplicationDriver driver;
    application.SetDriver(&driver);
    SetMessageBoxFunc(qtview::ShowQtMessageBox);

    Application->Initialize();
    Application->MainFormOnTaskBar = true;
    Application->CreateForm(Form1);
    Application->Run();
    return 0;
}
