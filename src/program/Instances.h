#pragma once

// Creates the process's single instances of every data module and form, in the fixed start-up
// order: dmCon first (every other module's SQL runs on its connections), then the main window
// wMenuQIV, then the rest. Opens no connection and no dataset.
void createInstances();

#include <QList>

class QWidget;

// The windows createInstances made (every form, whatever the order), for what must hold of
// every screen.
QList<QWidget *> startupForms();
