/*
 * Turns one shareholder of a register list into XML text, and loads the same XML back into pending
 * database rows. Writing joins element texts in a fixed order, taking plain columns from the row
 * passed in and detail rows (phones, exemptions, bank requisites, balances) from the order being
 * written. Loading finds elements by name or path, sets columns of the shareholder's row and adds
 * detail rows that carry his id. LoadListShareholder starts that path: it draws the id, lets one
 * of two blocks fill the rows and then hands them to the sink. The account and balance blocks
 * share one calculator, so the account is loaded first.
 */
#include "ownerlists/unloader/ShareholderBlocks.h"

#include "ownerlists/unloader/CurrencyHolder.h"
#include "ownerlists/unloader/OwnerListRow.h"
#include "ownerlists/unloader/RowValues.h"
#include "ownerlists/unloader/XmlBlockText.h"

#include "core/data/DataSet.h"
#include "core/data/KVBClientDataSet.h"
#include "ownerlists/model/DBOrder62.h"
#include "ownerlists/unloader/ShareholdersXml.h"
#include "xml/XmlNames.h"

namespace {

// Collects the rows of one detail table of the order being written. When no order is being written
// the list is empty, so the loops of the callers add nothing and need no check of their own.
std::vector<TRowValues> ShareholderRows(int set)
{
    TDBOrder62* order = Order62BeingWritten();
    return order ? TRowValues::All(order->tbl(set)) : std::vector<TRowValues>{};
}

// "Y"/"N" as "Yes"/"No", anything else as nothing.
QString StrictYesNo(const QString& flag)
{
    // A stored "X" or an empty flag gives a null string here, whereas YesNoText alone, as the tax
    // block uses it, lets such a value through. Only two fixed words or nothing can come out, so
    // the caller needs no XmlText around the result.
    return flag == QLatin1String("Y") || flag == QLatin1String("N") ? YesNoText(flag) : QString();
}

// Each name is both the XML element and the column, and the order here is the order of the
// elements in the file. Write and Load both run over this array, so an entry added or removed
// changes both directions at once.
const char* const kBankCurrencyColumns[] = {"ow_acc",   "ow_swift",   "ow_acc_n1", "ow_acc_n2", "ow_addr1", "ow_addr2",
                                            "bank_acc_c", "ow_b_swift", "ow_bn_n1",  "ow_bn_n2",  "ow_bn_a1", "ow_bn_a2",
                                            "md_b_swift", "md_bn_n1",   "md_bn_n2",  "md_bn_a1",  "md_bn_a2"};

// The account columns are matched by their whole name, so "ow_acc_n1" is not taken for an account
// and gets 35. The swift columns are matched by their ending: "ow_swift", "ow_b_swift" and
// "md_b_swift" all get 11. A new column of the array falls to 35 unless it fits one of the first
// two tests.
int BankCurrencyLimit(const QString& column)
{
    if (column == QLatin1String("ow_acc") || column == QLatin1String("bank_acc_c"))
        return 34;
    if (column.endsWith(QLatin1String("swift")))
        return 11;
    return 35;
}

} // namespace

// --- the account ---

TAccountDtls::TAccountDtls(TXMLDocHelper* xml, int orderTypeId, TPARTADVersion version)
    : TXMLBlock(xml, orderTypeId, version), FId(xml, orderTypeId, version)
{
}

QString TAccountDtls::Write(const QString& elementName, const TRowValues& row, const QString& idField,
                            const QString& schemeField, const QString& issuerField) const
{
    const bool withSection = AccountWithSection() && elementName == QLatin1String("account_dtls") &&
                             row.Has(QStringLiteral("account_code")) && idField == QLatin1String("account_code");
    // Both calls give only the content of account_id. The wrapping element and account_type are
    // the same for either form, so a change to the id's form belongs in this choice alone.
    const QString id = withSection ? WriteAccountIdWithSection(row, idField, schemeField, issuerField)
                                   : FId.Write(row, idField, schemeField, issuerField);
    return XmlElement(elementName, XmlElement(QStringLiteral("account_id"), id) +
                                       XmlElement(QStringLiteral("account_type"), row.Xml(QStringLiteral("account_type"))));
}

// Works like Load, but fills the fields of a data set instead of a pending row, and never splits a
// section off the id. Without a node neither the data set nor the calculator is touched.
void TAccountDtls::Read(const xmlNode* node, TDataSet& dataSet, const QString& schemeField, const QString& issuerField,
                        const QString& idField) const
{
    if (!node)
        return;
    ReadIdBlockToFields(ChildNamed(node, QStringLiteral("account_id")), dataSet, schemeField, issuerField, idField);
    ReadNodeToField(node, dataSet, 2, rkText, QStringLiteral("account_type"), QStringLiteral("account_type"));
    // The calculator compares the type with exact codes such as "01", so spaces or line breaks
    // around the text in the file have to go first: " 01 " must arrive as "01".
    if (FCalculator)
        FCalculator->SetAccountType(NodeText(ChildNamed(node, QStringLiteral("account_type"))).trimmed());
}

void TAccountDtls::Load(const xmlNode* node, TOwnerListRow& row, const QString& schemeColumn,
                        const QString& issuerColumn, const QString& idColumn) const
{
    if (!node)
        return;
    const xmlNode* account = ChildNamed(node, QStringLiteral("account_id"));
    // The document's own account and a shareholder's account use the same element name, so only
    // the parent tells them apart. An account_dtls under a shareholder takes the plain branch even
    // in a version that has sections.
    if (AccountWithSection() && NodeNameIs(node->parent, QStringLiteral("REGISTER_OF_SHAREHOLDERS")))
        LoadAccountIdWithSection(account, row, schemeColumn, issuerColumn, idColumn);
    else
        LoadIdBlock(account, row, schemeColumn, issuerColumn, idColumn);
    LoadValue(row, node, QStringLiteral("account_type"), QStringLiteral("account_type"), rkMax, 2);
    // Units counted after this call are sorted by this type until another account sets a new one.
    // The balances of an account must therefore be loaded after it.
    if (FCalculator)
        FCalculator->SetAccountType(NodeText(ChildNamed(node, QStringLiteral("account_type"))).trimmed());
}

// --- contacts, taxes, currency requisites ---

QString TPartyContactsBlock::Write(const TRowValues& shareholder) const
{
    // The phones come from the detail table of the order being written, not from the argument; the
    // shareholder's row supplies only the e-mail, which follows all the phones.
    QString text;
    for (const TRowValues& phone : ShareholderRows(o62Phones))
        text += XmlElement(QStringLiteral("phone_or_fax"),
                           XmlElement(QStringLiteral("phone_num"), phone.Xml(QStringLiteral("phone_num"))) +
                               XmlElement(QStringLiteral("phone_type"), phone.Xml(QStringLiteral("phone_type"))));
    return text + XmlElement(QStringLiteral("e_mail"), shareholder.Xml(QStringLiteral("email")));
}

// Splits the contacts over two places: every phone_or_fax becomes a new row of its own, while the
// single e-mail goes into the "email" column of the shareholder's row.
void TPartyContactsBlock::Load(const xmlNode* node, int shareholderId, TOwnerListRow& shareholder,
                               TOwnerListRows& rows) const
{
    for (const xmlNode* phone : ChildrenNamed(node, QStringLiteral("phone_or_fax"))) {
        TOwnerListRow& row = rows.Add(QStringLiteral("phones"));
        row.Set(QStringLiteral("phone_id"), NewId(QStringLiteral("phone_id")));
        // The phones table is tied to its owner by the id together with the person type. "O2" is
        // the same type the party block and the bank requisites are given here, so these values
        // must change together.
        row.Set(QStringLiteral("person_id"), shareholderId);
        row.Set(QStringLiteral("person_type"), QStringLiteral("O2"));
        LoadValue(row, phone, QStringLiteral("phone_type"), QStringLiteral("phone_type"));
        LoadValue(row, phone, QStringLiteral("phone_num"), QStringLiteral("phone_num"), rkText, 30);
    }
    LoadValue(shareholder, node, QStringLiteral("e_mail"), QStringLiteral("email"));
}

QString TTaxExemptBlock::Write(const TRowValues& exempt) const
{
    return XmlElement(
        QStringLiteral("tax_exempt"),
        XmlElement(QStringLiteral("tax_document"),
                   XmlElement(QStringLiteral("tax_document_type_code"), exempt.Xml(QStringLiteral("tax_document_type_code"))) +
                       XmlElement(QStringLiteral("narrative"), exempt.Xml(QStringLiteral("narrative")))) +
            XmlElement(QStringLiteral("comment"), exempt.Xml(QStringLiteral("comment"))));
}

// Adds a row for each tax_exempt element it is called with, even one without children. This
// differs from the currency requisites, where an empty element leaves no row.
void TTaxExemptBlock::Load(const xmlNode* node, int shareholderId, TOwnerListRows& rows) const
{
    TOwnerListRow& row = rows.Add(QStringLiteral("ol_tax_exempts"));
    row.Set(QStringLiteral("ol_tax_exempt_id"), NewId(QStringLiteral("ol_tax_exempt_id")));
    row.Set(QStringLiteral("ol_shareholder_id"), shareholderId);
    // The slash leads down a level: the code and this narrative sit inside tax_document, while the
    // comment further down is a direct child of tax_exempt.
    LoadValue(row, node, QStringLiteral("tax_document/tax_document_type_code"), QStringLiteral("tax_document_type_code"),
              rkMax, 4);
    LoadValue(row, node, QStringLiteral("tax_document/narrative"), QStringLiteral("narrative"), rkMax, 254);
    LoadValue(row, node, QStringLiteral("comment"), QStringLiteral("comment"), rkMax, 254);
}

TTaxCategoryBlock::TTaxCategoryBlock(TXMLDocHelper* xml, int orderTypeId, TPARTADVersion version)
    : TXMLBlock(xml, orderTypeId, version), FExempt(xml, orderTypeId, version)
{
}

QString TTaxCategoryBlock::Write(const TRowValues& shareholder) const
{
    // The exemption flag is read with Text, since YesNoText has to see the stored value. The
    // result then passes through XmlText, because a flag other than "Y" or "N" comes out unchanged
    // and may hold characters that XML reserves.
    QString text = XmlElement(QStringLiteral("tax_status_code"), shareholder.Xml(QStringLiteral("tax_status_code"))) +
                   XmlElement(QStringLiteral("nonresident_type"), shareholder.Xml(QStringLiteral("nonresident_type"))) +
                   XmlElement(QStringLiteral("tax_exempt_indicator"),
                              XmlText(YesNoText(shareholder.Text(QStringLiteral("tax_exempt_indicator"))))) +
                   XmlElement(QStringLiteral("narrative"), shareholder.Xml(QStringLiteral("tax_narrative")));
    for (const TRowValues& exempt : ShareholderRows(o62TaxExempts))
        text += FExempt.Write(exempt);
    return XmlElement(QStringLiteral("tax_category"), text);
}

// The category's own values land in the shareholder's row, and each tax_exempt child becomes a
// separate row under the same id. The element called "narrative" is kept as "tax_narrative" here,
// unlike the narrative of an exemption, which keeps its name in its own table.
void TTaxCategoryBlock::Load(const xmlNode* node, int shareholderId, TOwnerListRow& shareholder,
                             TOwnerListRows& rows) const
{
    LoadValue(shareholder, node, QStringLiteral("tax_status_code"), QStringLiteral("tax_status_code"), rkText, 2);
    LoadValue(shareholder, node, QStringLiteral("nonresident_type"), QStringLiteral("nonresident_type"), rkText, 2);
    // The indicator goes out as stored when it is neither "Y" nor "N", so it
    // comes back so: a file read and written again keeps it.
    LoadValue(shareholder, node, QStringLiteral("tax_exempt_indicator"), QStringLiteral("tax_exempt_indicator"), rkFlag,
              3);
    LoadValue(shareholder, node, QStringLiteral("narrative"), QStringLiteral("tax_narrative"), rkText, 254);
    for (const xmlNode* exempt : ChildrenNamed(node, QStringLiteral("tax_exempt")))
        FExempt.Load(exempt, shareholderId, rows);
}

QString TBankPropCurrBlock::Write(const TRowValues& bankProp) const
{
    // Two elements stand outside the shared array because their columns are named differently:
    // ccy_code comes from currency_c and opens the block, add_info comes from bp_add_info and
    // closes it.
    QString text = XmlElement(QStringLiteral("ccy_code"), bankProp.Xml(QStringLiteral("currency_c")));
    for (const char* column : kBankCurrencyColumns)
        text += XmlElement(QLatin1String(column), bankProp.Xml(QLatin1String(column)));
    return XmlElement(QStringLiteral("bank_prop_curr"),
                      text + XmlElement(QStringLiteral("add_info"), bankProp.Xml(QStringLiteral("bp_add_info"))));
}

void TBankPropCurrBlock::Load(const xmlNode* node, int shareholderId, TOwnerListRows& rows) const
{
    // A missing element, an empty one and one holding only text all end here, before a row is
    // added or an id is drawn from the counter.
    if (!node || !FirstChildElement(node))
        return;
    TOwnerListRow& row = rows.Add(QStringLiteral("bank_props"));
    row.Set(QStringLiteral("bank_prop_id"), NewId(QStringLiteral("bank_prop_id")));
    row.Set(QStringLiteral("person_id"), shareholderId);
    row.Set(QStringLiteral("person_type"), QStringLiteral("O2"));
    // A shareholder of a list is no person of the directory: the directory's
    // codes stay empty texts, which the columns must hold.
    row.Set(QStringLiteral("person_code"), QString(QLatin1String("")));
    row.Set(QStringLiteral("proper_cod"), QString(QLatin1String("")));
    row.Set(QStringLiteral("prop_curr"), QStringLiteral("C"));
    LoadValue(row, node, QStringLiteral("ccy_code"), QStringLiteral("currency_c"), rkText, 3);
    // The first currency met in the file becomes the document's.
    TCurrencyHolder& currency = GetCurrencyHolder();
    // This has to follow the loading of currency_c just above. The holder is shared by all
    // shareholders, so once it is initialized with, say, "USD", a later shareholder with "EUR"
    // keeps "EUR" in his own row and leaves the document's currency alone.
    if (!currency.Initialized() && row.Has(QStringLiteral("currency_c")))
        currency.SetCurrencyCode(row.Value(QStringLiteral("currency_c")).toString());
    // Each column gets its own limit from BankCurrencyLimit, for example 34 for "bank_acc_c", 11
    // for "md_b_swift" and 35 for "md_bn_a1".
    for (const char* column : kBankCurrencyColumns)
        LoadValue(row, node, QLatin1String(column), QLatin1String(column), rkText, BankCurrencyLimit(QLatin1String(column)));
    LoadValue(row, node, QStringLiteral("add_info"), QStringLiteral("bp_add_info"), rkText, 254);
}

// --- removed shareholder ---

TShareholderIDBlock::TShareholderIDBlock(TXMLDocHelper* xml, int orderTypeId, TPARTADVersion version)
    : TXMLBlock(xml, orderTypeId, version), FId(xml, orderTypeId, version), FParty(xml, orderTypeId, version)
{
    // Set once for the life of the block, so it holds for both Write and Load. The party block
    // inside TShareholderBlock is a separate object and stays in its full form.
    FParty.SetIdentityOnly(true);
}

// Answers the id and the party text side by side without an enclosing element, so the caller has
// to supply it. The two parts use different columns: shareholder_code with the "sh_" scheme and
// issuer, then sh_dtl_code with the "sh_dtl_" ones.
QString TShareholderIDBlock::Write(const TRowValues& shareholder) const
{
    const int id = shareholder.Int(QStringLiteral("ol_shareholder_id"));
    return FId.Write(shareholder, QStringLiteral("shareholder_code"), QStringLiteral("sh_scheme_name"),
                     QStringLiteral("sh_issuer")) +
           FParty.Write(shareholder, QStringLiteral("sh_dtl_code"), QStringLiteral("ogrn"), QStringLiteral("name"), id,
                        QStringLiteral("O2"), QStringLiteral("sh_dtl_scheme_name"), QStringLiteral("sh_dtl_issuer"));
}

// The same id is stored twice, as shareholder_code and as sh_dtl_code, each with its own scheme
// and issuer columns. No account, tax or balance is looked for, and no calculator takes part, so a
// removed holder adds nothing to the sums.
void TShareholderIDBlock::Load(const xmlNode* node, int shareholderId, TOwnerListRow& shareholder,
                               TOwnerListRows& rows) const
{
    shareholder.Set(QStringLiteral("shareholder_category"), QStringLiteral("DEL"));
    LoadIdBlock(node, shareholder, QStringLiteral("sh_scheme_name"), QStringLiteral("sh_issuer"),
                QStringLiteral("shareholder_code"));
    // The identity part is the party block of the shareholder, whose first
    // id this element's id is as well.
    LoadIdBlock(node, shareholder, QStringLiteral("sh_dtl_scheme_name"), QStringLiteral("sh_dtl_issuer"),
                QStringLiteral("sh_dtl_code"));
    FParty.Load(node, shareholderId, QStringLiteral("ogrn"), QStringLiteral("name"), QStringLiteral("O2"),
                QStringLiteral("sh_dtl_scheme_name"), QStringLiteral("sh_dtl_issuer"), QStringLiteral("sh_dtl_code"),
                shareholder, rows);
}

// --- shareholder ---

TShareholderBlock::TShareholderBlock(TXMLDocHelper* xml, int orderTypeId, TPARTADVersion version)
    : TXMLBlock(xml, orderTypeId, version), FId(xml, orderTypeId, version), FAccount(xml, orderTypeId, version),
      FParty(xml, orderTypeId, version), FAddress(xml, orderTypeId, version), FContacts(xml, orderTypeId, version),
      FTaxCategory(xml, orderTypeId, version), FBalance(xml, orderTypeId, version),
      FBankPropCurr(xml, orderTypeId, version)
{
}

// Both blocks must get the same object: the account block tells it the account type under which
// the amounts are then sorted. The account block keeps the bare pointer and does not own it, so
// the calculator has to outlive the loading.
void TShareholderBlock::SetCalculator(TAmountCalculator* calculator)
{
    FAccount.SetCalculator(calculator);
    FBalance.SetCalculator(calculator);
}

QString TShareholderBlock::Write(const TRowValues& shareholder) const
{
    const int id = shareholder.Int(QStringLiteral("ol_shareholder_id"));
    // Element and column are named separately because they often differ: text("inn", "pay_inn")
    // fills the payer's inn from pay_inn, while the shareholder's own inn comes from the column of
    // that name.
    const auto text = [&shareholder](const char* element, const char* column) {
        return XmlElement(QLatin1String(element), shareholder.Xml(QLatin1String(column)));
    };
    QString info = XmlElement(QStringLiteral("shareholder_dtls"),
                              FParty.Write(shareholder, QStringLiteral("sh_dtl_code"), QStringLiteral("ogrn"),
                                           QStringLiteral("name"), id, QStringLiteral("O2"),
                                           QStringLiteral("sh_dtl_scheme_name"), QStringLiteral("sh_dtl_issuer")));
    // For these the element and the column share one name. The order of the list is the order of
    // the elements in shareholder_info, so a new name must be put where the file expects it.
    for (const char* column : {"manager_info", "inn", "iin", "ssn", "kpp", "okpo", "okved"})
        info += text(column, column);
    info += shareholder.Date(QStringLiteral("birthday"), QStringLiteral("birthday")) + text("nationality", "nationality") +
            text("add_info", "add_info") +
            XmlElement(QStringLiteral("postal_name"),
                       text("name", "post_name") + FAddress.Write(shareholder, QStringLiteral("post_country"),
                                                                  QStringLiteral("post_plain"), QStringLiteral("post_address"),
                                                                  QStringLiteral("post_index")));
    // The payment account and the correspondent account are both written by the id block, each
    // with its own code, scheme and issuer columns. FId.Write takes the code first and the issuer
    // last, while LoadIdBlock takes the code last; all are strings, so a mix-up would still
    // compile.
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
    // Only the first row is written. With no row at all the bank_prop_curr element is left out
    // altogether, instead of being written empty.
    const std::vector<TRowValues> bankProps = ShareholderRows(o62BankProps);
    // The order of these terms is the order of the children in the file. Load finds them by name
    // and would not notice a swap, so reading a file back does not prove the order right.
    QString content =
        XmlElement(QStringLiteral("shareholder_id"),
                   FId.Write(shareholder, QStringLiteral("shareholder_code"), QStringLiteral("sh_scheme_name"),
                             QStringLiteral("sh_issuer"))) +
        FAccount.Write(QStringLiteral("account_dtls"), shareholder, QStringLiteral("account_code"),
                       QStringLiteral("acc_scheme_name"), QStringLiteral("acc_issuer")) +
        XmlElement(QStringLiteral("shareholder_info"), info) +
        XmlElement(QStringLiteral("shareholder_contacts"), FContacts.Write(shareholder)) + FTaxCategory.Write(shareholder) +
        XmlElement(QStringLiteral("bank_prop_rub"), rub) +
        (bankProps.empty() ? QString() : FBankPropCurr.Write(bankProps.front())) +
        text("authorization_info", "authorization_info") +
        XmlElement(QStringLiteral("payment_from_nominee"),
                   StrictYesNo(shareholder.Text(QStringLiteral("payment_from_nominee")))) +
        XmlElement(QStringLiteral("dornel_add_info"),
                   text("sec_name", "short_name") + text("own_status", "zq_own_status") + text("tax_type", "zq_tax_type") +
                       text("pay_type", "zq_pay_type") + text("acc_type", "zq_acc_type") +
                       text("gendr_indicator", "gendr_indicator"));
    if (TDBOrder62* order = Order62BeingWritten()) {
        TDataSet& balances = order->tbl(o62SecBalances);
        // Walks the table itself rather than a collected list, so the table stands on the balance
        // being written during each call and is left at its end. Each balance gets its own
        // security_balances element: two balances give two of them, which is the form Load
        // expects.
        for (balances.First(); !balances.Eof(); balances.Next())
            content += XmlElement(QStringLiteral("security_balances"), FBalance.Write(TRowValues::Current(balances)));
    }
    return content;
}

// Sections that may be absent are tested before they are read; a missing one leaves its columns
// unset and adds no detail rows. The shareholder's row is filled throughout, even after other
// blocks have added rows to the same collection.
void TShareholderBlock::Load(const xmlNode* node, int shareholderId, TOwnerListRow& shareholder,
                             TOwnerListRows& rows) const
{
    shareholder.Set(QStringLiteral("shareholder_category"), QStringLiteral("ADD"));
    // Each child is found by its name, so that one out of the usual order
    // (a comment before the shareholder's details) loses nothing.
    LoadIdBlock(ChildNamed(node, QStringLiteral("shareholder_id")), shareholder, QStringLiteral("sh_scheme_name"),
                QStringLiteral("sh_issuer"), QStringLiteral("shareholder_code"));
    // Must stay ahead of the balances at the end of this method, since it gives the calculator the
    // account type by which their units are sorted.
    FAccount.Load(ChildNamed(node, QStringLiteral("account_dtls")), shareholder, QStringLiteral("acc_scheme_name"),
                  QStringLiteral("acc_issuer"), QStringLiteral("account_code"));
    if (const xmlNode* info = ChildNamed(node, QStringLiteral("shareholder_info"))) {
        FParty.Load(ChildNamed(info, QStringLiteral("shareholder_dtls")), shareholderId, QStringLiteral("ogrn"),
                    QStringLiteral("name"), QStringLiteral("O2"), QStringLiteral("sh_dtl_scheme_name"),
                    QStringLiteral("sh_dtl_issuer"), QStringLiteral("sh_dtl_code"), shareholder, rows);
        struct TCut
        {
            // Serves as the element below shareholder_info and as the column, so only pairs with
            // equal names fit this table.
            const char* path;
            int limit;
        };
        static const TCut kInfo[] = {{"manager_info", 0}, {"inn", 21}, {"iin", 6},  {"ssn", 0},
                                     {"kpp", 9},          {"okpo", 8}, {"okved", 8}, {"nationality", 254},
                                     {"add_info", 254}};
        for (const TCut& cut : kInfo)
            LoadValue(shareholder, info, QLatin1String(cut.path), QLatin1String(cut.path), rkText, cut.limit);
        // Kept out of the table because it is read as a date, not as text; the postal name follows
        // separately because its column has another name.
        LoadValue(shareholder, info, QStringLiteral("birthday"), QStringLiteral("birthday"), rkDate);
        LoadValue(shareholder, info, QStringLiteral("postal_name/name"), QStringLiteral("post_name"), rkMax, 254);
        // The country comes last here but first in FAddress.Write. All four are column names of
        // the same type, so copying the order from one call to the other would mix up the address
        // without any compiler error.
        FAddress.Load(NodeAt(info, QStringLiteral("postal_name/address")), shareholder, QStringLiteral("post_plain"),
                      QStringLiteral("post_address"), QStringLiteral("post_index"), QStringLiteral("post_country"));
    }
    if (const xmlNode* contacts = ChildNamed(node, QStringLiteral("shareholder_contacts")))
        FContacts.Load(contacts, shareholderId, shareholder, rows);
    if (const xmlNode* tax = ChildNamed(node, QStringLiteral("tax_category")))
        FTaxCategory.Load(tax, shareholderId, shareholder, rows);
    if (const xmlNode* rub = ChildNamed(node, QStringLiteral("bank_prop_rub"))) {
        LoadValue(shareholder, rub, QStringLiteral("pay_name"), QStringLiteral("pay_name"), rkText, 160);
        // Goes to pay_inn, so that it does not overwrite the shareholder's own inn loaded from
        // shareholder_info.
        LoadValue(shareholder, rub, QStringLiteral("inn"), QStringLiteral("pay_inn"), rkText, 21);
        LoadIdBlock(NodeAt(rub, QStringLiteral("cash_rub_dtls/account")), shareholder, QStringLiteral("pacc_scheme_name"),
                    QStringLiteral("pacc_issuer"), QStringLiteral("pay_account_code"));
        LoadValue(shareholder, rub, QStringLiteral("cash_rub_dtls/bank_name"), QStringLiteral("bank_name"), rkText, 120);
        LoadValue(shareholder, rub, QStringLiteral("cash_rub_dtls/bank_city"), QStringLiteral("bank_city"), rkText, 120);
        LoadValue(shareholder, rub, QStringLiteral("cash_rub_dtls/ruic"), QStringLiteral("ruic"), rkText, 9);
        LoadIdBlock(NodeAt(rub, QStringLiteral("cash_rub_dtls/bank_corr")), shareholder, QStringLiteral("bc_scheme_name"),
                    QStringLiteral("bc_issuer"), QStringLiteral("bank_corr_code"));
        LoadValue(shareholder, rub, QStringLiteral("pay_add_info"), QStringLiteral("pay_add_info"), rkText, 254);
    }
    // Needs no test around it, as the block itself returns on a missing element. Only one
    // bank_prop_curr is taken per shareholder, just as Write puts out one.
    FBankPropCurr.Load(ChildNamed(node, QStringLiteral("bank_prop_curr")), shareholderId, rows);
    LoadValue(shareholder, node, QStringLiteral("authorization_info"), QStringLiteral("authorization_info"), rkMax, 254);
    // Read as another kind than tax_exempt_indicator, in line with writing, where this flag goes
    // through StrictYesNo and so never leaves with a value other than Yes, No or nothing.
    LoadValue(shareholder, node, QStringLiteral("payment_from_nominee"), QStringLiteral("payment_from_nominee"), rkYesNo);
    // "comment" is accepted and not kept.
    if (const xmlNode* dornel = ChildNamed(node, QStringLiteral("dornel_add_info"))) {
        // The names in the file and in the table differ for most of these: sec_name is kept as
        // short_name, and four others carry the prefix "zq_" in the table. The pairs must match
        // those in Write.
        LoadValue(shareholder, dornel, QStringLiteral("sec_name"), QStringLiteral("short_name"));
        LoadValue(shareholder, dornel, QStringLiteral("own_status"), QStringLiteral("zq_own_status"), rkText, 6);
        LoadValue(shareholder, dornel, QStringLiteral("tax_type"), QStringLiteral("zq_tax_type"));
        LoadValue(shareholder, dornel, QStringLiteral("pay_type"), QStringLiteral("zq_pay_type"), rkText, 9);
        LoadValue(shareholder, dornel, QStringLiteral("acc_type"), QStringLiteral("zq_acc_type"), rkText, 8);
        LoadValue(shareholder, dornel, QStringLiteral("gendr_indicator"), QStringLiteral("gendr_indicator"), rkText, 8);
    }
    // The element repeats, and one security_balance is taken from each. One without that child is
    // passed over and leaves no row.
    for (const xmlNode* balances : ChildrenNamed(node, QStringLiteral("security_balances")))
        if (const xmlNode* balance = ChildNamed(balances, QStringLiteral("security_balance")))
            FBalance.Load(balance, shareholderId, rows);
}

int LoadListShareholder(const xmlNode* node, bool removed, int registerId, const TShareholderBlock& added,
                         const TShareholderIDBlock& removedBlock, TOwnerListRowSink& sink)
{
    // Drawn before anything is loaded, because the detail rows need the id of their owner while
    // they are being built.
    const int id = TXMLBlock::NewId(QStringLiteral("ol_shareholder_id"));
    TOwnerListRows rows;
    // Added first, so that the shareholder's row precedes the rows that refer to it. The blocks go
    // on writing through this reference after adding rows of their own, so TOwnerListRows must not
    // move its existing rows when it grows.
    TOwnerListRow& shareholder = rows.Add(QStringLiteral("ol_shareholders"));
    shareholder.Set(QStringLiteral("ol_register_id"), registerId);
    shareholder.Set(QStringLiteral("ol_shareholder_id"), id);
    if (removed)
        removedBlock.Load(node, id, shareholder, rows);
    else
        added.Load(node, id, shareholder, rows);
    // The sink sees nothing until the whole shareholder is loaded. If a block throws on a bad
    // value, none of his rows have been passed on.
    rows.PutInto(sink);
    return id;
}
