#pragma once

// The PARTAD dictionaries kept per dictionary format version: the schema type
// and version become part of the key of partad_dicts, the rows are copied once
// per PARTAD schema version registered in xml_schemas and once more for the
// collective-investment format, and the five views over the table are made
// again. Also gives xml_schemas its isactive flag.
//
// A table that has the version column already keeps its rows; only the views
// and the flag are redone. The conversion runs inside the caller's
// transaction: when it fails, the rollback gives the table back as it was.
void VersionPartadDicts();
