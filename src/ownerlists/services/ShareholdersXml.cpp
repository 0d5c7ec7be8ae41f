/*
 * Loads a register of shareholders from an XML file into the tables under a corporate action's
 * document and brings the action's opened rests up to date. ImportShareholdersXml clears the old
 * lists and lets TRegisterFileReader cut the file into fragments; each fragment becomes a set of
 * TRow objects, inserted parents first. While reading, the reader tells TAmountCalculator the
 * account type and security code before the units they apply to, so the order of the elements
 * matters. Only when the whole file is read are the sums written to the rests.
 */
#include "ownerlists/services/ShareholdersXml.h"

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
    // The amount goes under the security code and account type set last, so both must be set
    // before the units arrive. Amounts are kept as decimals, which spares the sums the rounding of
    // binary fractions.
    const TBcd amount = TBcd::parse(NormalizeNumberText(units, QLatin1Char('.')));
    TItem* item = const_cast<TItem*>(FindItem(FSecurityCode));
    if (!item) {
        FItems.push_back(TItem{FSecurityCode, TBcd(), TBcd(), TBcd()});
        item = &FItems.back();
    }
    item->total += amount;
    // Types 01, 03 and 04 count as holders, 02 and 07 as nominees, any other only in the total.
    // Units of 100 under 01, 50 under 02 and 10 under 05 give a total of 160, holders 100 and
    // nominees 50, so the two parts need not add up to the total.
    if (FAccountType == QLatin1String("01") || FAccountType == QLatin1String("03") ||
        FAccountType == QLatin1String("04"))
        item->holdersSum += amount;
    else if (FAccountType == QLatin1String("02") || FAccountType == QLatin1String("07"))
        item->nomineesSum += amount;
}

const TAmountCalculator::TItem* TAmountCalculator::FindItem(const QString& securityCode) const
{
    // Case does not tell codes apart: "ab1" and "AB1" share one item, which keeps the spelling
    // that came first.
    for (const TItem& item : FItems)
        if (item.securityCode.compare(securityCode, Qt::CaseInsensitive) == 0)
            return &item;
    return nullptr;
}

void TAmountCalculator::ApplyToCorpActionRests(int corpActionId, const QString& accountCode) const
{
    // The rows of type '5' receive the sums; the declared rest is read from the row of type '1'
    // further down.
    const std::unique_ptr<TKVBQuery> rests = OpenParamQuery(
        QStringLiteral("select ol_carest_id, security_c from ol_corp_action_rests where corp_action_id = :P0 "
                       "and rest_type = '5' and depo_acc_c = :P1 order by ol_carest_id"),
        {corpActionId, accountCode}, {ftInteger, ftString});
    for (; !rests->Eof(); rests->Next()) {
        const int restId = rests->FBNI(QStringLiteral("ol_carest_id"));
        const TItem* item = FindItem(rests->FBNS(QStringLiteral("security_c")));
        // The file opened nothing of this security: the whole rest stays as the difference, and
        // the rest itself is left as it was.
        if (!item) {
            ExecParamSQL(QStringLiteral("update ol_corp_action_rests set open_rest = 0, open_hrest = 0, open_nrest = 0, "
                                        "diff_rest = rest where ol_carest_id = :P0"),
                         {restId}, {ftInteger});
            continue;
        }
        // The declared rest is read anew for each security and copied into the row, so the
        // difference is taken against the present declaration. On duplicates the lowest id counts.
        const QVariant declared = GetParamValue(
            QStringLiteral("select rest from ol_corp_action_rests where corp_action_id = :P0 and rest_type = '1' "
                           "and security_c = :P1 and depo_acc_c = :P2 order by ol_carest_id limit 1"),
            {corpActionId, item->securityCode, accountCode}, {ftInteger, ftString, ftString});
        // Without a declared rest zero is taken, so the difference turns negative. Declared 1000
        // and opened 940 give 60; nothing declared and 40 opened give -40.
        const TBcd rest = declared.isNull() ? TBcd() : TBcd::parse(NormalizeNumberText(declared.toString(), QLatin1Char('.')));
        const TBcd difference = (rest - item->total).round(14);
        // The numbers are bound as text, so they do not pass through a floating type on the way.
        ExecParamSQL(QStringLiteral("update ol_corp_action_rests set open_rest = :P0, open_hrest = :P1, open_nrest = :P2, "
                                    "rest = :P3, diff_rest = :P4 where ol_carest_id = :P5"),
                     {item->total.toString(), item->holdersSum.toString(), item->nomineesSum.toString(), rest.toString(),
                      difference.toString(), restId},
                     {ftString, ftString, ftString, ftString, ftString, ftInteger});
    }
}

// --- the file ---

namespace {

const QString MaxLengthError = QStringLiteral("Количество символов в поле %1 превышает максимально допустимое значение %2");

// The columns of one new row, in the order they were read.
class TRow
{
public:
    // Setting a column again replaces its value in place, so a column is named once in the insert;
    // ReadPledgee relies on it when two blocks supply the same name.
    void Set(const QString& column, const QVariant& value)
    {
        for (auto& [name, stored] : FValues)
            if (name == column) {
                stored = value;
                return;
            }
        FValues.emplace_back(column, value);
    }

    void Insert(const QString& table) const
    {
        // Markers are numbered by position, so doc_id and ol_register_id give "(doc_id,
        // ol_register_id) values (:P0, :P1)". A column never set is not named and takes the
        // table's default.
        QStringList columns;
        QStringList params;
        QVariantList values;
        for (const auto& [name, value] : FValues) {
            columns << name;
            params << QStringLiteral(":P%1").arg(values.size());
            values << value;
        }
        ExecParamSQL(QStringLiteral("insert into %1 (%2) values (%3)")
                         .arg(table, columns.join(QStringLiteral(", ")), params.join(QStringLiteral(", "))),
                     values);
    }

private:
    std::vector<std::pair<QString, QVariant>> FValues;
};

// The direct child element of the name; nullptr when none.
xmlNode* Child(const xmlNode* node, const QString& name)
{
    // A null node has no children here, so calls can be chained without a test at each step.
    for (xmlNode* child = node ? FirstChildElement(node) : nullptr; child; child = NextElement(child))
        if (NodeName(child) == name)
            return child;
    return nullptr;
}

// The element at the path of direct children ("a/b"); nullptr when absent.
xmlNode* At(const xmlNode* node, const QString& path)
{
    const xmlNode* current = node;
    // Each word goes one level down and takes the first child of that name; with "a/b" a second
    // "a" is not searched when the first has no "b".
    for (const QString& word : path.split(QLatin1Char('/'))) {
        current = Child(current, word);
        if (!current)
            return nullptr;
    }
    return const_cast<xmlNode*>(current);
}

// The element and its following siblings of the same name.
std::vector<xmlNode*> Run(xmlNode* first)
{
    std::vector<xmlNode*> nodes;
    // Read before the loop and without a test, so the caller must pass a found element. The run
    // ends at the first sibling of another name, and elements of the same name after it are not
    // included.
    const QString name = NodeName(first);
    for (xmlNode* node = first; node && NodeName(node) == name; node = NextElement(node))
        nodes.push_back(node);
    return nodes;
}

// How an element's text goes into its column.
enum TKind { kText, kMax, kDate, kNumber, kYesNo };

// Reads the element at the path into the column: a cut text (limit > 0 cuts),
// a text of at most limit characters, a yyyy-mm-dd date, a number or Yes/No as
// Y/N. An absent element or an empty result leaves the column alone.
void Read(TRow& row, const xmlNode* node, const QString& path, const QString& column, TKind kind = kText, int limit = 0)
{
    // An empty path means the node itself, used for elements that hold plain text.
    const xmlNode* element = path.isEmpty() ? node : At(node, path);
    if (!element)
        return;
    const QString text = NodeText(element).trimmed();
    QVariant value;
    // kText cuts a long value quietly, kMax stops the load with an error naming the element. With
    // a limit of 4, "ABCDE" is stored as "ABCD" by the one and refused by the other.
    switch (kind) {
    case kText:
        value = limit > 0 ? text.left(limit) : text;
        break;
    case kMax:
        if (limit > 0 && text.size() > limit)
            throw Exception(MaxLengthError.arg(NodeName(element)).arg(limit));
        value = text;
        break;
    case kDate: {
        if (text.isEmpty())
            return;
        // Ten characters hold the date, so a time after it is dropped. Text that is there but no
        // date fails the load, unlike an empty element, which is skipped.
        const QDate date = QDate::fromString(text.left(10), QStringLiteral("yyyy-MM-dd"));
        if (!date.isValid())
            throw EConvertError(QStringLiteral("'%1' is not a valid date").arg(text));
        value = date.startOfDay();
        break;
    }
    case kNumber:
        if (text.isEmpty())
            return;
        // The number is parsed and written back as text, so what is bound is TBcd's notation and
        // not the file's.
        value = TBcd::parse(NormalizeNumberText(text, QLatin1Char('.'))).toString();
        break;
    case kYesNo:
        // Any other answer gives an empty text, which the test below treats like a missing
        // element: the column stays unset.
        value = text == QLatin1String("Yes") ? QStringLiteral("Y") : text == QLatin1String("No") ? QStringLiteral("N") : QString();
        break;
    }
    // An empty text never overwrites a value set earlier in the same column.
    if (value.toString().isEmpty())
        return;
    row.Set(column, value);
}

// An id block (id cut 35, issuer and scheme_name cut 4, blanks not stored).
void ReadIdBlock(TRow& row, const xmlNode* node, const QString& idColumn, const QString& issuerColumn,
                 const QString& schemeColumn)
{
    // Callers pass the result of Child or At straight in, so an absent block is normal here.
    if (!node)
        return;
    Read(row, node, QStringLiteral("id"), idColumn, kText, 35);
    Read(row, node, QStringLiteral("issuer"), issuerColumn, kText, 4);
    Read(row, node, QStringLiteral("scheme_name"), schemeColumn, kText, 4);
}

// An address block: partad's country, index and address, then plain.
void ReadAddress(TRow& row, const xmlNode* address, const QString& country, const QString& index,
                 const QString& text, const QString& plain)
{
    if (!address)
        return;
    // The structured and the plain form may both be present and go to different columns. The parts
    // of partad are cut to length, while a plain address over 254 characters fails the load.
    if (const xmlNode* partad = Child(address, QStringLiteral("partad"))) {
        Read(row, partad, QStringLiteral("country"), country, kText, 2);
        Read(row, partad, QStringLiteral("index"), index, kText, 20);
        Read(row, partad, QStringLiteral("address"), text, kText, 254);
    }
    Read(row, address, QStringLiteral("plain"), plain, kMax, 254);
}

// The order of a shareholder's children and of a security balance's: a child
// is read only while its name still comes later in the list.
const QStringList ShareholderChildren{
    QStringLiteral("shareholder_id"),       QStringLiteral("account_dtls"),       QStringLiteral("shareholder_info"),
    QStringLiteral("shareholder_contacts"), QStringLiteral("tax_category"),       QStringLiteral("bank_prop_rub"),
    QStringLiteral("bank_prop_curr"),       QStringLiteral("authorization_info"), QStringLiteral("payment_from_nominee"),
    QStringLiteral("comment"),              QStringLiteral("dornel_add_info"),    QStringLiteral("security_balances")};
const QStringList BalanceChildren{QStringLiteral("security"), QStringLiteral("total"), QStringLiteral("blocked"),
                                  QStringLiteral("frozen"), QStringLiteral("storage_place_balance")};
// Children that repeat: the list stays on them.
bool Repeats(const QString& name)
{
    return name == QLatin1String("security_balances") || name == QLatin1String("blocked") ||
           name == QLatin1String("frozen") || name == QLatin1String("storage_place_balance");
}

// Calls handle for the children in the order of the list. Names missing from the file are passed
// over; a child that is unknown or stands too late finds no place in the rest of the list, and the
// walk ends there with whatever follows it left unread.
template <class Handler>
void WalkInOrder(const xmlNode* parent, const QStringList& order, Handler handle)
{
    int expected = 0;
    for (xmlNode* child = FirstChildElement(parent); child; child = NextElement(child)) {
        const QString name = NodeName(child);
        // With the balance list, security, total, blocked, blocked, frozen are met at 0, 1, 2, 2
        // and 3. A total after these would run expected to 5, the size of the list, and stop the
        // walk.
        while (expected < order.size() && order[expected] != name)
            ++expected;
        if (expected == order.size())
            return;
        handle(name, child);
        // A repeating name keeps its place, so the next child of that name is found at once.
        if (!Repeats(name))
            ++expected;
    }
}

// Reads one register file into the register lists of a document, cutting it
// into fragments (a list's head, a removed shareholder, a shareholder) each
// parsed on its own, so that only one shareholder is held at a time.
class TRegisterFileReader : public TSAXCommonReader
{
public:
    // The calculator and the progress function are held by reference and must outlive the reader.
    TRegisterFileReader(int docId, const QString& accountCode, TAmountCalculator& calculator,
                        const TRegisterLoadProgress& progress)
        : FDocId(docId), FAccountCode(accountCode), FCalculator(calculator), FProgress(progress)
    {
    }

    // A state machine over the tags: 0 waits for the first list, 1 gathers a list's head, 2 goes
    // through removed shareholders and 3 through added ones. Text, inherited from the base class,
    // holds the markup since the last clear, so each clear sets where the next fragment begins.
    void ProcessNode(const QString& name, bool isEnd) override
    {
        const bool start = !isEnd;
        switch (FState) {
        case 0:
            if (start && name == QLatin1String("register_list")) {
                // Drops what stands before the list, so the first fragment starts with the list's
                // own tag.
                Text.clear();
                FState = 1;
            }
            break;
        case 1:
            if (start && (name == QLatin1String("shareholder_id") || name == QLatin1String("shareholder"))) {
                // The head is cut off at its first shareholder, before the list's end tag has
                // come, so the tag is added by hand to make the fragment parse. The list's row
                // must exist now because the shareholders refer to its id.
                FRegisterId = AddRegisterList(Text + QStringLiteral("</register_list>"));
                Text.clear();
                FState = name == QLatin1String("shareholder") ? 3 : 2;
            } else if (start && name == QLatin1String("register_list") && !Text.isEmpty()) {
                // A new list begins while text is still pending: the list before it had no
                // shareholders and is stored now from its full text. After a list with
                // shareholders Text was cleared, so that one is not stored twice.
                FRegisterId = AddRegisterList(Text);
                Text.clear();
            }
            break;
        case 2:
            // In this state shareholder_id stands by itself and names a removed shareholder; the
            // one inside a shareholder element is left alone, as state 3 does not look for it.
            if (isEnd && name == QLatin1String("shareholder_id")) {
                AddShareholder(Text, false);
                Text.clear();
            } else if (isEnd && name == QLatin1String("register_list")) {
                Text.clear();
                // Back to the head state, since one file may hold several lists.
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
        // The cut fragment has no declaration of its own. One helper serves them all, so nodes are
        // used only until the next fragment is loaded, and what is stored later is kept in rows.
        FXml.LoadFromString(QStringLiteral("<?xml version=\"1.0\" encoding=\"Windows-1251\"?>") + fragment);
        return FXml.Root();
    }

    // Ids are drawn before the rows are inserted, so that children can name their parent while
    // both are still being built.
    int NextId(const char* counter) { return GetCounterList()->GetNextID(QLatin1String(counter)); }

    int AddRegisterList(const QString& fragment)
    {
        const xmlNode* root = LoadFragment(fragment);
        const int id = NextId("ol_register_id");
        TRow row;
        row.Set(QStringLiteral("doc_id"), FDocId);
        row.Set(QStringLiteral("ol_register_id"), id);
        // Without an account the column is left out. DeleteRegisterLists finds an account's lists
        // by this column, so both must be given the same account.
        if (!FAccountCode.isEmpty())
            row.Set(QStringLiteral("depo_acc_c"), FAccountCode);
        Read(row, root, QStringLiteral("register_list_category"), QStringLiteral("register_list_category"), kMax, 3);
        row.Insert(QStringLiteral("ol_register_list"));
        return id;
    }

    // Both kinds of shareholder end in one ol_shareholders row, told apart by the category. The
    // row is filled first, with the dependent rows gathered as functions, and only then is
    // anything inserted.
    void AddShareholder(const QString& fragment, bool added)
    {
        xmlNode* root = LoadFragment(fragment);
        const int id = NextId("ol_shareholder_id");
        TRow row;
        row.Set(QStringLiteral("ol_register_id"), FRegisterId);
        row.Set(QStringLiteral("ol_shareholder_id"), id);
        row.Set(QStringLiteral("shareholder_category"), added ? QStringLiteral("ADD") : QStringLiteral("DEL"));
        // Rows that hang on the shareholder go in after it.
        std::vector<std::function<void()>> details;
        if (added) {
            WalkInOrder(root, ShareholderChildren, [&](const QString& name, xmlNode* child) {
                ReadShareholderChild(row, details, id, name, child);
            });
        } else {
            // For a removed shareholder the fragment's root serves as id block and as party at
            // once, so both readers get the same node and fill different columns.
            ReadIdBlock(row, root, QStringLiteral("shareholder_code"), QStringLiteral("sh_issuer"),
                        QStringLiteral("sh_scheme_name"));
            ReadParty(row, details, id, root);
        }
        // The shareholder goes in before its details, so rows with its id find their parent. After
        // an exception in between, undoing the insert is left to the transaction.
        row.Insert(QStringLiteral("ol_shareholders"));
        for (const auto& detail : details)
            detail();
        // Added and removed shareholders both count. The progress is told at 500, 1000 and so on,
        // so for a file of 1230 the last number told is 1000.
        ++FShareholders;
        if (FProgress && FShareholders % 500 == 0)
            FProgress(FShareholders);
    }

    // Simple values go into the shareholder's row at once; whatever needs a table of its own
    // becomes a row with its id drawn and waits in details until the shareholder is stored.
    void ReadShareholderChild(TRow& row, std::vector<std::function<void()>>& details, int id, const QString& name,
                              xmlNode* child)
    {
        if (name == QLatin1String("shareholder_id")) {
            ReadIdBlock(row, child, QStringLiteral("shareholder_code"), QStringLiteral("sh_issuer"),
                        QStringLiteral("sh_scheme_name"));
        } else if (name == QLatin1String("account_dtls")) {
            ReadIdBlock(row, Child(child, QStringLiteral("account_id")), QStringLiteral("account_code"),
                        QStringLiteral("acc_issuer"), QStringLiteral("acc_scheme_name"));
            Read(row, child, QStringLiteral("account_type"), QStringLiteral("account_type"), kMax, 2);
            // The account type stands before the balances in ShareholderChildren, so the
            // calculator knows the group by the time the units are added.
            FCalculator.SetAccountType(NodeText(Child(child, QStringLiteral("account_type"))).trimmed());
        } else if (name == QLatin1String("shareholder_info")) {
            if (xmlNode* party = Child(child, QStringLiteral("shareholder_dtls")))
                ReadParty(row, details, id, party);
            Read(row, child, QStringLiteral("manager_info"), QStringLiteral("manager_info"));
            Read(row, child, QStringLiteral("inn"), QStringLiteral("inn"), kText, 21);
            Read(row, child, QStringLiteral("iin"), QStringLiteral("iin"), kText, 6);
            Read(row, child, QStringLiteral("ssn"), QStringLiteral("ssn"));
            Read(row, child, QStringLiteral("kpp"), QStringLiteral("kpp"), kText, 9);
            Read(row, child, QStringLiteral("okpo"), QStringLiteral("okpo"), kText, 8);
            Read(row, child, QStringLiteral("okved"), QStringLiteral("okved"), kText, 8);
            Read(row, child, QStringLiteral("birthday"), QStringLiteral("birthday"), kDate);
            Read(row, child, QStringLiteral("nationality"), QStringLiteral("nationality"), kText, 254);
            Read(row, child, QStringLiteral("add_info"), QStringLiteral("add_info"), kText, 254);
            Read(row, child, QStringLiteral("postal_name/name"), QStringLiteral("post_name"), kMax, 254);
            ReadAddress(row, At(child, QStringLiteral("postal_name/address")), QStringLiteral("post_country"),
                        QStringLiteral("post_index"), QStringLiteral("post_address"), QStringLiteral("post_plain"));
        } else if (name == QLatin1String("shareholder_contacts")) {
            for (xmlNode* phone = FirstChildElement(child); phone; phone = NextElement(phone)) {
                if (NodeName(phone) != QLatin1String("phone_or_fax"))
                    continue;
                TRow phoneRow;
                phoneRow.Set(QStringLiteral("phone_id"), NextId("phone_id"));
                phoneRow.Set(QStringLiteral("person_id"), id);
                phoneRow.Set(QStringLiteral("person_type"), QStringLiteral("O2"));
                Read(phoneRow, phone, QStringLiteral("phone_type"), QStringLiteral("phone_type"));
                Read(phoneRow, phone, QStringLiteral("phone_num"), QStringLiteral("phone_num"), kText, 30);
                // The row is captured by value, as phoneRow ends with this pass of the loop while
                // the insert runs later.
                details.push_back([phoneRow] { phoneRow.Insert(QStringLiteral("phones")); });
            }
            Read(row, child, QStringLiteral("e_mail"), QStringLiteral("email"));
        } else if (name == QLatin1String("tax_category")) {
            Read(row, child, QStringLiteral("tax_status_code"), QStringLiteral("tax_status_code"), kText, 2);
            Read(row, child, QStringLiteral("nonresident_type"), QStringLiteral("nonresident_type"), kText, 2);
            Read(row, child, QStringLiteral("tax_exempt_indicator"), QStringLiteral("tax_exempt_indicator"), kYesNo);
            Read(row, child, QStringLiteral("narrative"), QStringLiteral("tax_narrative"), kText, 254);
            if (xmlNode* first = Child(child, QStringLiteral("tax_exempt")))
                for (xmlNode* exempt : Run(first)) {
                    TRow exemptRow;
                    exemptRow.Set(QStringLiteral("ol_tax_exempt_id"), NextId("ol_tax_exempt_id"));
                    exemptRow.Set(QStringLiteral("ol_shareholder_id"), id);
                    Read(exemptRow, exempt, QStringLiteral("tax_document/tax_document_type_code"),
                         QStringLiteral("tax_document_type_code"), kMax, 4);
                    Read(exemptRow, exempt, QStringLiteral("tax_document/narrative"), QStringLiteral("narrative"), kMax, 254);
                    Read(exemptRow, exempt, QStringLiteral("comment"), QStringLiteral("comment"), kMax, 254);
                    details.push_back([exemptRow] { exemptRow.Insert(QStringLiteral("ol_tax_exempts")); });
                }
        } else if (name == QLatin1String("bank_prop_rub")) {
            Read(row, child, QStringLiteral("pay_name"), QStringLiteral("pay_name"), kText, 160);
            Read(row, child, QStringLiteral("inn"), QStringLiteral("pay_inn"), kText, 21);
            ReadIdBlock(row, At(child, QStringLiteral("cash_rub_dtls/account")), QStringLiteral("pay_account_code"),
                        QStringLiteral("pacc_issuer"), QStringLiteral("pacc_scheme_name"));
            Read(row, child, QStringLiteral("cash_rub_dtls/bank_name"), QStringLiteral("bank_name"), kText, 120);
            Read(row, child, QStringLiteral("cash_rub_dtls/bank_city"), QStringLiteral("bank_city"), kText, 120);
            Read(row, child, QStringLiteral("cash_rub_dtls/ruic"), QStringLiteral("ruic"), kText, 9);
            ReadIdBlock(row, At(child, QStringLiteral("cash_rub_dtls/bank_corr")), QStringLiteral("bank_corr_code"),
                        QStringLiteral("bc_issuer"), QStringLiteral("bc_scheme_name"));
            Read(row, child, QStringLiteral("pay_add_info"), QStringLiteral("pay_add_info"), kText, 254);
        } else if (name == QLatin1String("bank_prop_curr")) {
            // An empty block gets no row and uses up no id. The return leaves only this child; the
            // walk goes on with the next one.
            if (!FirstChildElement(child))
                return;
            TRow bankRow;
            bankRow.Set(QStringLiteral("bank_prop_id"), NextId("bank_prop_id"));
            bankRow.Set(QStringLiteral("person_id"), id);
            bankRow.Set(QStringLiteral("person_type"), QStringLiteral("O2"));
            // A shareholder of a list is no person of the directory: its
            // requisites are found by person_id and person_type, the
            // directory's codes stay empty.
            bankRow.Set(QStringLiteral("person_code"), QString(QLatin1String("")));
            bankRow.Set(QStringLiteral("proper_cod"), QString(QLatin1String("")));
            bankRow.Set(QStringLiteral("prop_curr"), QStringLiteral("C"));
            Read(bankRow, child, QStringLiteral("ccy_code"), QStringLiteral("currency_c"), kText, 3);
            // In these groups the element and the column share a name, and the groups differ in
            // the length they are cut to: 34, 11 or 35.
            for (const char* column : {"ow_acc", "bank_acc_c"})
                Read(bankRow, child, QLatin1String(column), QLatin1String(column), kText, 34);
            for (const char* column : {"ow_swift", "ow_b_swift", "md_b_swift"})
                Read(bankRow, child, QLatin1String(column), QLatin1String(column), kText, 11);
            for (const char* column : {"ow_acc_n1", "ow_acc_n2", "ow_addr1", "ow_addr2", "ow_bn_n1", "ow_bn_n2",
                                       "ow_bn_a1", "ow_bn_a2", "md_bn_n1", "md_bn_n2", "md_bn_a1", "md_bn_a2"})
                Read(bankRow, child, QLatin1String(column), QLatin1String(column), kText, 35);
            Read(bankRow, child, QStringLiteral("add_info"), QStringLiteral("bp_add_info"), kText, 254);
            details.push_back([bankRow] { bankRow.Insert(QStringLiteral("bank_props")); });
        } else if (name == QLatin1String("authorization_info")) {
            // The empty path takes the element's own text; over 254 characters the load fails.
            Read(row, child, QString(), QStringLiteral("authorization_info"), kMax, 254);
        } else if (name == QLatin1String("payment_from_nominee")) {
            Read(row, child, QString(), QStringLiteral("payment_from_nominee"), kYesNo);
        } else if (name == QLatin1String("dornel_add_info")) {
            Read(row, child, QStringLiteral("sec_name"), QStringLiteral("short_name"));
            Read(row, child, QStringLiteral("own_status"), QStringLiteral("zq_own_status"), kText, 6);
            Read(row, child, QStringLiteral("tax_type"), QStringLiteral("zq_tax_type"));
            Read(row, child, QStringLiteral("pay_type"), QStringLiteral("zq_pay_type"), kText, 9);
            Read(row, child, QStringLiteral("acc_type"), QStringLiteral("zq_acc_type"), kText, 8);
            Read(row, child, QStringLiteral("gendr_indicator"), QStringLiteral("gendr_indicator"), kText, 8);
        } else if (name == QLatin1String("security_balances")) {
            // Each security_balances element supplies one balance, its first security_balance;
            // further balances come as further security_balances elements, which WalkInOrder lets
            // repeat.
            if (xmlNode* balance = Child(child, QStringLiteral("security_balance")))
                ReadBalance(details, id, balance);
        }
        // "comment" is accepted and not kept.
    }

    // The party block of a shareholder (person kind O2): its first id is the
    // shareholder's, further ids are extra codes; then name, address and the
    // registration documents.
    void ReadParty(TRow& row, std::vector<std::function<void()>>& details, int id, xmlNode* party)
    {
        bool first = true;
        for (xmlNode* code = FirstChildElement(party); code; code = NextElement(code)) {
            if (NodeName(code) != QLatin1String("id"))
                continue;
            // ReadIdBlock is given the id element itself, whose parts lie one level deeper. Just
            // the first is stored in the shareholder's row; a second and third id would give two
            // rows in ol_codes.
            if (first) {
                ReadIdBlock(row, code, QStringLiteral("sh_dtl_code"), QStringLiteral("sh_dtl_issuer"),
                            QStringLiteral("sh_dtl_scheme_name"));
                first = false;
                continue;
            }
            TRow codeRow;
            codeRow.Set(QStringLiteral("ol_codes_id"), NextId("ol_codes_id"));
            codeRow.Set(QStringLiteral("person_id"), id);
            codeRow.Set(QStringLiteral("person_type"), QStringLiteral("O2"));
            ReadIdBlock(codeRow, code, QStringLiteral("id"), QStringLiteral("issuer"), QStringLiteral("scheme_name"));
            details.push_back([codeRow] { codeRow.Insert(QStringLiteral("ol_codes")); });
        }
        ReadAddress(row, Child(party, QStringLiteral("address")), QStringLiteral("country"), QStringLiteral("index"),
                    QStringLiteral("address"), QStringLiteral("plain"));
        Read(row, party, QStringLiteral("name"), QStringLiteral("name"), kText, 350);
        Read(row, party, QStringLiteral("ogrn"), QStringLiteral("ogrn"), kText, 13);
        Read(row, party, QStringLiteral("individual_or_entity"), QStringLiteral("individual_or_entity"));
        Read(row, party, QStringLiteral("individual_type"), QStringLiteral("individual_type"), kText, 4);
        // Only INDV makes an individual; any other kind is read as an entity, whose registration
        // documents stand under another name.
        const bool individual = NodeText(Child(party, QStringLiteral("individual_or_entity"))).trimmed() ==
                                QLatin1String("INDV");
        // Registration and identity documents share one table, so their elements are mapped to
        // common columns: reg_num and doc_num both end in doc_num, reg_doc_part and doc_ser in
        // doc_ser. Registration documents fill no place.
        const auto addDocument = [&](xmlNode* document, bool registration) {
            TRow docRow;
            docRow.Set(QStringLiteral("person_reg_doc_id"), NextId("person_reg_doc_id"));
            docRow.Set(QStringLiteral("person_id"), id);
            docRow.Set(QStringLiteral("person_type"), QStringLiteral("O2"));
            if (registration) {
                Read(docRow, document, QStringLiteral("reg_doc_type/entity_reg_doc_type_code"), QStringLiteral("doc_type"),
                     kText, 4);
                Read(docRow, document, QStringLiteral("reg_doc_type/narrative"), QStringLiteral("doc_type_name"), kText, 254);
                Read(docRow, document, QStringLiteral("reg_num"), QStringLiteral("doc_num"), kText, 35);
                Read(docRow, document, QStringLiteral("reg_doc_part"), QStringLiteral("doc_ser"), kText, 35);
                Read(docRow, document, QStringLiteral("date_of_incorporation"), QStringLiteral("doc_date"), kDate);
                Read(docRow, document, QStringLiteral("reg_org"), QStringLiteral("org"), kText, 254);
            } else {
                Read(docRow, document, QStringLiteral("doc_type/individual_document_type_code"),
                     QStringLiteral("doc_type"), kText, 4);
                Read(docRow, document, QStringLiteral("doc_type/narrative"), QStringLiteral("doc_type_name"), kText, 60);
                Read(docRow, document, QStringLiteral("doc_ser"), QStringLiteral("doc_ser"), kText, 35);
                Read(docRow, document, QStringLiteral("doc_num"), QStringLiteral("doc_num"), kText, 35);
                Read(docRow, document, QStringLiteral("doc_date"), QStringLiteral("doc_date"), kDate);
                Read(docRow, document, QStringLiteral("org"), QStringLiteral("org"), kText, 254);
                Read(docRow, document, QStringLiteral("place"), QStringLiteral("doc_place"), kText, 254);
            }
            details.push_back([docRow] { docRow.Insert(QStringLiteral("person_reg_docs")); });
        };
        if (xmlNode* first = Child(party, individual ? QStringLiteral("individual_reg_dtls")
                                                     : QStringLiteral("entity_reg_dtls")))
            for (xmlNode* document : Run(first))
                addDocument(document, true);
        // An individual gets its first identity document on top of any registration documents, so
        // both kinds may hang on one shareholder.
        if (individual)
            if (xmlNode* document = Child(party, QStringLiteral("individual_document")))
                addDocument(document, false);
    }

    // A new identity-document row of the block type's pledgee.
    TRow NewIdentDocument(int typeId)
    {
        TRow row;
        // Despite the column's name this is the id of the block type, not of the blocked row;
        // DeleteRegisterLists looks the documents up by the same id.
        row.Set(QStringLiteral("ol_blocked_id"), typeId);
        row.Set(QStringLiteral("ident_doc_id"), NextId("IDENT_DOC_ID"));
        return row;
    }

    static void ReadPledgeeAddress(TRow& typeRow, const xmlNode* partad)
    {
        if (!partad)
            return;
        Read(typeRow, partad, QStringLiteral("country"), QStringLiteral("country"));
        Read(typeRow, partad, QStringLiteral("index"), QStringLiteral("postal_index"));
        Read(typeRow, partad, QStringLiteral("address"), QStringLiteral("address"));
    }

    // The pledgee of a block type: its account and holder into the block
    // type's row, its identity documents, phones and e-mail addresses as rows
    // of their own tied to the block type.
    void ReadPledgee(TRow& typeRow, int typeId, const xmlNode* pledgee, std::vector<std::pair<QString, TRow>>& rows)
    {
        if (!pledgee)
            return;
        Read(typeRow, pledgee, QStringLiteral("account_dtls_v02/account_id/id"), QStringLiteral("code"));
        Read(typeRow, pledgee, QStringLiteral("account_dtls_v02/account_id/issuer"), QStringLiteral("organization"));
        Read(typeRow, pledgee, QStringLiteral("account_dtls_v02/account_type/account_type_code"),
             QStringLiteral("account_type"));
        Read(typeRow, pledgee, QStringLiteral("account_dtls_v02/account_type/narrative"), QStringLiteral("narrative"));
        // The inner form is read first. Where account_holder_v02 also gives a name or address, it
        // replaces the inner one, as Set overwrites; an empty element there leaves the inner
        // value.
        ReadInnerPledgee(typeRow, typeId, Child(pledgee, QStringLiteral("pledgee")), rows);
        const xmlNode* holder = Child(pledgee, QStringLiteral("account_holder_v02"));
        if (!holder)
            return;
        Read(typeRow, holder, QStringLiteral("name"), QStringLiteral("person_name"));
        ReadPledgeeAddress(typeRow, At(holder, QStringLiteral("postal_address/partad")));
        for (xmlNode* id = FirstChildElement(holder); id; id = NextElement(id)) {
            if (NodeName(id) != QLatin1String("id_2"))
                continue;
            // The id_2 elements need not stand together: the loop passes over the name, address
            // and other children between them.
            TRow document = NewIdentDocument(typeId);
            Read(document, id, QStringLiteral("id"), QStringLiteral("doc_id"));
            Read(document, id, QStringLiteral("id_type"), QStringLiteral("id_type"));
            Read(document, id, QStringLiteral("narrative"), QStringLiteral("narrative"), kMax, 254);
            rows.emplace_back(QStringLiteral("pg_ident_docs"), document);
        }
        const xmlNode* contacts = Child(holder, QStringLiteral("party_contacts"));
        for (xmlNode* contact = contacts ? FirstChildElement(contacts) : nullptr; contact; contact = NextElement(contact)) {
            TRow row;
            if (NodeName(contact) == QLatin1String("phone_or_fax")) {
                row.Set(QStringLiteral("phone_id"), NextId("phone_id"));
                // The phones table is shared by kinds of person: PL with the block type's id marks
                // a pledgee's phone, as O2 with the shareholder's id marks a shareholder's, and
                // DeleteRegisterLists removes them by these pairs.
                row.Set(QStringLiteral("person_id"), typeId);
                row.Set(QStringLiteral("person_type"), QStringLiteral("PL"));
                Read(row, contact, QStringLiteral("phone_num"), QStringLiteral("phone_num"));
                Read(row, contact, QStringLiteral("phone_type"), QStringLiteral("phone_type"), kMax, 254);
                rows.emplace_back(QStringLiteral("phones"), row);
            } else if (NodeName(contact) == QLatin1String("e_mail")) {
                row.Set(QStringLiteral("ol_blocked_id"), typeId);
                row.Set(QStringLiteral("email_id"), NextId("email_id"));
                Read(row, contact, QString(), QStringLiteral("email"));
                rows.emplace_back(QStringLiteral("pg_emails"), row);
            }
        }
    }

    // A document kind's code into id_type (the kind's text without a code
    // element, cut to the column) and its name into the name column.
    static void ReadDocumentKind(TRow& row, const xmlNode* kind, const QString& codeElement, const QString& nameColumn)
    {
        if (!kind)
            return;
        // Without a code element the kind's own text stands in for it, cut to 4 characters;
        // "PASSPORT" would be stored as "PASS".
        if (Child(kind, codeElement))
            Read(row, kind, codeElement, QStringLiteral("id_type"));
        else
            Read(row, kind, QString(), QStringLiteral("id_type"), kText, 4);
        // The name's column is a parameter because the two callers differ: doc_type_name for an
        // entity's documents, narrative for an individual's.
        Read(row, kind, QStringLiteral("narrative"), nameColumn, kMax, 254);
    }

    // The pledgee's other form: its names, address and kind in the block
    // type's row, its registration documents (an entity) or its first identity
    // document (an individual) as identity-document rows.
    void ReadInnerPledgee(TRow& typeRow, int typeId, const xmlNode* pledgee, std::vector<std::pair<QString, TRow>>& rows)
    {
        if (!pledgee)
            return;
        Read(typeRow, pledgee, QStringLiteral("name"), QStringLiteral("person_name"));
        Read(typeRow, pledgee, QStringLiteral("short_name"), QStringLiteral("person_short_name"));
        Read(typeRow, pledgee, QStringLiteral("ogrn"), QStringLiteral("person_ogrn"));
        ReadPledgeeAddress(typeRow, At(pledgee, QStringLiteral("address/partad")));
        Read(typeRow, pledgee, QStringLiteral("individual_or_entity"), QStringLiteral("individual_or_entity"));
        // The registration documents are taken wherever they stand among the children, whereas
        // individual_document below gives one row at most. Neither depends on
        // individual_or_entity, which is merely stored.
        for (xmlNode* child = FirstChildElement(pledgee); child; child = NextElement(child)) {
            if (NodeName(child) != QLatin1String("entity_reg_dtls"))
                continue;
            TRow row = NewIdentDocument(typeId);
            // The kind is its code (the whole text, code and name run together,
            // would not fit the column and fail the load), its name apart.
            ReadDocumentKind(row, Child(child, QStringLiteral("reg_doc_type")),
                             QStringLiteral("entity_reg_doc_type_code"), QStringLiteral("doc_type_name"));
            Read(row, child, QStringLiteral("reg_num"), QStringLiteral("doc_id"));
            Read(row, child, QStringLiteral("reg_doc_part"), QStringLiteral("doc_ser"), kMax, 35);
            Read(row, child, QStringLiteral("date_of_incorporation"), QStringLiteral("doc_date"), kDate);
            Read(row, child, QStringLiteral("reg_org"), QStringLiteral("org"), kMax, 255);
            rows.emplace_back(QStringLiteral("pg_ident_docs"), row);
        }
        if (const xmlNode* individual = Child(pledgee, QStringLiteral("individual_document"))) {
            TRow row = NewIdentDocument(typeId);
            ReadDocumentKind(row, Child(individual, QStringLiteral("doc_type")),
                             QStringLiteral("individual_document_type_code"), QStringLiteral("narrative"));
            Read(row, individual, QStringLiteral("doc_num"), QStringLiteral("doc_id"));
            Read(row, individual, QStringLiteral("doc_ser"), QStringLiteral("doc_ser"), kMax, 35);
            Read(row, individual, QStringLiteral("doc_date"), QStringLiteral("doc_date"), kDate);
            Read(row, individual, QStringLiteral("org"), QStringLiteral("org"), kMax, 255);
            Read(row, individual, QStringLiteral("place"), QStringLiteral("doc_place"), kMax, 254);
            rows.emplace_back(QStringLiteral("pg_ident_docs"), row);
        }
    }

    // Collects a balance with the rows that hang on it, and hands over one function that inserts
    // the whole set. The ids are drawn while reading, so the links between the rows are complete
    // before any insert.
    void ReadBalance(std::vector<std::function<void()>>& details, int shareholderId, xmlNode* balance)
    {
        const int balanceId = NextId("ol_sec_balance_id");
        TRow row;
        row.Set(QStringLiteral("ol_sec_balance_id"), balanceId);
        row.Set(QStringLiteral("ol_shareholder_id"), shareholderId);
        // Three collections, one for each level below the balance, so that the insert can go level
        // by level although the reading goes depth first.
        std::vector<TRow> blocked;
        std::vector<TRow> blockTypes;
        std::vector<std::pair<QString, TRow>> pledgeeRows;
        WalkInOrder(balance, BalanceChildren, [&](const QString& name, xmlNode* child) {
            if (name == QLatin1String("security")) {
                Read(row, child, QStringLiteral("security_classification"), QStringLiteral("security_classification"),
                     kText, 4);
                Read(row, child, QStringLiteral("security_classification_CFI"),
                     QStringLiteral("security_classification_CFI"), kText, 35);
                Read(row, child, QStringLiteral("financial_instrument_type"), QStringLiteral("financial_instrument_type"),
                     kText, 4);
                Read(row, child, QStringLiteral("security_category"), QStringLiteral("security_category"), kText, 4);
                Read(row, child, QStringLiteral("security_type"), QStringLiteral("security_type"), kText, 35);
                Read(row, child, QStringLiteral("nominal_value/ccy_code"), QStringLiteral("nominal_curency"), kText, 3);
                Read(row, child, QStringLiteral("nominal_value/amount"), QStringLiteral("nominal_value"), kNumber);
                Read(row, child, QStringLiteral("state_reg_num"), QStringLiteral("state_reg_num"), kText, 35);
                Read(row, child, QStringLiteral("state_reg_date"), QStringLiteral("state_reg_date"), kDate);
                Read(row, child, QStringLiteral("ISIN_identifier"), QStringLiteral("ISIN_identifier"), kText, 20);
                ReadIdBlock(row, Child(child, QStringLiteral("proprietary_security_code")),
                            QStringLiteral("proprietary_security_code"), QStringLiteral("ps_issuer"),
                            QStringLiteral("ps_scheme_name"));
                // Set from the security element, which BalanceChildren puts before total, so the
                // units below are added to this security.
                FCalculator.SetSecurityCode(
                    NodeText(At(child, QStringLiteral("proprietary_security_code/id"))).trimmed());
            } else if (name == QLatin1String("total")) {
                // A total without units leaves both the column and the sums alone; with units both
                // get the same number, one for the row and one for the rests.
                if (const xmlNode* units = Child(child, QStringLiteral("units"))) {
                    Read(row, child, QStringLiteral("units"), QStringLiteral("total_quantity"), kNumber);
                    FCalculator.AddUnits(NodeText(units).trimmed());
                }
            } else {
                // The three remaining names of BalanceChildren share this branch and one table,
                // told apart by blocked_category: BLK, FRZ or SPB. A balance with two blocked and
                // one frozen element gives three rows.
                const int blockedId = NextId("ol_blocked_id");
                TRow blockedRow;
                blockedRow.Set(QStringLiteral("ol_blocked_id"), blockedId);
                blockedRow.Set(QStringLiteral("ol_sec_balance_id"), balanceId);
                blockedRow.Set(QStringLiteral("blocked_category"),
                               name == QLatin1String("blocked")  ? QStringLiteral("BLK")
                               : name == QLatin1String("frozen") ? QStringLiteral("FRZ")
                                                                 : QStringLiteral("SPB"));
                Read(blockedRow, child, QStringLiteral("quantity/units"), QStringLiteral("blocked_quantity"), kNumber);
                if (name == QLatin1String("frozen"))
                    Read(blockedRow, child, QStringLiteral("in_doc_num"), QStringLiteral("order_reg_num"));
                if (name == QLatin1String("storage_place_balance"))
                    ReadIdBlock(blockedRow, Child(child, QStringLiteral("storage_place")), QStringLiteral("spb_code"),
                                QStringLiteral("spb_issuer"), QStringLiteral("spb_scheme_name"));
                blocked.push_back(blockedRow);
                for (xmlNode* type = FirstChildElement(child); type; type = NextElement(type)) {
                    if (NodeName(type) != QLatin1String("block_type"))
                        continue;
                    TRow typeRow;
                    const int typeId = NextId("ol_block_type_id");
                    typeRow.Set(QStringLiteral("ol_block_type_id"), typeId);
                    typeRow.Set(QStringLiteral("ol_blocked_id"), blockedId);
                    Read(typeRow, type, QStringLiteral("block_type_code"), QStringLiteral("block_type_code"));
                    Read(typeRow, type, QStringLiteral("narrative"), QStringLiteral("block_type_narrative"));
                    Read(typeRow, type, QStringLiteral("restrictions"), QStringLiteral("restrictions"));
                    // The pledgee comes as "pledgee" or, in later formats, "pledgee_info".
                    const xmlNode* pledgee = Child(type, QStringLiteral("pledgee"));
                    ReadPledgee(typeRow, typeId, pledgee ? pledgee : Child(type, QStringLiteral("pledgee_info")),
                                pledgeeRows);
                    // Added last because ReadPledgee still writes the account, names and address
                    // into typeRow; only rows of their own go to pledgeeRows.
                    blockTypes.push_back(typeRow);
                }
            }
        });
        // The rows are captured by value, for they are locals of a call that has ended when the
        // function runs. The order is parents first: the balance, its blocked rows, their block
        // types, then the pledgees' rows with the table each one names.
        details.push_back([row, blocked, blockTypes, pledgeeRows] {
            row.Insert(QStringLiteral("ol_sec_balances"));
            for (const TRow& blockedRow : blocked)
                blockedRow.Insert(QStringLiteral("ol_blocked"));
            for (const TRow& typeRow : blockTypes)
                typeRow.Insert(QStringLiteral("ol_block_type"));
            for (const auto& [table, pledgeeRow] : pledgeeRows)
                pledgeeRow.Insert(table);
        });
    }

    const int FDocId;
    const QString FAccountCode;
    TAmountCalculator& FCalculator;
    const TRegisterLoadProgress& FProgress;
    TXMLDocHelper FXml;
    int FState = 0;
    // The list that shareholders are put under; set when a list is stored, which the states bring
    // about before any shareholder is added.
    int FRegisterId = 0;
    int FShareholders = 0;
};

} // namespace

void ImportShareholdersXml(const QString& folder, const QString& reference, bool markAccount,
                           const QString& accountCode, const TRegisterLoadProgress& progress)
{
    const QString fileName = QDir(folder).filePath(QStringLiteral("shareholders.xml"));
    // A folder without the file is no error: the call ends with the old lists, rests and mark
    // unchanged.
    if (!QFileInfo::exists(fileName))
        return;
    // The same order as in GetCorpActionIdByReference, so that with a repeated reference the
    // document and the id used later belong to one corporate action.
    const QVariant docId = GetParamValue(
        QStringLiteral("select doc_id from ol_corp_actions where reference = :P0 order by corp_action_id limit 1"),
        {reference});
    if (docId.isNull())
        throw Exception(
            QStringLiteral("Корпоративное действие, имеющее референс КД(КВБ) [%1] не найдено.").arg(reference));
    const auto load = [&] {
        // A load replaces: the old lists go first, those of the account or, when it is empty, all
        // lists of the document. Deletion and load must share one transaction, or a broken file
        // would leave the document without its lists.
        DeleteRegisterLists(docId.toInt(), accountCode);
        TAmountCalculator calculator;
        TRegisterFileReader reader(docId.toInt(), accountCode, calculator, progress);
        // Ids handed out in blocks before are not reused for this file.
        GetCounterList()->ClearCachedCounters();
        // Drives the whole load: ProcessNode stores lists and shareholders while the file is read,
        // and the sums are complete only on return.
        reader.Parse(fileName);
        const int corpActionId = GetCorpActionIdByReference(reference);
        calculator.ApplyToCorpActionRests(corpActionId, accountCode);
        // The mark asks for the register to be loaded, so it is taken away last, once the lists
        // and the rests are stored.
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
