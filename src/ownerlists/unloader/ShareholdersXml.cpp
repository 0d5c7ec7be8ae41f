#include "ownerlists/unloader/ShareholdersXml.h"

#include "ownerlists/unloader/OwnerListRow.h"
#include "ownerlists/unloader/ShareholderBlocks.h"
#include "ownerlists/unloader/XmlBlockText.h"

#include "ownerlists/services/CorpActionQueries.h"
#include "ownerlists/services/RegisterLists.h"

#include "core/data/DBLib.h"
#include "core/data/KvbTable.h"
#include "core/data/ZeltTrans.h"
#include "core/locks/CounterList.h"
#include "core/text/MiscUtil.h"
#include "xml/SAXReader.h"
#include "xml/XMLDocHelper.h"
#include "xml/XmlNames.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>

#include <libxml/tree.h>

#include <memory>

// --- the sums ---

void TAmountCalculator::AddUnits(const QString& units)
{
    const TBcd amount = TBcd::parse(NormalizeNumberText(units, QLatin1Char('.')));
    TItem* item = const_cast<TItem*>(FindItem(FSecurityCode));
    if (!item) {
        FItems.push_back(TItem{FSecurityCode, TBcd(), TBcd(), TBcd()});
        item = &FItems.back();
    }
    item->total += amount;
    if (FAccountType == QLatin1String("01") || FAccountType == QLatin1String("03") ||
        FAccountType == QLatin1String("04"))
        item->holdersSum += amount;
    else if (FAccountType == QLatin1String("02") || FAccountType == QLatin1String("07"))
        item->nomineesSum += amount;
}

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
            ExecParamSQL(QStringLiteral("update ol_corp_action_rests set open_rest = 0, open_hrest = 0, open_nrest = 0, "
                                        "diff_rest = rest where ol_carest_id = :P0"),
                         {restId}, {ftInteger});
            continue;
        }
        const QVariant declared = GetParamValue(
            QStringLiteral("select rest from ol_corp_action_rests where corp_action_id = :P0 and rest_type = '1' "
                           "and security_c = :P1 and depo_acc_c = :P2 order by ol_carest_id limit 1"),
            {corpActionId, item->securityCode, accountCode}, {ftInteger, ftString, ftString});
        const TBcd rest = declared.isNull() ? TBcd() : TBcd::parse(NormalizeNumberText(declared.toString(), QLatin1Char('.')));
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

// Reads one register file into the register lists of a document, cutting it
// into fragments (a list's head, a removed shareholder, a shareholder) each
// parsed on its own and loaded by the owner-list blocks, so that only one
// shareholder is held at a time.
class TRegisterFileReader : public TSAXCommonReader
{
public:
    TRegisterFileReader(int docId, const QString& accountCode, TAmountCalculator& calculator,
                        const TRegisterLoadProgress& progress)
        : FDocId(docId), FAccountCode(accountCode), FProgress(progress),
          FRemoved(&FXml, kRegisterReportTypeId, pvUnknown), FAdded(&FXml, kRegisterReportTypeId, pvUnknown)
    {
        FAdded.SetCalculator(&calculator);
    }

    void ProcessNode(const QString& name, bool isEnd) override
    {
        const bool start = !isEnd;
        switch (FState) {
        case 0:
            if (start && name == QLatin1String("register_list")) {
                Text.clear();
                FState = 1;
            }
            break;
        case 1:
            if (start && (name == QLatin1String("shareholder_id") || name == QLatin1String("shareholder"))) {
                FRegisterId = AddRegisterList(Text + QStringLiteral("</register_list>"));
                Text.clear();
                FState = name == QLatin1String("shareholder") ? 3 : 2;
            } else if (start && name == QLatin1String("register_list") && !Text.isEmpty()) {
                FRegisterId = AddRegisterList(Text);
                Text.clear();
            }
            break;
        case 2:
            if (isEnd && name == QLatin1String("shareholder_id")) {
                AddShareholder(Text, false);
                Text.clear();
            } else if (isEnd && name == QLatin1String("register_list")) {
                Text.clear();
                FState = 1;
            } else if (start && name == QLatin1String("shareholder")) {
                FState = 3;
            }
            break;
        case 3:
            if (isEnd && name == QLatin1String("shareholder")) {
                AddShareholder(Text, true);
                Text.clear();
            } else if (isEnd && name == QLatin1String("register_list")) {
                Text.clear();
                FState = 1;
            }
            break;
        }
    }

private:
    xmlNode* LoadFragment(const QString& fragment)
    {
        FXml.LoadFromString(QStringLiteral("<?xml version=\"1.0\" encoding=\"Windows-1251\"?>") + fragment);
        return FXml.Root();
    }

    int AddRegisterList(const QString& fragment)
    {
        const xmlNode* root = LoadFragment(fragment);
        const int id = TXMLBlock::NewId(QStringLiteral("ol_register_id"));
        TOwnerListRows rows;
        TOwnerListRow& row = rows.Add(QStringLiteral("ol_register_list"));
        row.Set(QStringLiteral("doc_id"), FDocId);
        row.Set(QStringLiteral("ol_register_id"), id);
        if (!FAccountCode.isEmpty())
            row.Set(QStringLiteral("depo_acc_c"), FAccountCode);
        TXMLBlock::LoadValue(row, root, QStringLiteral("register_list_category"), QStringLiteral("register_list_category"),
                             rkMax, 3);
        rows.PutInto(FSink);
        return id;
    }

    void AddShareholder(const QString& fragment, bool added)
    {
        const xmlNode* root = LoadFragment(fragment);
        LoadListShareholder(root, !added, FRegisterId, FAdded, FRemoved, FSink);
        ++FShareholders;
        if (FProgress && FShareholders % 500 == 0)
            FProgress(FShareholders);
    }

    const int FDocId;
    const QString FAccountCode;
    const TRegisterLoadProgress& FProgress;
    TXMLDocHelper FXml;
    TBoundInsertSink FSink;
    TShareholderIDBlock FRemoved;
    TShareholderBlock FAdded;
    int FState = 0;
    int FRegisterId = 0;
    int FShareholders = 0;
};

} // namespace

void ImportShareholdersXml(const QString& folder, const QString& reference, bool markAccount,
                           const QString& accountCode, const TRegisterLoadProgress& progress)
{
    const QString fileName = QDir(folder).filePath(QStringLiteral("shareholders.xml"));
    if (!QFileInfo::exists(fileName))
        return;
    const QVariant docId = GetParamValue(
        QStringLiteral("select doc_id from ol_corp_actions where reference = :P0 order by corp_action_id limit 1"),
        {reference});
    if (docId.isNull())
        throw Exception(
            QStringLiteral("Корпоративное действие, имеющее референс КД(КВБ) [%1] не найдено.").arg(reference));
    const auto load = [&] {
        DeleteRegisterLists(docId.toInt(), accountCode);
        TAmountCalculator calculator;
        TRegisterFileReader reader(docId.toInt(), accountCode, calculator, progress);
        // Ids handed out in blocks before are not reused for this file.
        GetCounterList()->ClearCachedCounters();
        reader.Parse(fileName);
        const int corpActionId = GetCorpActionIdByReference(reference);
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
