#pragma once

// The format versions that versions 88 and 89 register, each a new inactive
// descriptor that takes its pages, checks and statement links from the
// descriptor of the previous format, with the new editor page, print form,
// XML template and texts exchanged. Both can run again: the new descriptors'
// settings are deleted and copied anew, every other row is kept.

// Orders 35, 35/1 and 37 format 6 (descriptors 325 to 327), 16 and 16/1
// format 2 (328, 329), 16/2 and 16/3 format 3 (331, 332) and 36 format 6
// (330), with the package and deal fields of their body tables.
void RegisterFormatVersions325To332();

// Orders 16/2 (334, format 3 with its own pages) and 16/3 (333, format 4 with
// the merge direction), and the help page ORD163_NZP.
void RegisterFormatVersions333And334();
