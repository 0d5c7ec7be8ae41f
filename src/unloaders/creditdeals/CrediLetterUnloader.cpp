/*
 * Carries one credit letter between its database row and its XML file. Saving reads the row by
 * transit id and appends elements under the root; loading takes the same elements back into the
 * same columns, so a new element needs a line in both. Copying duplicates the row but gives it a
 * reference of its own. The second class inherits all of this and replaces the version text once
 * the first constructor has set it.
 */
#include "unloaders/creditdeals/CrediLetterUnloader.h"

#include "core/data/DBLib.h"
#include "core/data/KvbTable.h"
#include "documents/transit/OperationReference.h"
#include "documents/transit/TranzitUtils.h"
#include "xml/XMLDocHelper.h"

#include <memory>

TCrediLetterUnloader::TCrediLetterUnloader(const TUnloaderRegistration& registration)
    : TCrediDealUnloader(registration, QStringLiteral("rc_credi_letter"))
{
    FDocType = QStringLiteral("CREDI_LETTER");
    FVersion = QStringLiteral("1.0");
    FOrderDescIds = {311};
}

TCrediLetterUnloader_v2_0::TCrediLetterUnloader_v2_0(const TUnloaderRegistration& registration)
    : TCrediLetterUnloader(registration)
{
    FVersion = QStringLiteral("2.0");
}

void TCrediLetterUnloader::SaveBody()
{
    const std::unique_ptr<TKVBQuery> letter = OpenParamQuery(
        QStringLiteral("select * from %1 where tranzit_doc_id = :P0").arg(FTableName), {FTranzitDocId});
    // without a row every column reads as empty and the file is the skeleton alone
    const auto column = [&](const char* name) {
        return letter->IsEmpty() ? QString() : ColumnText(*letter, QLatin1String(name));
    };
    // Called before the first append, so that the header stands ahead of the letter's own
    // elements.
    SaveCrediHeader();
    const xmlNodePtr root = FXMLDoc->Root();
    AppendText(root, QStringLiteral("operation_ref"), column("reference"));
    AppendText(root, QStringLiteral("letter_code"), column("type"));
    const xmlNodePtr debtor = FXMLDoc->AppendChild(root, QStringLiteral("debtor"));
    AppendText(debtor, QStringLiteral("code"), column("debtor_code"));
    AppendText(debtor, QStringLiteral("account"), column("account_code"));
    AppendText(debtor, QStringLiteral("section"), column("section_code"));
    const xmlNodePtr security = FXMLDoc->AppendChild(root, QStringLiteral("credi_sec"));
    AppendText(security, QStringLiteral("kvb_code"), column("security_c"));
    AppendText(security, QStringLiteral("qty"), QuantityText(column("quantity")));
    AppendText(root, QStringLiteral("part_exec"), YesNoText(column("part_exec")));
}

void TCrediLetterUnloader::LoadBody()
{
    // The slashed paths follow the nesting that SaveBody builds, and the last number is the width
    // of the column. No row is inserted here: the letter's row must exist before these calls fill
    // it.
    LoadText(nullptr, QStringLiteral("operation_ref"), QStringLiteral("reference"), 35);
    LoadText(nullptr, QStringLiteral("letter_code"), QStringLiteral("type"), 1);
    LoadText(nullptr, QStringLiteral("debtor/code"), QStringLiteral("debtor_code"), 12);
    LoadText(nullptr, QStringLiteral("debtor/account"), QStringLiteral("account_code"), 12);
    LoadText(nullptr, QStringLiteral("debtor/section"), QStringLiteral("section_code"), 17);
    LoadText(nullptr, QStringLiteral("credi_sec/kvb_code"), QStringLiteral("security_c"), 12);
    LoadQuantity(nullptr, QStringLiteral("credi_sec/qty"), QStringLiteral("quantity"));
    LoadFlag(nullptr, QStringLiteral("part_exec"), QStringLiteral("part_exec"));
}

void TCrediLetterUnloader::CopyBody(int sourceId, int destinationId)
{
    // Made from the destination's document, not the source's, and before the copy starts; the
    // callback then puts it over the reference that came with the source row.
    const QString reference = GenerateOperationReference(GetTranzitDocDocId(destinationId));
    CopyHeaderRow(sourceId, destinationId, true, [&](TDataSet& row) {
        row.FieldByName(QStringLiteral("reference")).SetValue(reference);
    });
}
