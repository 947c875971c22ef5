#pragma once

#include "common/AppFolder.h"

class QApplication;

// Builds the configurator's world (shared state, real seams, the main window with all its dialogs) in the
// program's folder `folder` and runs it until the main window closes. With `quitWhenIdle` the program ends
// as soon as the main window has been shown and the event queue is empty: the start-up benchmark measures
// that.
int runConfigurator(QApplication &app, const AppFolder::Layout &folder, bool quitWhenIdle = false);
