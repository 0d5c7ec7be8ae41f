/*
 * Moves a sale agreement between its XML file and tranzit_doc_agr_sell, together with its
 * requisite rows, which lie in one of two tables chosen by the settlement kind R or C. The base
 * class does the reading and writing for both kinds; the two derived classes only set the
 * FPropCurr that IsMyFile compares with the file. Columns are matched to elements by name, but the
 * price and the quantity carry a type prefix in the file, which is joined on writing and split off
 * on reading. A load posts the agreement first, then the requisites, and sets order_desc_id last.
 */
#include "unloaders/transit/TranzitDocAgrSellUnloaders.h"

#include "core/data/DBLib.h"
#include "core/data/KvbTable.h"
#include "core/text/StrUtils.h"
#include "xml/LoadExceptions.h"
#include "xml/XMLDocHelper.h"
#include "xml/XmlNames.h"

#include <memory>

namespace {

const QString AgreementRoot = QStringLiteral("TRANZIT_DOC_AGR_SELL");
const QString PropCurrElement = QStringLiteral("PROP_CURR");
const QString PriceElement = QStringLiteral("PRICE");
const QString QuantityElement = QStringLiteral("QUANTITY");

// The agreement of a document's current transit version, with the document's
// number and date and the type prefixes of the price and the quantity.
const QString AgreementSelect = QStringLiteral(
    "select tdas.AGREMENT_CODE, tdas.PROP_CURR, tdas.AGREEMENT_NAME, tdas.AGREEMENT_NUM, tdas.AGREEMENT_DATE, "
    "tdas.WITH_DEPONENT_CODE, tdas.WITH_REPRESENT, tdas.WITH_BASE_ON, tdas.DEP_DEPONENT_CODE, tdas.DEP_REPRESENT, "
    "tdas.DEP_BASE_ON, tdas.SECURITY_CODE, tdas.QUANTITY, tdas.PRICE, tdas.AMMOUNT, tdas.DEAL_PRICE, "
    "tdas.CURRENCY_DEAL, tdas.CURRENCY_SETTLE, tdas.VALUE_DATE, tdas.WITH_DEPONENT_NAME, tdas.WITH_DEPO_ACC_CODE, "
    "tdas.WITH_ACC_OW_CODE, tdas.WITH_SECTION_CODE, tdas.DEP_DEPONENT_NAME, tdas.DEP_DEPO_ACC_CODE, "
    "tdas.DEP_ACC_OW_CODE, tdas.DEP_SECTION_CODE, tdas.ADD_INFO, tdas.DEP_ADDRESS, tdas.DEP_LOCATION, "
    "tdas.WITH_ADDRESS, tdas.WITH_LOCATION, tdas.SEND_TEXT_WITH_DOC, tdas.WITH_INN, tdas.DEP_INN, "
    "tdas.WITH_DEPONENT_FULLNAME, tdas.DEP_DEPONENT_FULLNAME, tdas.WITH_REPR_INN, tdas.DEP_REPR_INN, "
    "tdas.WITH_REPR_DEPONENT_FULLNAME, tdas.DEP_REPR_DEPONENT_FULLNAME, tdas.WITH_REP_ACC_OW_CODE, "
    "tdas.WITH_REP_DEPONENT_NAME, tdas.WITH_REP_DEPO_ACC_CODE, tdas.WITH_REP_SECTION_CODE, tdas.WITH_REP_ADDRESS, "
    "tdas.WITH_REP_LOCATION, tdas.WITH_REP_DEPONENT_CODE, tdas.WITH_REPRESENT_CODE, tdas.DEP_REP_ACC_OW_CODE, "
    "tdas.DEP_REP_DEPONENT_NAME, tdas.DEP_REP_DEPO_ACC_CODE, tdas.DEP_REP_SECTION_CODE, tdas.DEP_REP_ADDRESS, "
    "tdas.DEP_REP_LOCATION, tdas.DEP_REP_DEPONENT_CODE, tdas.DEP_REPRESENT_CODE, d.doc_date, d.doc_num, "
    "tdas.PRICE_TYPE, tdas.QTY_TYPE  from tranzit_doc_agr_sell as tdas, documents as d, tranzit_docs as td "
    "where td.tranzit_doc_id = tdas.tranzit_doc_id  and td.doc_id = d.doc_id  and d.doc_id = :P0  "
    "and td.is_current = 'Y' ");

// The text every agreement carries: the parties agree under the general agreement.
const QString AgreementRules = QStringLiteral(
    "Настоящий договор (далее - Договор) составлен в соответствии с Соглашением, указанныи в п.1 настоящего "
    "договора (далее - Соглашение), действующим на момент подписание договора. Стороны согласились со всем "
    "отношением, вытекающим из Договора, применять условия и принципы Соглашения. Значение полей Договора "
    "определяется в соответствии с п.2 Приложением №1 к настоящему Соглашению.");

// The requisites of a settlement kind: its table and the element of each row.
struct TRequisites
{
    QString table;
    QString element;
};

// The kind is lowered for the table and kept as given for the element: "R" gives "trzt_agr_r_prop"
// and "TRANZIT_AGR_R_PROP". Both callers pass it in upper case.
TRequisites RequisitesOf(const QString& kind)
{
    return {QStringLiteral("trzt_agr_%1_prop").arg(kind.toLower()), QStringLiteral("TRANZIT_AGR_%1_PROP").arg(kind)};
}

// The element's type prefix written in front of the text the element has.
void PrefixText(TXMLDocHelper& doc, const QString& name, const TDataSet& row, const QString& typeColumn)
{
    // Only an element that is already there gets a prefix; none is created for a missing one.
    xmlNodePtr node = doc.NodeByName(doc.Root(), name, 1);
    if (!node)
        return;
    SetNodeText(node, row.FieldByName(typeColumn).AsString() + NodeText(node));
}

// A PRICE or QUANTITY text of the file split into its four-character type
// prefix (when the text has at least four characters and begins above "9",
// that is with a letter) and the rest.
struct TTypedAmountText
{
    QString type;
    QString amount;
};

// Undoes what PrefixText joined: "ABCD12.5" gives the type "ABCD" and the amount "12.5". The split
// relies on the prefix filling exactly four characters.
TTypedAmountText SplitTypedAmount(const QString& text)
{
    // Digits, "-" and "." do not sort above "9", so "1250" or "-3.5" is taken whole as the amount.
    // The length is tested first, which also keeps at(0) off an empty text.
    if (text.size() >= 4 && text.at(0) > QLatin1Char('9'))
        return {text.left(4), text.mid(4)};
    return {QString(), text};
}

} // namespace

TTranzitDocAgrSellUnloader::TTranzitDocAgrSellUnloader(const TUnloaderRegistration& registration)
    : TCustomDocUnloader(registration)
{
    FDocType = AgreementRoot;
    FVersion = QStringLiteral("1");
    // No single body table is named: the methods below write their table names themselves, and the
    // requisites' table depends on the kind.
    FTableName.clear();
    FVersionInRootAttr = false;
}

bool TTranzitDocAgrSellUnloader::IsMyFile(const QString& fileName) const
{
    TXMLDocHelper doc;
    const xmlNodePtr root = ParsedRoot(doc, fileName);
    if (!root)
        return false;
    if (NodeName(root).compare(FDocType, Qt::CaseInsensitive) != 0)
        return false;
    // A file of this root without its settlement kind is no agreement of
    // either kind; the lookup goes on to the other converters.
    const xmlNodePtr propCurr = doc.NodeByName(root, PropCurrElement, 1);
    // FPropCurr comes from the derived class's constructor and is the only thing that tells the
    // two converters apart. The version is not looked at here.
    return propCurr && NodeText(propCurr).compare(FPropCurr, Qt::CaseInsensitive) == 0;
}

void TTranzitDocAgrSellUnloader::UnloadToFile(int docId, const QString& fileName, bool forPrint)
{
    TCustomDocUnloader::UnloadToFile(docId, fileName, forPrint);
    const std::unique_ptr<TKVBQuery> agreement = OpenParamQuery(AgreementSelect, {FDocId});
    // Checked before the XML is built, so nothing is saved for a document whose current transit
    // version has no agreement.
    if (agreement->IsEmpty())
        throw ELoadOrder(QStringLiteral("Не найдены данные в таблице tranzit_doc_agr_sell по Doc_ID = %1").arg(FDocId));

    TXMLDocHelper doc;
    // The lower-case root is still recognised on the way back, because IsMyFile compares the name
    // without regard to letter case.
    doc.PrepareBlank(QStringLiteral("tranzit_doc_agr_sell"), true, false);
    const xmlNodePtr root = doc.Root();
    // price_type and qty_type are among the columns left out, because they do not become elements
    // of their own but go in front of the price and the quantity below.
    doc.AddNodesFromDS(root, *agreement,
                       {QStringLiteral("tranzit_doc_id"), QStringLiteral("file_id"), QStringLiteral("is_current"),
                        QStringLiteral("qty_type"), QStringLiteral("price_type"), QStringLiteral("with_person"),
                        QStringLiteral("dep_person"), QStringLiteral("with_name"), QStringLiteral("dep_name"),
                        QStringLiteral("with_bp_code"), QStringLiteral("dep_bp_code"),
                        QStringLiteral("clearing_org_bp_code"), QStringLiteral("agreed")},
                       true, false);
    doc.AppendChild(root, QStringLiteral("AGREEMENT_RULES"), AgreementRules);
    // Has to come after AddNodesFromDS, which makes the elements, and before the file is saved. A
    // price_type "ABCD" turns the text "12.5" into "ABCD12.5".
    PrefixText(doc, PriceElement, *agreement, QStringLiteral("price_type"));
    PrefixText(doc, QuantityElement, *agreement, QStringLiteral("qty_type"));

    // The kind is read as the file lookup reads it: a lower-case "r" is roubles too.
    const QString kind =
        agreement->FieldByName(QStringLiteral("prop_curr")).AsString().toUpper() == QLatin1String("R") ? QStringLiteral("R")
                                                                                                       : QStringLiteral("C");
    // On writing, a kind other than R is treated as C, whereas LoadFromFile takes only these two
    // and stops at others.
    const TRequisites requisites = RequisitesOf(kind);
    // Sorted by seller_or_buyer, so the parties' elements do not depend on the order in which the
    // rows were stored.
    const std::unique_ptr<TKVBQuery> rows = OpenParamQuery(
        QStringLiteral("select * from %1 where tranzit_doc_id = :P0 order by seller_or_buyer").arg(requisites.table),
        {FTranzitDocId});
    // One element per row. The row's tranzit_doc_id is left out, since LoadFromFile gives the rows
    // the key of the version being loaded.
    for (rows->First(); !rows->Eof(); rows->Next())
        doc.AddNodesFromDS(doc.AppendChild(root, requisites.element), *rows, {QStringLiteral("tranzit_doc_id")}, true);

    doc.RemoveEmptyNodes();
    doc.SaveToFile(fileName, true);
}

void TTranzitDocAgrSellUnloader::LoadFromFile(const QString& fileName, int docId, int tranzitDocId)
{
    TCustomDocUnloader::LoadFromFile(fileName, docId, tranzitDocId);
    const std::unique_ptr<TKVBQuery> agreement =
        OpenParamQuery(QStringLiteral("select * from tranzit_doc_agr_sell where tranzit_doc_id = :P0"), {FTranzitDocId});
    // Opens a new row that is filled from the file below and written by Post; an exception on the
    // way there means Post is not reached.
    agreement->Append();

    TXMLDocHelper doc;
    doc.SetValidateOnParse(false);
    doc.LoadFromFile(fileName, true);
    const xmlNodePtr root = doc.Root();
    // PRICE and QUANTITY are held back because their text may begin with a type and has to be
    // split first. Tranzit_Doc_ID is held back so that the file cannot decide which version the
    // row belongs to.
    doc.ReplDSFromNodes(root, *agreement,
                        {QStringLiteral("Tranzit_Doc_ID"), QStringLiteral("PRICE"), QStringLiteral("QUANTITY")}, true,
                        true);
    agreement->FieldByName(QStringLiteral("tranzit_doc_id")).SetValue(FTranzitDocId);

    // "ABCD12.5" sets price_type to "ABCD" and price to 12.5; a plain "12.5" sets the price alone,
    // and an empty text sets neither.
    const TTypedAmountText price = SplitTypedAmount(doc.GetText(root, PriceElement));
    if (!price.type.isEmpty())
        agreement->FieldByName(QStringLiteral("price_type")).SetAsString(price.type);
    // A price that is no number stops the load, as any column's bad value does.
    if (!price.amount.isEmpty())
        agreement->FieldByName(QStringLiteral("price")).SetValue(StrToFloatEx(price.amount));

    // Without a type the whole text is the quantity, an empty one none.
    const TTypedAmountText quantity = SplitTypedAmount(doc.GetText(root, QuantityElement));
    // "ABCD100" stores the type "ABCD" and the quantity "100", "100" stores the quantity alone,
    // and an empty text clears the column.
    TField& quantityField = agreement->FieldByName(QStringLiteral("quantity"));
    if (!quantity.type.isEmpty())
        agreement->FieldByName(QStringLiteral("qty_type")).SetAsString(quantity.type);
    if (!quantity.amount.isEmpty())
        quantityField.SetAsString(quantity.amount);
    else if (quantity.type.isEmpty())
        quantityField.Clear();
    agreement->Post();

    // The kind as the file lookup reads it: a lower-case "r" is roubles too.
    const QString kind = agreement->FieldByName(QStringLiteral("prop_curr")).AsString().toUpper();
    if (kind != QLatin1String("R") && kind != QLatin1String("C"))
        return;
    const TRequisites requisites = RequisitesOf(kind);
    const std::unique_ptr<TKVBQuery> rows = OpenParamQuery(
        QStringLiteral("select * from %1 where tranzit_doc_id = :P0").arg(requisites.table), {FTranzitDocId});
    // Starts at the first requisites element and moves along its siblings, passing over other
    // names. When there is none the loop does not run, but the update after it is still made.
    for (xmlNodePtr node = doc.NodeByName(root, requisites.element); node; node = NextElement(node)) {
        if (NodeName(node) != requisites.element)
            continue;
        rows->Append();
        doc.ReplDSFromNodes(node, *rows, {}, true, true);
        // Set after the file's values, so the row belongs to the version being loaded even if the
        // element carries a key of its own.
        rows->FieldByName(QStringLiteral("tranzit_doc_id")).SetValue(FTranzitDocId);
        rows->Post();
    }
    // Other kinds have already left the method, so the choice has two outcomes: R gives 86 and C
    // gives 87.
    ExecParamSQL(QStringLiteral("update tranzit_docs set order_desc_id = :P0 where tranzit_doc_id = :P1"),
                 {kind == QLatin1String("R") ? 86 : 87, FTranzitDocId});
}

void TTranzitDocAgrSellUnloader::CopyBody(int, int) {}

// Takes the files whose PROP_CURR is "R" or "r"; the rest of its behaviour is inherited.
TTranzitDocAgrSellRuUnloader::TTranzitDocAgrSellRuUnloader(const TUnloaderRegistration& registration)
    : TTranzitDocAgrSellUnloader(registration)
{
    FPropCurr = QStringLiteral("R");
}

// The same for "C". A file with neither kind is refused by both classes.
TTranzitDocAgrSellCuUnloader::TTranzitDocAgrSellCuUnloader(const TUnloaderRegistration& registration)
    : TTranzitDocAgrSellUnloader(registration)
{
    FPropCurr = QStringLiteral("C");
}
