#pragma once

// The document versions of the trade-repository messages under the repository
// schemas 32 (format 3.1), 33 (3.2) and 34 (3.3): 41 message codes, each with
// its fixed descriptor and one version id per schema (the id of schema 33 is
// that of schema 32 plus 42, of schema 34 plus 84). The questionnaire
// descriptor 817 has none of them.

// Registers (RegisterRepozitDocVersion) every message code, in the fixed
// order, for the schema with its print form. Raises "Неизвестная схема
// репозитария <id>" for a schema other than 32, 33 and 34.
void RegisterRepozitSchemaDocVersions(int xmlSchemaId, int printFormId);

// The document version id of the message code under the schema; -1 when the
// code or the schema is not one of the table.
int RepozitSchemaDocVersionId(const char* code, int xmlSchemaId);
