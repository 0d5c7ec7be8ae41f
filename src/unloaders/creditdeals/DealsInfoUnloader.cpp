/*
 * Moves a deals information document between XML and its two tables, one header row and a list of
 * liabilities. Saving writes the participant and then one element per liability, with the sums
 * kept as text from the database to the file. Loading goes the other way, and each liability
 * element first becomes an empty row with a new id and is then filled column by column. Copying
 * repeats the header and then the list under fresh ids.
 */
#include "unloaders/creditdeals/DealsInfoUnloader.h"

#include "core/Exceptions.h"
#include "core/data/DBLib.h"
#include "core/data/KvbTable.h"
#include "xml/XMLDocHelper.h"

#include <memory>

namespace {

const QString LiabilityTable = QStringLiteral("clc_di_liability");
const QString LiabilityCounter = QStringLiteral("di_liability_id");

} // namespace

TDealsInfoUnloader::TDealsInfoUnloader(const TUnloaderRegistration& registration)
    : TCrediDealUnloader(registration, QStringLiteral("clc_di_header"))
{
    FDocType = QStringLiteral("DEALS_INFO");
    FVersion = QStringLiteral("1.0");
    FOrderDescIds = {321};
}

void TDealsInfoUnloader::SaveBody()
{
    const xmlNodePtr root = FXMLDoc->Root();
    {
        const std::unique_ptr<TKVBQuery> header = OpenParamQuery(
            QStringLiteral("select * from %1 where tranzit_doc_id = :P0").arg(FTableName), {FTranzitDocId});
        // The flag makes this header carry the document's time as well as its date.
        SaveCrediHeader(true);
        // The element is appended even without a header row, with an empty text. The braces around
        // this block close the header query before the next one is opened.
        AppendText(root, QStringLiteral("participant_code"),
                   header->IsEmpty() ? QString() : ColumnText(*header, QStringLiteral("participant_code")));
    }
    // the sums as texts of all their digits: a conversion to a float would round them
    const std::unique_ptr<TKVBQuery> liabilities = OpenParamQuery(
        QStringLiteral("select id, tranzit_doc_id, depo_acc_code, section_code, cast(pay_sum as varchar(40)) as pay_sum, "
                       "cast(credit_sum as varchar(40)) as credit_sum from clc_di_liability "
                       "where tranzit_doc_id = :P0 order by id"),
        {FTranzitDocId});
    // Ids are drawn in file order during a load, so sorting by id writes the liabilities back in
    // the order they were read.
    for (liabilities->First(); !liabilities->Eof(); liabilities->Next()) {
        const xmlNodePtr liability = FXMLDoc->AppendChild(root, QStringLiteral("liabilities"));
        AppendText(liability, QStringLiteral("account"), ColumnText(*liabilities, QStringLiteral("depo_acc_code")));
        AppendText(liability, QStringLiteral("section"), ColumnText(*liabilities, QStringLiteral("section_code")));
        // The casts in the query keep the original column names as aliases, which is why the sums
        // are still found by those names here.
        AppendText(liability, QStringLiteral("pay_sum"), AmountText(ColumnText(*liabilities, QStringLiteral("pay_sum"))));
        AppendText(liability, QStringLiteral("credit_sum"),
                   AmountText(ColumnText(*liabilities, QStringLiteral("credit_sum"))));
    }
}

void TDealsInfoUnloader::LoadBody()
{
    LoadText(nullptr, QStringLiteral("participant_code"), QStringLiteral("participant_code"), 12);
    // The empty container path stands for the root itself: SaveBody puts the repeated elements
    // there without a wrapper.
    for (const xmlNodePtr liability : ListItems(QString(), QStringLiteral("liabilities")))
        LoadLiabilities(liability);
}

void TDealsInfoUnloader::LoadLiabilities(xmlNodePtr liability)
{
    if (!FXMLDoc)
        throw Exception(QStringLiteral("Документ не инициализарован!"));
    // Returning before the insert keeps a null element from leaving an empty row behind.
    if (!liability)
        return;
    // The insert has to come first: its id forms the condition by which the four loads below find
    // the row.
    const QString where = ListRowWhere(InsertListRow(LiabilityTable, LiabilityCounter));
    LoadText(liability, QStringLiteral("account"), QStringLiteral("depo_acc_code"), 12, where, LiabilityTable);
    LoadText(liability, QStringLiteral("section"), QStringLiteral("section_code"), 20, where, LiabilityTable);
    LoadAmount(liability, QStringLiteral("pay_sum"), QStringLiteral("pay_sum"), where, LiabilityTable);
    LoadAmount(liability, QStringLiteral("credit_sum"), QStringLiteral("credit_sum"), where, LiabilityTable);
}

void TDealsInfoUnloader::CopyBody(int sourceId, int destinationId)
{
    CopyHeaderRow(sourceId, destinationId, true);
    // Runs after the header copy; each copied liability takes its id from the same counter as a
    // loaded one.
    CopyCrediListRows(sourceId, destinationId, LiabilityTable, QStringLiteral("id"), LiabilityCounter);
}
