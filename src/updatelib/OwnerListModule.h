#pragma once

// The owner-list module: the owner directory, corporate actions, the
// depository's notifications about them and the register of shareholders of
// order 62. Every create is guarded and every row insert-or-keep, so the
// installation can run on a database where part of the module exists; a second
// run adds nothing.

// The whole installation: tables and their column changes, reference rows and
// the order-62 XML path mapping.
void InstallOwnerListModule();

// Creates xmlpath_rel_field (which XML path of a descriptor's document fills
// which column of which table) when it is missing.
void CreateXmlPathRelFieldTable();

// Maps the owner elements of the REGISTER_OF_SHAREHOLDERS document of
// descriptor 146 to the columns of ol_shareholders (insert or keep).
void FillOrder62XmlPathMapping();
