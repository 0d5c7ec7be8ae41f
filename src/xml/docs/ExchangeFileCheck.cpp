/*
 * Validates a written file against the schema of the stored document's format and turns a failure
 * of the validation into a message for the user. The format is taken from the document and not
 * from the file.
 */
#include "xml/docs/ExchangeFileCheck.h"

#include "documents/lookups/DocFormatLookups.h"
#include "documents/rows/DocumentRows.h"
#include "xml/LoadExceptions.h"
#include "xml/XSDContainer.h"
#include "xml/docs/XmlSchemaChecks.h"

void CheckExchangeFile(int DocId, const QString& FileName)
{
    const TDocumentDescId format = GetDocumentDescId(DocId);
    // A negative key stands for a format without a schema, where there is nothing to check
    // against.
    if (TXSDContainerZelt::SchemaKeyOfFormat(format.UseDocVersion, format.Id) < 0)
        return;
    // The handler of validation errors stands before the general one, so that a fault with its
    // element and line is not reported as a check that could not be made. What the first handler
    // throws does not reach the second.
    try {
        ValidateXMLFileAgainstSchema(FileName, format);
    } catch (const EValidateErorr& e) {
        const QString number = GetDocNum(DocId);
        // Without a fault of the file the check itself could not be made.
        if (e.Reason.isEmpty())
            throw EInfoException(QStringLiteral("Документ №%1 не удалось проверить по XSD-схеме своего формата:\r%2")
                                     .arg(number, e.message()));
        // The line is given in every case; the element goes before it only when the fault names
        // one.
        QString where = QStringLiteral("Строка: %1").arg(e.Line);
        if (!e.Element.isEmpty())
            where = QStringLiteral("Элемент: %1; ").arg(e.Element) + where;
        throw EInfoException(
            QStringLiteral("Документ №%1 не соответствует XSD-схеме своего формата и не может быть передан.\r%2\r%3")
                .arg(number, where, e.Reason));
    } catch (const Exception& e) {
        // The schema could not be had from the database.
        throw EInfoException(QStringLiteral("Документ №%1 не удалось проверить по XSD-схеме своего формата:\r%2")
                                 .arg(GetDocNum(DocId), e.message()));
    }
}
