#pragma once

#include "updatelib/UpdateEngine.h"

#include <vector>

class QSqlDatabase;

// The closing refresh: a database already at the program's version takes what
// later builds write (statements, templates, print forms, schemas, help
// pages, category list queries, the relations the program needs) by running
// the closing steps once more, without any version step.

// True while the closing steps run as the refresh: they write a text only into
// a record that holds none or the program's own (StoredTexts.h).
bool InClosingRefresh();

// The refresh on the borrowed connection, in one transaction: the protocol
// line "Обновление ресурсов программы в базе данных версии <v> ...", the
// closing steps in order with the run range at the stored version, then the
// digest of this build's resources stored (StoreProgramResourceDigest). On any
// error all of it is rolled back, the protocol says so, the error box shows the
// error and the result is false.
bool RunClosingRefresh(const QSqlDatabase& connection, const std::vector<TClosingStep>& closingSteps);
