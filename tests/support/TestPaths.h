#pragma once

// Private directories for tests that write files.
//
//   #include "TestPaths.h"
//
//   TEST(Login, RemembersCompany)
//   {
//       const QString dir = wqivtest::freshTempDir();   // new, empty, removed at process exit
//       // QStandardPaths now answers inside this process's private home, e.g.
//       // QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)
//   }
//
// Both functions switch QStandardPaths to test mode and point HOME at a directory private to
// this process, so parallel test binaries never share "application data" files and nothing is
// written to the real home directory.

#include <QString>

namespace wqivtest {

// A new empty directory on every call; all are kept until the process exits, then removed.
// Also calls isolateStandardPaths().
QString freshTempDir();

// Idempotent: HOME set to a private per-process directory (kept by isolateStandardPaths), the
// standard paths otherwise as the program reads them, so XDG_DATA_HOME set by a test still
// counts. Every QApplication made by wqivtest::application() does this first.
QString isolateHome();

// Idempotent: QStandardPaths test mode on, HOME set to a private per-process directory.
// Returns that home directory.
QString isolateStandardPaths();

} // namespace wqivtest
