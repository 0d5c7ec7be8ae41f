#pragma once

#include <QString>

// Facts about transit documents: their stored files, treasury extracts and
// FATCA questionnaire archives.

// True when the current version of the transit document has that order type
// and at least one stored file linked with relation "TRNZT_FILE".
bool HasTranzitFileOfType(const QString& typeCode, int docId);
bool HasFKExtractFile(int docId); // of type "4FKOTCH"
bool HasRestr08File(int docId);   // of type "4RESTR08"
bool HasFATCAFile(int docId);     // of type "FATCA"

// True when the transit version (tranzit_doc_id) has a treasury extract row.
bool HasFKExtract(int tranzitDocId);
// doc_name of its treasury extract; empty when none.
QString GetFKExtractDocName(int tranzitDocId);

// False for a name that is no FATCA archive ("*FATCA_*.zip", any letter case);
// for one that is, whether it follows the mask "*FATCA_DD_MM_GGGG_HH_MM.zip",
// raising "Имя файла \"<name>\" не соответствует маске
// \"*FATCA_DD_MM_GGGG_HH_MM.zip\"" when it does not and raise is set.
bool CheckFATCAFileName(const QString& fileName, bool raise);
