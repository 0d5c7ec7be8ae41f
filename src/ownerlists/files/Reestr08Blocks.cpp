/*
 * Turns one REESTR08 shareholder into XML text from an order's datasets and back into rows.
 * Reading runs through Collect, which walks the children in the sequence Write emits them and
 * gives each group to a member block. Load passes Collect no order and leaves the rows to its
 * caller; Read passes the order, so that balances are matched with its rests, and then hands
 * everything to ReadIntoOwnerList. Writing depends on dataset cursors: the balance loop moves to a
 * row, and the balance block lists the blocked rows shown for it. The header blocks skip the rows
 * and fill datasets directly.
 */
#include "ownerlists/files/Reestr08Blocks.h"

#include "core/data/DataSet.h"
#include "core/data/KVBClientDataSet.h"
#include "core/locks/CounterList.h"
#include "ownerlists/model/DBOrder62.h"
#include "ownerlists/unloader/OwnerListRow.h"
#include "ownerlists/unloader/Order62SetSink.h"
#include "ownerlists/unloader/RowValues.h"
#include "ownerlists/unloader/XmlBlockText.h"
#include "xml/XmlNames.h"

#include <QDate>

namespace {

// A stored quantity that is zero ("0", "0.000", "-0"); an empty one too.
bool ZeroTotalReestr08(const QString& number)
{
    // Any character other than zero, dot, minus or space makes the quantity non-zero, so "0.50"
    // stops at the 5 and gives false. An empty text never enters the loop and gives true.
    for (const QChar c : number)
        if (c != QLatin1Char('0') && c != QLatin1Char('.') && c != QLatin1Char('-') && c != QLatin1Char(' '))
            return false;
    return true;
}

// Walks the children of an element in their order: a group is taken only when
// the current child bears its name.
class TChildWalk
{
public:
    explicit TChildWalk(const xmlNode* parent) : FChild(parent ? FirstChildElement(parent) : nullptr) {}
    // A name that does not match leaves FChild in place, so the next call tries the same child:
    // with children shareholder_id and shareholder_info, Take("account_dtls") gives null and
    // Take("shareholder_info") still succeeds. A match moves on, so a child is handed out once.
    const xmlNode* Take(const char* name)
    {
        if (!FChild || !NodeNameIs(FChild, QLatin1String(name)))
            return nullptr;
        const xmlNode* taken = FChild;
        FChild = NextElement(FChild);
        return taken;
    }
    const xmlNode* Current() const { return FChild; }

private:
    xmlNode* FChild;
};

// The text of a node, trimmed; empty for none.
QString TextAt(const xmlNode* node, const char* path)
{
    return NodeText(NodeAt(node, QLatin1String(path))).trimmed();
}

// A column the dataset lacks reads as empty text instead of failing. The result is trimmed as in
// TextAt, so that padding on either side does not make a file value differ from a stored one.
QString StoredText(const TDataSet& dataSet, const char* field)
{
    const TField* found = dataSet.FindField(QLatin1String(field));
    return found ? found->AsString().trimmed() : QString();
}

} // namespace

ESecBalanceBlockImportError::ESecBalanceBlockImportError() : Exception(SecBalanceMismatchText()) {}

QString SecBalanceMismatchText()
{
    return QStringLiteral("Перечень ценных бумаг не совпадает с указанным в распоряжении.");
}

// --- tax category ---

QString TTaxCategoryBlockREESTR08::Write(const TRowValues& shareholder) const
{
    if (shareholder.Text(QStringLiteral("tax_status_code")).isEmpty() ||
        shareholder.Text(QStringLiteral("tax_exempt_indicator")).isEmpty())
        return QString();
    return XmlElement(QStringLiteral("tax_category"),
                      XmlElement(QStringLiteral("tax_status_code"), shareholder.Xml(QStringLiteral("tax_status_code"))) +
                          XmlElement(QStringLiteral("nonresident_type"), shareholder.Xml(QStringLiteral("nonresident_type"))) +
                          XmlElement(QStringLiteral("tax_exempt_indicator"),
                                     XmlText(YesNoText(shareholder.Text(QStringLiteral("tax_exempt_indicator"))))) +
                          XmlElement(QStringLiteral("narrative"), shareholder.Xml(QStringLiteral("tax_narrative"))));
}

void TTaxCategoryBlockREESTR08::Load(const xmlNode* node, TOwnerListRow& shareholder) const
{
    LoadValue(shareholder, node, QStringLiteral("tax_status_code"), QStringLiteral("tax_status_code"), rkText, 2);
    LoadValue(shareholder, node, QStringLiteral("nonresident_type"), QStringLiteral("nonresident_type"), rkText, 2);
    // Write sends this column through YesNoText, so reading needs the reverse kind, rkYesNo;
    // rkText would keep the file's word in place of the stored flag.
    LoadValue(shareholder, node, QStringLiteral("tax_exempt_indicator"), QStringLiteral("tax_exempt_indicator"), rkYesNo);
    LoadValue(shareholder, node, QStringLiteral("narrative"), QStringLiteral("tax_narrative"), rkText, 120);
}

// --- security balance ---

TSecBalanceBlockREESTR08::TSecBalanceBlockREESTR08(TXMLDocHelper* xml, int orderTypeId, TPARTADVersion version)
    : TXMLBlock(xml, orderTypeId, version), FTotal(xml, orderTypeId, version), FBlocked(xml, orderTypeId, version)
{
}

QString TSecBalanceBlockREESTR08::Write(const TRowValues& balance) const
{
    // A balance without a quantity ends here, before its security or blocked rows are looked at,
    // so its encumbrances are not written either.
    if (ZeroTotalReestr08(balance.Number(QStringLiteral("total_quantity"))))
        return QString();
    const auto text = [&balance](const char* element, const char* column) {
        return XmlElement(QLatin1String(element), balance.Xml(QLatin1String(column)));
    };
    // The currency column is spelled nominal_curency here and in LoadSecurity; both must keep the
    // same spelling, or a stored currency would not be written again.
    const QString security =
        text("security_classification", "security_classification") +
        text("security_classification_CFI", "security_classification_CFI") +
        text("financial_instrument_type", "financial_instrument_type") + text("security_category", "security_category") +
        text("security_type", "security_type") +
        XmlElement(QStringLiteral("nominal_value"),
                   text("ccy_code", "nominal_curency") +
                       XmlElement(QStringLiteral("amount"), balance.Number(QStringLiteral("nominal_value")))) +
        text("state_reg_num", "state_reg_num") + balance.Date(QStringLiteral("state_reg_date"), QStringLiteral("state_reg_date")) +
        text("ISIN_identifier", "ISIN_identifier") +
        XmlElement(QStringLiteral("proprietary_security_code"),
                   WriteIdBlock(balance, QStringLiteral("proprietary_security_code"), QStringLiteral("ps_scheme_name"),
                                QStringLiteral("ps_issuer")));
    QString content = XmlElement(QStringLiteral("security"), security) +
                      XmlElement(QStringLiteral("total"),
                                 FTotal.Write(balance, QStringLiteral("total_quantity"),
                                              QStringLiteral("fraction_denominator"), QStringLiteral("fraction_numerator")));
    // Without an order being written the balance ends after its total. With one, the loop relies
    // on o62Blocked showing just the rows of the balance the caller stands on, since nothing here
    // filters by balance id. It leaves that dataset at its end.
    if (TDBOrder62* order = Order62BeingWritten()) {
        TDataSet& blocked = order->tbl(o62Blocked);
        for (blocked.First(); !blocked.Eof(); blocked.Next())
            content += FBlocked.Write(TRowValues::Current(blocked));
    }
    return content;
}

// Adds the row first and fills it in place, so an element whose first child is not security still
// leaves a row with its new id and the shareholder's id. The returned reference lets Load put the
// total into the same row.
TOwnerListRow& TSecBalanceBlockREESTR08::LoadSecurity(const xmlNode* node, int shareholderId, TOwnerListRows& rows) const
{
    TOwnerListRow& row = rows.Add(QStringLiteral("ol_sec_balances"));
    row.Set(QStringLiteral("ol_sec_balance_id"), NewId(QStringLiteral("ol_sec_balance_id")));
    row.Set(QStringLiteral("ol_shareholder_id"), shareholderId);
    const xmlNode* security = FirstChildElement(node);
    if (!NodeNameIs(security, QStringLiteral("security")))
        return row;
    struct TCut
    {
        const char* path;
        const char* column;
        int limit;
    };
    // These texts are read as rkText in stored loads and merges alike, so a longer one is cut and
    // stops neither: a security_category of six characters keeps four.
    static const TCut kSecurity[] = {
        {"security_classification", "security_classification", 4},
        {"financial_instrument_type", "financial_instrument_type", 4},
        {"security_category", "security_category", 4},
        {"security_classification_CFI", "security_classification_CFI", 35},
        {"security_type", "security_type", 35},
        {"nominal_value/ccy_code", "nominal_curency", 3},
        {"state_reg_num", "state_reg_num", 20},
        {"ISIN_identifier", "ISIN_identifier", 20},
    };
    for (const TCut& cut : kSecurity)
        LoadValue(row, security, QLatin1String(cut.path), QLatin1String(cut.column), rkText, cut.limit);
    LoadValue(row, security, QStringLiteral("nominal_value/amount"), QStringLiteral("nominal_value"), rkNumber);
    LoadValue(row, security, QStringLiteral("state_reg_date"), QStringLiteral("state_reg_date"), rkDate);
    LoadIdBlock(ChildNamed(security, QStringLiteral("proprietary_security_code")), row, QStringLiteral("ps_scheme_name"),
                QStringLiteral("ps_issuer"), QStringLiteral("proprietary_security_code"));
    return row;
}

void TSecBalanceBlockREESTR08::Load(const xmlNode* node, int shareholderId, TOwnerListRows& rows) const
{
    TOwnerListRow& row = LoadSecurity(node, shareholderId, rows);
    // The id is copied out now because FBlocked.Load adds further rows to the same collection; the
    // row reference is not used once the total has been loaded.
    const int id = row.Value(QStringLiteral("ol_sec_balance_id")).toInt();
    TChildWalk walk(node);
    // LoadSecurity has already read this child. Taking it here only moves the walk on; otherwise
    // Take("total") would still face security and return null.
    walk.Take("security");
    FTotal.Load(walk.Take("total"), row, QStringLiteral("fraction_denominator"), QStringLiteral("fraction_numerator"),
                QStringLiteral("total_quantity"));
    // Takes the run of blocked children that follows the total. The first child with another name
    // ends it, and blocked elements beyond that are not read.
    while (const xmlNode* blocked = walk.Take("blocked"))
        FBlocked.Load(blocked, id, rows);
}

void TSecBalanceBlockREESTR08::Read(const xmlNode* node, int shareholderId, TOwnerListRows& rows, TDBOrder62& order,
                                    bool addMissingRests) const
{
    const xmlNode* security = FirstChildElement(node);
    // Unlike Load, a merge adds no row for a balance that does not begin with its security, as
    // there is nothing to compare with the rests.
    if (!NodeNameIs(security, QStringLiteral("security")))
        return;
    if (!addMissingRests)
        CheckAgainstRests(security, order);
    Load(node, shareholderId, rows);
    if (!addMissingRests)
        return;
    const QString code = TextAt(security, "proprietary_security_code/id");
    const QString regNum = TextAt(security, "state_reg_num");
    const QString category = TextAt(security, "security_category");
    const QString classification = TextAt(security, "security_classification");
    // Both calls take the same four values, but AddRestFromDBF has the date between the
    // registration number and the classification; the search does not use the date. left(10) drops
    // a time part, "2012-05-14T00:00:00" becoming "2012-05-14", and an absent date gives an
    // invalid QDate.
    if (!order.FindSecurityFromOrderRest(code, regNum, classification, category))
        order.AddRestFromDBF(code, regNum, QDate::fromString(TextAt(security, "state_reg_date").left(10), Qt::ISODate),
                             classification, category);
}

void TSecBalanceBlockREESTR08::CheckAgainstRests(const xmlNode* security, TDBOrder62& order)
{
    const xmlNode* regNum = ChildNamed(security, QStringLiteral("state_reg_num"));
    if (!regNum)
        throw ESecBalanceBlockImportError();
    // Neither side of this comparison is trimmed, unlike the classification, category and ISIN
    // below, so spaces around a number count.
    const QString number = NodeText(regNum);
    TDataSet& rests = order.tblOrderRest();
    bool found = false;
    // Next is called only on a mismatch, so the loop ends with the cursor on the matching rest,
    // and the checks below read that row. When several rests share the number, the first one
    // decides.
    for (rests.First(); !rests.Eof() && !found; )
        if (rests.FieldByName(QStringLiteral("state_regi")).AsString() == number)
            found = true;
        else
            rests.Next();
    if (!found)
        throw ESecBalanceBlockImportError();
    const TField& restDate = rests.FieldByName(QStringLiteral("reg_date"));
    const QString fileDate = TextAt(security, "state_reg_date");
    // A date missing on either side is accepted. A non-empty file text that is not an ISO date
    // parses to an invalid QDate, which differs from any valid rest date and so raises.
    if (!restDate.IsNull() && !fileDate.isEmpty() &&
        restDate.AsDateTime().date() != QDate::fromString(fileDate.left(10), Qt::ISODate))
        throw ESecBalanceBlockImportError();
    const xmlNode* classification = ChildNamed(security, QStringLiteral("security_classification"));
    // The classification element must be present even when the rest has none stored; an absent
    // security_category, by contrast, reads as empty and matches an empty stored one.
    if (!classification || NodeText(classification).trimmed() != StoredText(rests, "sec_class"))
        throw ESecBalanceBlockImportError();
    if (TextAt(security, "security_category") != StoredText(rests, "sec_cat"))
        throw ESecBalanceBlockImportError();
    const QString restIsin = StoredText(rests, "isin_code");
    const QString fileIsin = TextAt(security, "ISIN_identifier");
    if (!restIsin.isEmpty() && !fileIsin.isEmpty() && restIsin != fileIsin)
        throw ESecBalanceBlockImportError();
}

// --- shareholder ---

TShareholderBlockREESTR08::TShareholderBlockREESTR08(TXMLDocHelper* xml, int orderTypeId, TPARTADVersion version)
    : TXMLBlock(xml, orderTypeId, version), FId(xml, orderTypeId, version), FAccount(xml, orderTypeId, version),
      FParty(xml, orderTypeId, version), FAddress(xml, orderTypeId, version), FContacts(xml, orderTypeId, version),
      FTaxCategory(xml, orderTypeId, version), FBalance(xml, orderTypeId, version)
{
}

TShareholderBlockREESTR08::~TShareholderBlockREESTR08() = default;

QString TShareholderBlockREESTR08::Write(const TRowValues& shareholder) const
{
    const int id = shareholder.Int(QStringLiteral("ol_shareholder_id"));
    const auto text = [&shareholder](const char* element, const char* column) {
        return XmlElement(QLatin1String(element), shareholder.Xml(QLatin1String(column)));
    };
    QString info = XmlElement(QStringLiteral("shareholder_dtls"),
                              FParty.Write(shareholder, QStringLiteral("sh_dtl_code"), QStringLiteral("ogrn"),
                                           QStringLiteral("name"), id, QStringLiteral("O2"),
                                           QStringLiteral("sh_dtl_scheme_name"), QStringLiteral("sh_dtl_issuer")));
    for (const char* column : {"manager_info", "inn", "iin", "ssn", "kpp", "okpo", "okved"})
        info += text(column, column);
    info += shareholder.Date(QStringLiteral("birthday"), QStringLiteral("birthday")) + text("nationality", "nationality") +
            XmlElement(QStringLiteral("postal_name"),
                       text("name", "post_name") + FAddress.Write(shareholder, QStringLiteral("post_country"),
                                                                  QStringLiteral("post_plain"), QStringLiteral("post_address"),
                                                                  QStringLiteral("post_index")));
    // Element names repeat between groups: inn here comes from pay_inn, not from the shareholder's
    // own inn column. Collect reads it relative to bank_prop_rub, which keeps the two apart.
    const QString rub =
        text("pay_name", "pay_name") + text("inn", "pay_inn") +
        XmlElement(QStringLiteral("cash_rub_dtls"),
                   XmlElement(QStringLiteral("account"),
                              FId.Write(shareholder, QStringLiteral("pay_account_code"), QStringLiteral("pacc_scheme_name"),
                                        QStringLiteral("pacc_issuer"))) +
                       text("bank_name", "bank_name") + text("bank_city", "bank_city") + text("ruic", "ruic") +
                       XmlElement(QStringLiteral("bank_corr"),
                                  FId.Write(shareholder, QStringLiteral("bank_corr_code"), QStringLiteral("bc_scheme_name"),
                                            QStringLiteral("bc_issuer")))) +
        text("pay_add_info", "pay_add_info");
    // Collect takes the groups only in this sequence, so a moved group breaks reading back. With
    // tax_category ahead of shareholder_contacts, Take("shareholder_contacts") would fail,
    // tax_category would be taken, and the walk would then stay on the contacts, losing the bank
    // details and the authorization as well.
    return XmlElement(QStringLiteral("shareholder_id"),
                      FId.Write(shareholder, QStringLiteral("shareholder_code"), QStringLiteral("sh_scheme_name"),
                                QStringLiteral("sh_issuer"))) +
           FAccount.Write(QStringLiteral("account_dtls"), shareholder, QStringLiteral("account_code"),
                          QStringLiteral("acc_scheme_name"), QStringLiteral("acc_issuer")) +
           XmlElement(QStringLiteral("shareholder_info"), info) +
           XmlElement(QStringLiteral("shareholder_contacts"), FContacts.Write(shareholder)) +
           FTaxCategory.Write(shareholder) + XmlElement(QStringLiteral("bank_prop_rub"), rub) +
           text("authorization_info", "authorization_info") + WriteBalances();
}

QString TShareholderBlockREESTR08::WriteBalances() const
{
    QString text;
    if (TDBOrder62* order = Order62BeingWritten()) {
        // Moving this cursor selects the balance: FBalance.Write gets the current row's values and
        // then lists the blocked rows the order shows for it. Starting with First makes the result
        // independent of where the cursor stood.
        TDataSet& balances = order->tbl(o62SecBalances);
        for (balances.First(); !balances.Eof(); balances.Next())
            text += XmlElement(QStringLiteral("security_balances"),
                               XmlElement(QStringLiteral("security_balance"), FBalance.Write(TRowValues::Current(balances))));
    }
    return text;
}

// Differs from the base in leaving out the security_balances wrapper. It has to stay in step with
// the BalanceNodes override below, or lists written this way would be read back without balances.
QString TShareholderBlockREESTR08vFRD_07_01::WriteBalances() const
{
    QString text;
    if (TDBOrder62* order = Order62BeingWritten()) {
        TDataSet& balances = order->tbl(o62SecBalances);
        for (balances.First(); !balances.Eof(); balances.Next())
            text += XmlElement(QStringLiteral("security_balance"), Balance().Write(TRowValues::Current(balances)));
    }
    return text;
}

std::vector<const xmlNode*> TShareholderBlockREESTR08::BalanceNodes(const xmlNode* first) const
{
    std::vector<const xmlNode*> nodes;
    // Scans all the remaining siblings and does not stop at a foreign name, so wrappers with other
    // elements between them are all found, in file order. A null first gives an empty list.
    for (const xmlNode* node = first; node; node = NextElement(node))
        if (NodeNameIs(node, QStringLiteral("security_balances"))) {
            // The wrapper holds one balance: a second one inside it is not read.
            const xmlNode* balance = FirstChildElement(node);
            if (NodeNameIs(balance, QStringLiteral("security_balance")))
                nodes.push_back(balance);
        }
    return nodes;
}

std::vector<const xmlNode*> TShareholderBlockREESTR08vFRD_07_01::BalanceNodes(const xmlNode* first) const
{
    std::vector<const xmlNode*> nodes;
    for (const xmlNode* node = first; node; node = NextElement(node))
        if (NodeNameIs(node, QStringLiteral("security_balance")))
            nodes.push_back(node);
    return nodes;
}

void TShareholderBlockREESTR08::Collect(const xmlNode* node, int shareholderId, TOwnerListRow& shareholder,
                                        TOwnerListRows& rows, TDBOrder62* order, bool addMissingRests) const
{
    // The strict limits stop a stored load; a merge cuts every text.
    const int strict = order ? rkText : rkMax;
    shareholder.Set(QStringLiteral("shareholder_category"), QStringLiteral("ADD"));
    TChildWalk walk(node);
    // LoadIdBlock takes scheme, issuer and code, whereas FId.Write takes the code first. All are
    // plain strings, so a swapped pair would compile and fill the wrong columns.
    if (const xmlNode* id = walk.Take("shareholder_id"))
        LoadIdBlock(id, shareholder, QStringLiteral("sh_scheme_name"), QStringLiteral("sh_issuer"),
                    QStringLiteral("shareholder_code"));
    if (const xmlNode* account = walk.Take("account_dtls")) {
        LoadIdBlock(ChildNamed(account, QStringLiteral("account_id")), shareholder, QStringLiteral("acc_scheme_name"),
                    QStringLiteral("acc_issuer"), QStringLiteral("account_code"));
        LoadValue(shareholder, account, QStringLiteral("account_type"), QStringLiteral("account_type"), rkText, 2);
    }
    if (const xmlNode* info = walk.Take("shareholder_info")) {
        // shareholder_dtls counts only as the first child. The values below are looked up by path
        // from shareholder_info, so they load even when the details are absent.
        const xmlNode* details = FirstChildElement(info);
        if (NodeNameIs(details, QStringLiteral("shareholder_dtls")))
            FParty.Load(details, shareholderId, QStringLiteral("ogrn"), QStringLiteral("name"), QStringLiteral("O2"),
                        QStringLiteral("sh_dtl_scheme_name"), QStringLiteral("sh_dtl_issuer"), QStringLiteral("sh_dtl_code"),
                        shareholder, rows);
        struct TCut
        {
            const char* path;
            int limit;
        };
        static const TCut kInfo[] = {{"manager_info", 0}, {"inn", 12}, {"iin", 6},  {"ssn", 0},
                                     {"kpp", 9},          {"okpo", 8}, {"okved", 8}, {"nationality", 120}};
        for (const TCut& cut : kInfo)
            LoadValue(shareholder, info, QLatin1String(cut.path), QLatin1String(cut.path), rkText, cut.limit);
        LoadValue(shareholder, info, QStringLiteral("birthday"), QStringLiteral("birthday"), rkDate);
        // In this method strict applies to this text and to authorization_info: a postal name of
        // 130 characters is cut to 120 in a merge but stops a stored load.
        LoadValue(shareholder, info, QStringLiteral("postal_name/name"), QStringLiteral("post_name"), strict, 120);
        FAddress.Load(NodeAt(info, QStringLiteral("postal_name/address")), shareholder, QStringLiteral("post_plain"),
                      QStringLiteral("post_address"), QStringLiteral("post_index"), QStringLiteral("post_country"));
    }
    if (const xmlNode* contacts = walk.Take("shareholder_contacts"))
        FContacts.Load(contacts, shareholderId, shareholder, rows);
    if (const xmlNode* tax = walk.Take("tax_category"))
        FTaxCategory.Load(tax, shareholder);
    if (const xmlNode* rub = walk.Take("bank_prop_rub")) {
        LoadValue(shareholder, rub, QStringLiteral("pay_name"), QStringLiteral("pay_name"), rkText, 160);
        LoadValue(shareholder, rub, QStringLiteral("inn"), QStringLiteral("pay_inn"), rkText, 21);
        LoadValue(shareholder, rub, QStringLiteral("pay_add_info"), QStringLiteral("pay_add_info"), rkText, 254);
        if (const xmlNode* cash = ChildNamed(rub, QStringLiteral("cash_rub_dtls"))) {
            LoadValue(shareholder, cash, QStringLiteral("bank_name"), QStringLiteral("bank_name"), rkText, 120);
            LoadValue(shareholder, cash, QStringLiteral("bank_city"), QStringLiteral("bank_city"), rkText, 120);
            LoadValue(shareholder, cash, QStringLiteral("ruic"), QStringLiteral("ruic"), rkText, 9);
            LoadIdBlock(ChildNamed(cash, QStringLiteral("account")), shareholder, QStringLiteral("pacc_scheme_name"),
                        QStringLiteral("pacc_issuer"), QStringLiteral("pay_account_code"));
            LoadIdBlock(ChildNamed(cash, QStringLiteral("bank_corr")), shareholder, QStringLiteral("bc_scheme_name"),
                        QStringLiteral("bc_issuer"), QStringLiteral("bank_corr_code"));
        }
    }
    if (const xmlNode* authorization = walk.Take("authorization_info"))
        LoadValue(shareholder, authorization, QString(), QStringLiteral("authorization_info"), strict, 254);
    // Balances are searched from where the walk stopped, so they are found even when a misplaced
    // group held it up. With shareholder_contacts ahead of shareholder_info, the walk takes the
    // contacts and then stays on the info; the later groups are not read, but BalanceNodes passes
    // over them and still collects the balances.
    for (const xmlNode* balance : BalanceNodes(walk.Current())) {
        if (order)
            FBalance.Read(balance, shareholderId, rows, *order, addMissingRests);
        else
            FBalance.Load(balance, shareholderId, rows);
    }
}

void TShareholderBlockREESTR08::Load(const xmlNode* node, int shareholderId, TOwnerListRow& shareholder,
                                     TOwnerListRows& rows) const
{
    Collect(node, shareholderId, shareholder, rows, nullptr, false);
}

void TShareholderBlockREESTR08::Read(const xmlNode* node, int shareholderId, TDBOrder62& order,
                                     bool addMissingRests) const
{
    // These locals hold the whole shareholder until Collect returns. An
    // ESecBalanceBlockImportError from one of his balances discards them, and ReadIntoOwnerList
    // does not run. With addMissingRests, the calls that add rests to the order already happen
    // during Collect.
    TOwnerListRow shareholder{QString()};
    TOwnerListRows rows;
    // Everything is read and checked before the first value reaches the list.
    Collect(node, shareholderId, shareholder, rows, &order, addMissingRests);
    ReadIntoOwnerList(order, order.tblShareholders(), shareholder, rows);
}

// --- the header parts of a merge ---

void TBodyBlockREESTR08::Read(const xmlNode* root, TDataSet& header, const QString& informationIndicatorPath) const
{
    ReadNodeToField(root, header, 0, rkText, QStringLiteral("corporate_action_code"), QStringLiteral("corporate_action_code"));
    ReadNodeToField(root, header, 0, rkDate, QStringLiteral("record_date"), QStringLiteral("record_date"));
    ReadNodeToField(root, header, 0, rkText, QStringLiteral("message_function"), QStringLiteral("message_function"));
    ReadNodeToField(root, header, 0, rkText, QStringLiteral("information_indicator"), informationIndicatorPath);
    // The numbers under doc_link go to the linked_ columns, while TDocLinkBlockREESTR08 fills the
    // unprefixed out_doc_num and in_doc_num; the two pairs must not be mixed up.
    ReadNodeToField(root, header, 254, rkText, QStringLiteral("linked_out_doc_num"), QStringLiteral("doc_link/out_doc_num"));
    ReadNodeToField(root, header, 254, rkText, QStringLiteral("linked_in_doc_num"), QStringLiteral("doc_link/in_doc_num"));
}

void TDocLinkBlockREESTR08::Read(const xmlNode* link, TDataSet& header) const
{
    ReadNodeToField(link, header, 254, rkText, QStringLiteral("out_doc_num"), QStringLiteral("out_doc_num"));
    ReadNodeToField(link, header, 254, rkText, QStringLiteral("in_doc_num"), QStringLiteral("in_doc_num"));
}

void TIssuerBlockREESTR08::Read(const xmlNode* issuer, TDataSet& header) const
{
    ReadNodeToField(issuer, header, 0, rkText, QStringLiteral("issuer_code"), QStringLiteral("id/id"));
    ReadNodeToField(issuer, header, 0, rkText, QStringLiteral("issuer_name"), QStringLiteral("name"));
}

void TAccountBlockREESTR08::Read(const xmlNode* root, TRESTRHeader& header) const
{
    if (!header.AccountHolderTable)
        return;
    TDataSet& holder = *header.AccountHolderTable;
    // One holder row is reused: an empty dataset gets a new row, otherwise the current one is
    // edited. A dataset already in edit or insert state is left in it, so that its pending values
    // stay.
    if (holder.State() != dsEdit && holder.State() != dsInsert)
        holder.IsEmpty() ? holder.Append() : holder.Edit();
    holder.FieldByName(QStringLiteral("person_type")).SetValue(QStringLiteral("D"));
    struct TPath
    {
        const char* path;
        const char* field;
        int limit;
    };
    static const TPath kHolder[] = {
        {"account_dtls/account_type", "D_account_type", 2},
        {"account_dtls/account_id/id", "account_number", 35},
        {"account_holder/name", "D_person_name", 254},
        {"account_holder/ogrn", "ogrn", 13},
        {"account_holder/address/partad/country", "D_country", 2},
        {"account_holder/address/partad/index", "postal_index", 16},
        {"account_holder/address/partad/address", "D_address", 254},
    };
    for (const TPath& path : kHolder)
        ReadNodeToField(root, holder, path.limit, rkText, QLatin1String(path.field), QLatin1String(path.path));
    const xmlNode* kind = NodeAt(root, QStringLiteral("account_holder/individual_or_entity"));
    // With no kind in the file the holder is stored as "LEGL", and the return means that no
    // documents are read, even if entity_reg_dtls elements are present.
    if (!kind) {
        holder.FieldByName(QStringLiteral("firm_or_person")).SetValue(QStringLiteral("LEGL"));
        holder.Post();
        return;
    }
    ReadNodeToField(root, holder, 6, rkText, QStringLiteral("firm_or_person"),
                    QStringLiteral("account_holder/individual_or_entity"));
    // The holder is posted before any document is added; the documents then take its person_dtl_id
    // as their person_id, which ties them to this row.
    holder.Post();
    if (!header.AccountHolderDocumentTable)
        return;
    TDataSet& documents = *header.AccountHolderDocumentTable;
    // Only the text "INDV", once trimmed, selects an individual; every other value takes the
    // entity branch. The test uses the element's own text, not the field, which holds a text cut
    // to 6.
    const bool individual = NodeText(kind).trimmed() == QLatin1String("INDV");
    const xmlNode* holderNode = ChildNamed(root, QStringLiteral("account_holder"));
    std::vector<const xmlNode*> elements;
    if (individual) {
        if (const xmlNode* document = ChildNamed(holderNode, QStringLiteral("individual_document")))
            elements.push_back(document);
    } else {
        for (const xmlNode* document : ChildrenNamed(holderNode, QStringLiteral("entity_reg_dtls")))
            elements.push_back(document);
    }
    const int personId = holder.FieldByName(QStringLiteral("person_dtl_id")).AsInteger();
    for (const xmlNode* document : elements) {
        documents.Append();
        documents.FieldByName(QStringLiteral("person_reg_doc_id"))
            .SetValue(GetCounterList()->GetNextID(QStringLiteral("person_reg_doc_id")));
        documents.FieldByName(QStringLiteral("person_id")).SetValue(personId);
        documents.FieldByName(QStringLiteral("person_type")).SetValue(QStringLiteral("D"));
        // Both kinds fill the same columns from different paths: doc_num comes from doc_num or
        // reg_num, doc_ser from doc_ser or reg_doc_part, doc_date from doc_date or
        // date_of_incorporation.
        const QString typePath = individual ? QStringLiteral("doc_type/individual_document_type_code")
                                            : QStringLiteral("reg_doc_type/entity_reg_doc_type_code");
        ReadNodeToField(document, documents, 4, rkText, QStringLiteral("doc_type"), typePath);
        ReadNodeToField(document, documents, 35, rkText, QStringLiteral("doc_num"),
                        individual ? QStringLiteral("doc_num") : QStringLiteral("reg_num"));
        ReadNodeToField(document, documents, 0, rkDate, QStringLiteral("doc_date"),
                        individual ? QStringLiteral("doc_date") : QStringLiteral("date_of_incorporation"));
        ReadNodeToField(document, documents, 255, rkText, QStringLiteral("org"),
                        individual ? QStringLiteral("org") : QStringLiteral("reg_org"));
        ReadNodeToField(document, documents, 35, rkText, QStringLiteral("doc_ser"),
                        individual ? QStringLiteral("doc_ser") : QStringLiteral("reg_doc_part"));
        ReadNodeToField(document, documents, 60, rkText, QStringLiteral("doc_type_name"),
                        individual ? QStringLiteral("doc_type/narrative") : QStringLiteral("reg_doc_type/narrative"));
        // Entity documents have no path for a place here, so their rows leave doc_place unset.
        if (individual)
            ReadNodeToField(document, documents, 128, rkText, QStringLiteral("doc_place"), QStringLiteral("place"));
        documents.Post();
    }
}
