#pragma once

#include "core/Exceptions.h"
#include "xml/XmlParser.h"

#include <QString>

// The exceptions of loading a document from XML. They are raised by the
// loader, by the unloaders that read the body and by the schema validator, so
// they live here, below all of them. Both are messages for the user.

// A file that cannot be loaded as a document (wrong format, unknown kind ...).
ZELT_DECLARE_EXCEPTION(ELoadOrder, EInfoException);

// A document that failed its schema check, or a check that could not be made.
class EValidateErorr : public EInfoException
{
public:
    // A refusal with its own text; no position.
    explicit EValidateErorr(QString message);
    // The first fault of a schema check: "Документ не прошел проверку на
    // соответствие формату.\r\nСтрока: %d; Символ: %d; Ошибка: %s" with its line,
    // position and reason.
    explicit EValidateErorr(const TXMLParseError& fault);

    int Line = 0;
    int Position = 0;
    QString Element; // the element the fault is about; empty when not known
    QString Reason;
};
