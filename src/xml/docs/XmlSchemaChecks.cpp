#include "xml/docs/XmlSchemaChecks.h"

#include "core/text/FormatText.h"
#include "xml/LoadExceptions.h"
#include "xml/XMLDocHelper.h"
#include "xml/XSDContainer.h"
#include "xml/XsdValidation.h"

#include <exception>

namespace {

enum class TDocOrigin
{
    Parsed, // as the parser left it
    Any,    // perhaps built or changed in memory
};

void CheckAgainstXSD(TXMLDocHelper& doc, const QString& xsdFileName, TDocOrigin origin)
{
    const auto cannotCheck = [](const QString& reason) {
        return EValidateErorr(FormatText(
            QStringLiteral("Нет возможности проверить документ на соответствие формату.\rОшибка:%s"), {reason}));
    };
    TXMLParseError fault;
    // A schema that cannot be read or compiled is no fault of the document.
    if (!CompiledSchemaOf(xsdFileName, fault))
        throw cannotCheck(fault.Reason);
    try {
        fault = origin == TDocOrigin::Parsed ? doc.ValidateParsedAgainstExternalXSD(xsdFileName)
                                             : doc.ValidateAgainstExternalXSD(xsdFileName);
    } catch (const std::exception& e) {
        const auto* own = dynamic_cast<const Exception*>(&e);
        throw cannotCheck(own ? own->message() : QString::fromUtf8(e.what()));
    }
    if (fault.ErrorCode != 0)
        throw EValidateErorr(fault);
}

// The file parsed as it is, for a check of its own; a file that is not well
// formed fails the check with the parser's fault. Its document is only read
// and let go, so it is parsed into memory of its own.
void CheckFile(const QString& fileName, const QString& xsdFileName)
{
    TXMLDocHelper doc;
    doc.SetValidateOnParse(false);
    doc.SetOwnMemory(true);
    doc.LoadFromFile(fileName, false);
    if (doc.ParseError().ErrorCode != 0)
        throw EValidateErorr(doc.ParseError());
    CheckAgainstXSD(doc, xsdFileName, TDocOrigin::Parsed);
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
    CheckAgainstXSD(Doc, XSDFileName, TDocOrigin::Any);
}

void CheckXMLAgainstDocSchema(TXMLDocHelper& Doc, const TDocumentDescId& DescId)
{
    CheckAgainstXSD(Doc, SchemaFileOf(DescId), TDocOrigin::Any);
}

void CheckParsedXMLAgainstDocSchema(TXMLDocHelper& Doc, const TDocumentDescId& DescId)
{
    CheckAgainstXSD(Doc, SchemaFileOf(DescId), TDocOrigin::Parsed);
}
