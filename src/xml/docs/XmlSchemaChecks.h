#pragma once

#include "documents/codes/ZeltUtils.h"

#include <QString>

class TXMLDocHelper;

// Checks of a document or a file against the XSD schema of its format or a
// given XSD file. A document that does not conform raises EValidateErorr
// "Документ не прошел проверку на соответствие формату.\r\nСтрока: %d;
// Символ: %d; Ошибка: %s" with the line, position and reason of its first
// fault; a check that cannot be made raises EValidateErorr "Нет возможности
// проверить документ на соответствие формату.\rОшибка:%s".

// The file (parsed without validation) against its format's schema.
void ValidateXMLFileAgainstSchema(const QString& FileName, const TDocumentDescId& DescId);
// The file (parsed without validation) against the XSD file.
void CheckXMLFileAgainstXSD(const QString& FileName, const QString& XSDFileName);
// The document against the XSD file; the document is left as it was.
void CheckXMLAgainstXSD(TXMLDocHelper& Doc, const QString& XSDFileName);
// The document against its format's schema from the process's schema cache
// (written there from the database the first time).
void CheckXMLAgainstDocSchema(TXMLDocHelper& Doc, const TDocumentDescId& DescId);
// The same for a document as its file was parsed, with nothing built, moved or
// renamed in it since (TXMLDocHelper::ValidateParsedAgainstExternalXSD).
void CheckParsedXMLAgainstDocSchema(TXMLDocHelper& Doc, const TDocumentDescId& DescId);
