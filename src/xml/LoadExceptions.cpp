/*
 * Builds the schema-check exception either from a ready text or from a parser fault, whose line,
 * position, element and reason also stay readable as fields for the catching code.
 */
#include "xml/LoadExceptions.h"

#include "core/text/FormatText.h"

EValidateErorr::EValidateErorr(QString message) : EInfoException(std::move(message)) {}

EValidateErorr::EValidateErorr(const TXMLParseError& fault)
    : EInfoException(FormatText(QStringLiteral("Документ не прошел проверку на соответствие формату.\r\n"
                                               "Строка: %d; Символ: %d; Ошибка: %s"),
                                {fault.Line, fault.LinePos, fault.Reason}))
    , Line(fault.Line)
    , Position(fault.LinePos)
    , Element(fault.Element)
    , Reason(fault.Reason)
{
}
