#include "xml/docs/XmlSchemaChecks.h"

#include "core/text/FormatText.h"
#include "xml/LoadExceptions.h"
#include "xml/XMLDocHelper.h"
#include "xml/XSDContainer.h"
#include "xml/XsdValidation.h"

#include <exception>

namespace {

// The file parsed as it is, for a check of its own; a file that is not well
// formed fails the check with the parser's fault.
void CheckFile(const QString& fileName, const QString& xsdFileName)
{
    TXMLDocHelper doc;
    doc.SetValidateOnParse(false);
    doc.LoadFromFile(fileName, false);
    if (doc.ParseError().ErrorCode != 0)
        throw EValidateErorr(doc.ParseError());
    CheckXMLAgainstXSD(doc, xsdFileName);
}

QString SchemaFileOf(const TDocumentDescId& descId)
{
    return GetXSDContainer().GetByFormat(descId.UseDocVersion, descId.Id, true);
}

} // namespace

void ValidateXMLFileAgainstSchema(const QString& FileName, const TDocumentDescId& DescId)
{
    CheckFile(FileName, SchemaFileOf(DescId));
}

void CheckXMLFileAgainstXSD(const QString& FileName, const QString& XSDFileName)
{
    CheckFile(FileName, XSDFileName);
}

void CheckXMLAgainstXSD(TXMLDocHelper& Doc, const QString& XSDFileName)
{
    const auto cannotCheck = [](const QString& reason) {
        return EValidateErorr(FormatText(
            QStringLiteral("Нет возможности проверить документ на соответствие формату.\rОшибка:%s"), {reason}));
    };
    TXMLParseError fault;
    // A schema that cannot be read or compiled is no fault of the document.
    if (!CompiledSchemaOf(XSDFileName, fault))
        throw cannotCheck(fault.Reason);
    try {
        fault = Doc.ValidateAgainstExternalXSD(XSDFileName);
    } catch (const std::exception& e) {
        const auto* own = dynamic_cast<const Exception*>(&e);
        throw cannotCheck(own ? own->message() : QString::fromUtf8(e.what()));
    }
    if (fault.ErrorCode != 0)
        throw EValidateErorr(fault);
}

void CheckXMLAgainstDocSchema(TXMLDocHelper& Doc, const TDocumentDescId& DescId)
{
    CheckXMLAgainstXSD(Doc, SchemaFileOf(DescId));
}
