/*
 * Loads the shareholders.xml of a corporate action in place of the lists stored for one account,
 * then compares the units counted in it with the declared rests. The reader feeds a calculator
 * while it parses, which keeps one set of sums per security. Only after the parse are these sums
 * written to the action's rest rows. Deleting, loading and updating run in one transaction, the
 * caller's if one is open.
 */
#include "ownerlists/unloader/ShareholdersXml.h"

#include "ownerlists/unloader/OwnerListRow.h"
#include "ownerlists/unloader/ReestrOfShareholderReader.h"
#include "ownerlists/unloader/ShareholderBlocks.h"
#include "ownerlists/unloader/XmlBlockText.h"

#include "ownerlists/services/CorpActionQueries.h"
#include "ownerlists/services/RegisterLists.h"

#include "core/data/DBLib.h"
#include "core/data/KvbTable.h"
#include "core/data/ZeltTrans.h"
#include "core/text/MiscUtil.h"
#include "xml/XmlNames.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>

#include <memory>

// --- the sums ---

void TAmountCalculator::AddUnits(const QString& units)
{
    const TBcd amount = FileNumber(units, QStringLiteral("units"));
    // FindItem is const because ApplyToCorpActionRests shares it; the item belongs to this
    // non-const object, so the cast is sound.
    TItem* item = const_cast<TItem*>(FindItem(FSecurityCode));
    if (!item) {
        FItems.push_back(TItem{FSecurityCode, TBcd(), TBcd(), TBcd()});
        item = &FItems.back();
    }
    item->AddAmount(amount, FAccountType);
}

void TAmountCalculator::TItem::AddAmount(const TBcd& amount, const QString& accountType)
{
    // The total takes every amount, the two part sums only those of known types. With 100 under
    // "01", 40 under "02" and 5 under "05", the total is 145, holders 100 and nominees 40, so the
    // parts need not add up to the total.
    total += amount;
    if (accountType == QLatin1String("01") || accountType == QLatin1String("03") || accountType == QLatin1String("04"))
        holdersSum += amount;
    else if (accountType == QLatin1String("02") || accountType == QLatin1String("07"))
        nomineesSum += amount;
}

// Codes differing only in case share one item, which keeps the spelling met first.
const TAmountCalculator::TItem* TAmountCalculator::FindItem(const QString& securityCode) const
{
    for (const TItem& item : FItems)
        if (item.securityCode.compare(securityCode, Qt::CaseInsensitive) == 0)
            return &item;
    return nullptr;
}

void TAmountCalculator::ApplyToCorpActionRests(int corpActionId, const QString& accountCode) const
{
    const std::unique_ptr<TKVBQuery> rests = OpenParamQuery(
        QStringLiteral("select ol_carest_id, security_c from ol_corp_action_rests where corp_action_id = :P0 "
                       "and rest_type = '5' and depo_acc_c = :P1 order by ol_carest_id"),
        {corpActionId, accountCode}, {ftInteger, ftString});
    for (; !rests->Eof(); rests->Next()) {
        const int restId = rests->FBNI(QStringLiteral("ol_carest_id"));
        const TItem* item = FindItem(rests->FBNS(QStringLiteral("security_c")));
        if (!item) {
            // The file held no units of this security: the counted sums become zero and the whole
            // stored rest is the difference.
            ExecParamSQL(QStringLiteral("update ol_corp_action_rests set open_rest = 0, open_hrest = 0, open_nrest = 0, "
                                        "diff_rest = rest where ol_carest_id = :P0"),
                         {restId}, {ftInteger});
            continue;
        }
        const QVariant declared = GetParamValue(
            QStringLiteral("select rest from ol_corp_action_rests where corp_action_id = :P0 and rest_type = '1' "
                           "and security_c = :P1 and depo_acc_c = :P2 order by ol_carest_id limit 1"),
            {corpActionId, item->securityCode, accountCode}, {ftInteger, ftString, ftString});
        // A missing declared row counts as zero, so the difference is then the negative of the
        // counted total.
        const TBcd rest = declared.isNull() ? TBcd() : TBcd::parse(NormalizeNumberText(declared.toString(), QLatin1Char('.')));
        // Positive when more was declared than counted: 1000 declared and 950 counted give 50.
        const TBcd difference = (rest - item->total).round(14);
        ExecParamSQL(QStringLiteral("update ol_corp_action_rests set open_rest = :P0, open_hrest = :P1, open_nrest = :P2, "
                                    "rest = :P3, diff_rest = :P4 where ol_carest_id = :P5"),
                     {item->total.toString(), item->holdersSum.toString(), item->nomineesSum.toString(), rest.toString(),
                      difference.toString(), restId},
                     {ftString, ftString, ftString, ftString, ftString, ftInteger});
    }
}

// --- the file ---

namespace {

// The order type id the blocks of a register report's list go by.
constexpr int kRegisterReportTypeId = -1;

} // namespace

void ImportShareholdersXml(const QString& folder, const QString& reference, bool markAccount,
                           const QString& accountCode, const TRegisterLoadProgress& progress)
{
    const QString fileName = QDir(folder).filePath(QStringLiteral("shareholders.xml"));
    // Without the file nothing happens, and the stored lists stay as they are.
    if (!QFileInfo::exists(fileName))
        return;
    const QVariant docId = GetParamValue(
        QStringLiteral("select doc_id from ol_corp_actions where reference = :P0 order by corp_action_id limit 1"),
        {reference});
    // Checked before the load starts, so an unknown reference deletes nothing.
    if (docId.isNull())
        throw Exception(
            QStringLiteral("Корпоративное действие, имеющее референс КД(КВБ) [%1] не найдено.").arg(reference));
    const auto load = [&] {
        // Clearing first makes a repeated import replace the account's lists instead of doubling
        // them.
        DeleteRegisterLists(docId.toInt(), accountCode);
        // Declared before the reader, so it is destroyed after the reader that holds its address.
        // A new one for each load starts the sums from zero.
        TAmountCalculator calculator;
        // No header or tail callback: the file's header and add_info are not
        // the corporate action's.
        TReestrOfShareholderReader reader(TReestrOfShareholderReader::GetFilePartadVersion(fileName),
                                          kRegisterReportTypeId);
        reader.SetDocId(docId.toInt());
        reader.SetAccountCode(accountCode);
        reader.SetCalculator(&calculator);
        reader.OnProgress = progress;
        reader.Parse(fileName);
        const int corpActionId = GetCorpActionIdByReference(reference);
        // Has to wait for the end of the parse, when the sums are complete.
        calculator.ApplyToCorpActionRests(corpActionId, accountCode);
        if (markAccount)
            SetCorpActionCalcAcc(corpActionId, accountCode, false);
    };
    // Inside a caller's transaction the load is the caller's to keep or give
    // up (a receive run rolls back to its step's savepoint): a nested level
    // would mark the whole message to be rolled back on a failure it has
    // already dealt with.
    if (ThreadTransaction().TransactionLevel() > 0)
        load();
    else
        InThreadTransaction(load);
}
