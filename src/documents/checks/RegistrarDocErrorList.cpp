/*
 * Collects the results of checking a transit document and carries them to and from the database,
 * XML and the log. One table ties each severity to its spellings, and loading, saving, writing XML
 * and formatting messages all look it up there. Results without a severity row, those of
 * rdeNoError, stay in the list but are left out of what is stored, written or logged. The overall
 * status is derived from the list on each call and is not kept.
 */
#include "documents/checks/RegistrarDocErrorList.h"

#include "core/Exceptions.h"
#include "core/data/DBLib.h"
#include "core/data/KvbTable.h"
#include "core/data/PooledQuery.h"
#include "core/data/ZeltTrans.h"
#include "xml/XMLDocHelper.h"

#include <algorithm>

namespace {

// How each severity that is stored, written or logged is spelt.
struct TSeverityNames
{
    TRegistrarDocErrorSeverity severity;
    const char* stored; // tranzit_doc_checkings.severity
    const char* xmlType; // the "type" of a description element
    const char* prefix;  // before the message in the log
};

// rdeNoError has no row on purpose: NamesOf answers nullptr for it, and callers take that as
// "skip". A new severity needs a row here or it is skipped in the same way.
const TSeverityNames kSeverityNames[] = {
    {rdeWarning, "WRN", "warning", "[Предупреждение] "},
    {rdeError, "ERR", "error", "[Ошибка] "},
};

const TSeverityNames* NamesOf(TRegistrarDocErrorSeverity severity)
{
    for (const TSeverityNames& names : kSeverityNames)
        if (names.severity == severity)
            return &names;
    return nullptr;
}

// The comparison is exact, so "wrn" or "WRN " names no severity and answers nullptr.
const TSeverityNames* NamesOfStored(const QString& stored)
{
    for (const TSeverityNames& names : kSeverityNames)
        if (stored == QLatin1String(names.stored))
            return &names;
    return nullptr;
}

} // namespace

QString TRegistrarDocError::FormattedMessage() const
{
    const TSeverityNames* names = NamesOf(Severity);
    // The prefix holds Cyrillic text and is decoded as UTF-8; the other spellings are plain ASCII
    // and are read as Latin-1.
    return names ? QString::fromUtf8(names->prefix) + Message : Message;
}

int TRegistrarDocErrors::Add(const QString& AMessage, TRegistrarDocErrorSeverity ASeverity,
                             TCheckingType ACheckingType)
{
    FItems.push_back({ASeverity, AMessage, ACheckingType});
    // The new item is last, so its index is the count less one: 0 for the first result.
    return Count() - 1;
}

void TRegistrarDocErrors::AddErrors(const TRegistrarDocErrors& AnErrors)
{
    // A copy first: the list may be added to itself.
    const std::vector<TRegistrarDocError> added = AnErrors.FItems;
    // Inserting may reallocate the vector, which would invalidate iterators into it if the source
    // were this same list.
    FItems.insert(FItems.end(), added.begin(), added.end());
}

TRegistrarDocErrorSeverity TRegistrarDocErrors::OverallStatus() const
{
    TRegistrarDocErrorSeverity status = rdeNoError;
    // The maximum works because the enum's values rise with gravity: a warning, an error and
    // another warning give rdeError.
    for (const TRegistrarDocError& item : FItems)
        status = std::max(status, item.Severity);
    return status;
}

TRegistrarDocErrorSeverity TRegistrarDocErrors::OverallStatus(TCheckingType ACheckingType) const
{
    TRegistrarDocErrorSeverity status = rdeNoError;
    // Results of the other checking type are passed over, so a list holding only those answers
    // rdeNoError.
    for (const TRegistrarDocError& item : FItems)
        if (item.CheckingType == ACheckingType)
            status = std::max(status, item.Severity);
    return status;
}

void TRegistrarDocErrors::LoadFromDatabase(int ATranzitDocId)
{
    // Rows are gathered here first, so that an unknown severity in a later row raises before
    // FItems has been touched.
    std::vector<TRegistrarDocError> loaded;
    {
        TPooledQuery pooled;
        // Ordering by tranzit_checking_id makes the order of the results repeatable.
        TKVBQuery& q = pooled.Open(QStringLiteral("select severity, description\r\nfrom tranzit_doc_checkings\r\n"
                                                  "where tranzit_doc_id = :P0\r\norder by tranzit_checking_id"),
                                   {ATranzitDocId});
        for (q.First(); !q.Eof(); q.Next()) {
            const TSeverityNames* names = NamesOfStored(q.FBNS(QStringLiteral("severity")));
            if (!names)
                throw Exception(QStringLiteral("Неизвестное значение поля severity в таблице "
                                               "tranzit_doc_checkings\rtranzit_doc_id = %1")
                                    .arg(ATranzitDocId));
            // The checking type is not selected from the table: a result saved as ctKVB comes back
            // as ctRecepient.
            loaded.push_back({names->severity, q.FBNS(QStringLiteral("description")), ctRecepient});
        }
    }
    FItems.insert(FItems.end(), loaded.begin(), loaded.end());
}

void TRegistrarDocErrors::SaveToDatabase(int ATranzitDocId) const
{
    // The inserts share one transaction, so a failure at the third result does not leave the first
    // two stored.
    InThreadTransaction([&] {
        for (const TRegistrarDocError& item : FItems) {
            const TSeverityNames* names = NamesOf(item.Severity);
            // Skipping rdeNoError means that a list holding only passed checks stores no rows, and
            // loading it back adds nothing.
            if (!names)
                continue;
            // The message is bound as a parameter, so quotes in it need no escaping.
            ExecParamSQL(QStringLiteral("insert into tranzit_doc_checkings(tranzit_doc_id, checking_type, description, "
                                        "severity)\r\nvalues(:P0, 'RCP', :P1, :P2)"),
                         {ATranzitDocId, item.Message, QString::fromLatin1(names->stored)});
        }
    });
}

void TRegistrarDocErrors::WriteTo(TXMLDocHelper& AnXml, _xmlNode* parent) const
{
    // The parent is settled once, before the loop, so the descriptions become siblings in list
    // order.
    xmlNodePtr under = parent ? parent : AnXml.Root();
    for (const TRegistrarDocError& item : FItems) {
        const TSeverityNames* names = NamesOf(item.Severity);
        if (!names)
            continue;
        xmlNodePtr description = AnXml.AppendChild(under, QStringLiteral("description"), item.Message);
        AnXml.AddAttribute(description, QStringLiteral("type"), QString::fromLatin1(names->xmlType));
    }
}

// ALogProc must hold a callable: calling an empty std::function throws std::bad_function_call.
// With no warning or error in the list it is not called.
void TRegistrarDocErrors::WriteToLog(const TWriteToLogProc& ALogProc) const
{
    for (const TRegistrarDocError& item : FItems)
        if (item.Severity != rdeNoError)
            ALogProc(item.FormattedMessage());
}

void TRegistrarDocErrors::WriteToWinf(TXMLDocHelper& AWinf, _xmlNode* ANode) const
{
    QString errors;
    for (const TRegistrarDocError& item : FItems)
        if (item.Severity == rdeError)
            errors += QLatin1Char(' ') + item.Message;
    errors = errors.trimmed();
    // The element is appended even when there are no errors, so that success is stated too.
    xmlNodePtr checking = AWinf.AppendChild(ANode, QStringLiteral("CHECKING"));
    AWinf.AddAttribute(checking, QStringLiteral("RESULT"),
                       errors.isEmpty() ? QStringLiteral("SUCCESS") : QStringLiteral("ERROR"));
    if (!errors.isEmpty())
        AWinf.AppendChild(checking, QStringLiteral("CAPTION"), errors);
}
