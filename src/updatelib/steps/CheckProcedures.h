#pragma once

#include <QString>

// The update scripts of the library (resources "scripts/<name>"), run in
// batches at "go" through ExecuteScript; a failure fails the step.

// Makes the schema probes again (script CREATE_CHECK_PROCEDURE):
// f_get_server_major_version, p_column_exists, p_index_exists, f_column_exists,
// p_drop_column_stat and p_drop_column_default_constraint. Scripts that call a
// probe rely on this having run earlier in the step or in an earlier step.
void RunCheckProcedureScript();

// Runs the update script of that name (UPDATE_1232 ...).
void RunUpdateScript(const QString& name);
