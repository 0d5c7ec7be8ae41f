#pragma once

// Runs the script that (re)creates the schema probes (p_column_exists,
// f_column_exists, p_index_exists ...), which the steps from 87 on run before
// their own scripts. While this build does not carry the script yet, the
// protocol says so and the step goes on: the steps that call this test the
// schema through the server's own catalog.
void RunSchemaProbeScript();
