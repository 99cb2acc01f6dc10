#pragma once

class QApplication;

// What the program does before its event loop, shared by main() and the start-up measurement
// (bench/), so that the figure times exactly what a user waits for.

// Before the QApplication is made: the process's settings that must precede it.
void prepareProcess();

// The application's set-up, every single instance (createInstances) and the main window shown.
void startProgram(QApplication &app);
