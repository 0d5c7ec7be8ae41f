/*
 * Writes and loads the details of a party: its ids, address, and registration and identity
 * documents. TPartyDtlsBlock drives the smaller blocks, and individual_or_entity decides which
 * document blocks take part. Writing gathers rows from the owner list being written or from the
 * database and returns XML text. Loading sets single values in the caller's row and adds new rows
 * for further ids and documents, tied to the party by person_id and person_type. Read runs the
 * same Load on a scratch row before it touches the datasets.
 */
#include "ownerlists/unloader/PartyBlocks.h"

#include "ownerlists/unloader/Order62SetSink.h"
#include "ownerlists/unloader/OwnerListRow.h"
#include "ownerlists/unloader/RowValues.h"
#include "ownerlists/unloader/XmlBlockText.h"

#include "core/data/DBLib.h"
#include "core/data/KVBClientDataSet.h"
#include "core/data/KvbTable.h"
#include "ownerlists/model/DBOrder62.h"
#include "xml/XmlNames.h"

#include <memory>

namespace {

// For kind O2, while an owner list is being written, the rows are those its dataset shows at that
// moment; owner is not looked at, so the dataset must already stand on the right party. In other
// cases the database is asked, and ordering by the key keeps the output order stable.
std::vector<TRowValues> PersonRows(int set, const QString& table, const QString& key, const QString& personKind,
                                   int owner)
{
    TDBOrder62* order = Order62BeingWritten();
    if (order && personKind == QLatin1String("O2"))
        return TRowValues::All(order->tbl(set));
    // Table and key names cannot be bound as parameters, so they go into the text and must be
    // fixed names from the code; owner and kind are bound.
    const std::unique_ptr<TKVBQuery> query =
        OpenParamQuery(QStringLiteral("select * from %1 where person_id = :P0 and person_type = :P1 order by %2")
                           .arg(table, key),
                       {owner, personKind}, {ftInteger, ftString});
    return TRowValues::All(*query);
}

// Serves both entities and individuals, with name as the outer element. The stored doc_date goes
// out as date_of_incorporation here, while identity documents keep the name doc_date.
QString RegistrationDocument(const QString& name, const TRowValues& document)
{
    return XmlElement(name,
                      XmlElement(QStringLiteral("reg_doc_type"),
                                 XmlElement(QStringLiteral("entity_reg_doc_type_code"), document.Xml(QStringLiteral("doc_type"))) +
                                     XmlElement(QStringLiteral("narrative"), document.Xml(QStringLiteral("doc_type_name")))) +
                          XmlElement(QStringLiteral("reg_num"), document.Xml(QStringLiteral("doc_num"))) +
                          XmlElement(QStringLiteral("reg_doc_part"), document.Xml(QStringLiteral("doc_ser"))) +
                          document.Date(QStringLiteral("doc_date"), QStringLiteral("date_of_incorporation")) +
                          XmlElement(QStringLiteral("reg_org"), document.Xml(QStringLiteral("org"))));
}

// Sets the id and the two owner columns by which PersonRows later selects; the callers add only
// what they read from the element.
TOwnerListRow& NewDocumentRow(TOwnerListRows& rows, int owner, const QString& personKind)
{
    TOwnerListRow& row = rows.Add(QStringLiteral("person_reg_docs"));
    row.Set(QStringLiteral("person_reg_doc_id"), TXMLBlock::NewId(QStringLiteral("person_reg_doc_id")));
    row.Set(QStringLiteral("person_id"), owner);
    row.Set(QStringLiteral("person_type"), personKind);
    return row;
}

} // namespace

std::vector<TRowValues> PersonDocuments(const QString& personKind, int owner)
{
    return PersonRows(o62PersonRegDocs, QStringLiteral("person_reg_docs"), QStringLiteral("person_reg_doc_id"),
                      personKind, owner);
}

std::vector<TRowValues> PersonCodes(const QString& personKind, int owner)
{
    return PersonRows(o62Codes, QStringLiteral("ol_codes"), QStringLiteral("ol_codes_id"), personKind, owner);
}

// Tells whether a document code belongs to a dictionary. The blocks for individuals use it to
// divide one list of documents: codes in LEGL become individual_reg_dtls and codes in INDV become
// individual_document.
bool DocumentOfDictionary(const QString& dictionary, const QString& docType)
{
    // A blank code belongs to no dictionary and costs no query. Other codes are looked up as they
    // stand, untrimmed.
    if (docType.trimmed().isEmpty())
        return false;
    // Answers are remembered only while a scope is current; without one each call queries the
    // database.
    QHash<QString, bool>* answers = TDirectoryAnswersScope::Current();
    // The line break keeps the two parts apart: without it "AB" with "C" and "A" with "BC" would
    // share one answer.
    const QString question = dictionary + QLatin1Char('\n') + docType;
    if (answers) {
        const auto known = answers->constFind(question);
        if (known != answers->cend())
            return *known;
    }
    // A match selects 1; a null result converts to 0 and so means no.
    const bool answer = GetParamValue(QStringLiteral("select 1 from v_partad_dicts_all_version where partad_dict_id = :P0 "
                                                     "and kvb_code = :P1 limit 1"),
                                      {dictionary, docType}, {ftString, ftString})
                            .toInt() == 1;
    // A negative answer is stored too, so an unknown code is not queried again within the scope.
    if (answers)
        answers->insert(question, answer);
    return answer;
}

// --- id and address ---

QString TIdBlock::Write(const TRowValues& row, const QString& idField, const QString& schemeField,
                        const QString& issuerField) const
{
    return WriteIdBlock(row, idField, schemeField, issuerField);
}

// The field names come here as country, plain, address, index, but Load takes plain, address,
// index, country. All are strings, so the compiler does not notice a swapped pair.
QString TAddressBlock::Write(const TRowValues& row, const QString& country, const QString& plain,
                             const QString& address, const QString& index) const
{
    return XmlElement(QStringLiteral("address"),
                      XmlElement(QStringLiteral("partad"), XmlElement(QStringLiteral("country"), row.Xml(country)) +
                                                               XmlElement(QStringLiteral("index"), row.Xml(index)) +
                                                               XmlElement(QStringLiteral("address"), row.Xml(address))) +
                          XmlElement(QStringLiteral("plain"), row.Xml(plain)));
}

void TAddressBlock::Load(const xmlNode* node, TOwnerListRow& row, const QString& plain, const QString& address,
                         const QString& index, const QString& country) const
{
    // Without an address element the address columns stay unset in the row, rather than being set
    // to empty values.
    if (!node)
        return;
    if (const xmlNode* partad = ChildNamed(node, QStringLiteral("partad"))) {
        LoadValue(row, partad, QStringLiteral("country"), country, rkText, 2);
        LoadValue(row, partad, QStringLiteral("index"), index, rkText, 20);
        LoadValue(row, partad, QStringLiteral("address"), address, rkText, 254);
    }
    // The plain form is read whether or not a partad element was there, so a row can carry both
    // forms.
    LoadValue(row, node, QStringLiteral("plain"), plain, rkMax, 254);
}

// --- documents ---

TEntityRegDtls::TEntityRegDtls(TXMLDocHelper* xml, int orderTypeId, TPARTADVersion version, const QString& elementName)
    : TXMLBlock(xml, orderTypeId, version), FElementName(elementName)
{
}

// The base block takes any document, so an entity's documents are written without a dictionary
// lookup; TIndividualRegDtls narrows this.
bool TEntityRegDtls::AcceptsDocument(const TRowValues&) const
{
    return true;
}

// Writes one element per accepted document, one after another with no wrapper around them; with
// none accepted the result is empty.
QString TEntityRegDtls::Write(const QString& personKind, int owner) const
{
    QString text;
    for (const TRowValues& document : PersonDocuments(personKind, owner))
        if (AcceptsDocument(document))
            text += RegistrationDocument(FElementName, document);
    return text;
}

// Adds one row per element of the run. AcceptsDocument is not asked here: the element name already
// tells the kind, and a document is stored whatever its code.
void TEntityRegDtls::Load(xmlNode* first, int owner, const QString& personKind, TOwnerListRows& rows) const
{
    for (const xmlNode* node : SiblingRun(first)) {
        TOwnerListRow& row = NewDocumentRow(rows, owner, personKind);
        // These paths and columns mirror RegistrationDocument. A name changed on one side needs
        // the same change on the other, or a value written out is not found again on loading.
        LoadValue(row, node, QStringLiteral("reg_doc_type/entity_reg_doc_type_code"), QStringLiteral("doc_type"), rkText, 4);
        LoadValue(row, node, QStringLiteral("reg_doc_type/narrative"), QStringLiteral("doc_type_name"), rkText, 254);
        LoadValue(row, node, QStringLiteral("reg_num"), QStringLiteral("doc_num"), rkText, 35);
        LoadValue(row, node, QStringLiteral("reg_doc_part"), QStringLiteral("doc_ser"), rkText, 35);
        LoadValue(row, node, QStringLiteral("date_of_incorporation"), QStringLiteral("doc_date"), rkDate);
        LoadValue(row, node, QStringLiteral("reg_org"), QStringLiteral("org"), rkText, 254);
    }
}

TIndividualRegDtls::TIndividualRegDtls(TXMLDocHelper* xml, int orderTypeId, TPARTADVersion version)
    : TEntityRegDtls(xml, orderTypeId, version, QStringLiteral("individual_reg_dtls"))
{
}

bool TIndividualRegDtls::AcceptsDocument(const TRowValues& document) const
{
    return DocumentOfDictionary(QStringLiteral("LEGL"), document.Text(QStringLiteral("doc_type")));
}

// Picks from the same rows as TIndividualRegDtls, but by the INDV dictionary. A document whose
// code is in neither dictionary is written by neither block.
QString TIndividualDocumentBlock::Write(const QString& personKind, int owner) const
{
    QString text;
    for (const TRowValues& document : PersonDocuments(personKind, owner)) {
        if (!DocumentOfDictionary(QStringLiteral("INDV"), document.Text(QStringLiteral("doc_type"))))
            continue;
        text += XmlElement(
            QStringLiteral("individual_document"),
            XmlElement(QStringLiteral("doc_type"),
                       XmlElement(QStringLiteral("individual_document_type_code"), document.Xml(QStringLiteral("doc_type"))) +
                           XmlElement(QStringLiteral("narrative"), document.Xml(QStringLiteral("doc_type_name")))) +
                XmlElement(QStringLiteral("doc_ser"), document.Xml(QStringLiteral("doc_ser"))) +
                XmlElement(QStringLiteral("doc_num"), document.Xml(QStringLiteral("doc_num"))) +
                document.Date(QStringLiteral("doc_date"), QStringLiteral("doc_date")) +
                XmlElement(QStringLiteral("org"), document.Xml(QStringLiteral("org"))) +
                XmlElement(QStringLiteral("place"), document.Xml(QStringLiteral("doc_place"))));
    }
    return text;
}

// Takes a single element and adds at most one row, unlike TEntityRegDtls::Load, which walks a run
// of siblings.
void TIndividualDocumentBlock::Load(const xmlNode* node, int owner, const QString& personKind,
                                    TOwnerListRows& rows) const
{
    // The check comes before NewDocumentRow, so a missing element uses up no id and leaves no
    // empty document row.
    if (!node)
        return;
    TOwnerListRow& row = NewDocumentRow(rows, owner, personKind);
    LoadValue(row, node, QStringLiteral("doc_type/individual_document_type_code"), QStringLiteral("doc_type"), rkText, 4);
    // The number passed is 60 here and 254 for registration documents, although both narratives go
    // to doc_type_name.
    LoadValue(row, node, QStringLiteral("doc_type/narrative"), QStringLiteral("doc_type_name"), rkText, 60);
    LoadValue(row, node, QStringLiteral("doc_ser"), QStringLiteral("doc_ser"), rkText, 35);
    LoadValue(row, node, QStringLiteral("doc_num"), QStringLiteral("doc_num"), rkText, 35);
    LoadValue(row, node, QStringLiteral("doc_date"), QStringLiteral("doc_date"), rkDate);
    LoadValue(row, node, QStringLiteral("org"), QStringLiteral("org"), rkText, 254);
    LoadValue(row, node, QStringLiteral("place"), QStringLiteral("doc_place"), rkText, 254);
}

// --- the party ---

TPartyDtlsBlock::TPartyDtlsBlock(TXMLDocHelper* xml, int orderTypeId, TPARTADVersion version)
    : TXMLBlock(xml, orderTypeId, version), FId(xml, orderTypeId, version), FAddress(xml, orderTypeId, version),
      FIndividualDocument(xml, orderTypeId, version), FEntityRegDtls(xml, orderTypeId, version),
      FIndividualRegDtls(xml, orderTypeId, version)
{
}

TPartyDtlsBlock::~TPartyDtlsBlock() = default;

// Builds the party in a fixed order: ids, name, ogrn, address, kind, then documents. With
// FIdentityOnly set, everything before the kind is left out. The string arguments are ordered
// differently from those of Load and Read, so check each one when changing a call.
QString TPartyDtlsBlock::Write(const TRowValues& row, const QString& codeField, const QString& ogrnField,
                               const QString& nameField, int owner, const QString& personKind,
                               const QString& schemeField, const QString& issuerField) const
{
    QString text;
    if (!FIdentityOnly) {
        // The first id comes from the party's own row and the further ones from its code rows,
        // matching the way Load divides them.
        text += XmlElement(QStringLiteral("id"), FId.Write(row, codeField, schemeField, issuerField));
        for (const TRowValues& code : PersonCodes(personKind, owner))
            text += XmlElement(QStringLiteral("id"), FId.Write(code, QStringLiteral("id"), QStringLiteral("scheme_name"),
                                                               QStringLiteral("issuer")));
        text += XmlElement(QStringLiteral("name"), row.Xml(nameField)) +
                XmlElement(QStringLiteral("ogrn"), row.Xml(ogrnField)) +
                FAddress.Write(row, QStringLiteral("country"), QStringLiteral("plain"), QStringLiteral("address"),
                               QStringLiteral("index"));
    }
    const QString kind = row.Text(QStringLiteral("individual_or_entity"));
    text += XmlElement(QStringLiteral("individual_or_entity"), row.Xml(QStringLiteral("individual_or_entity")));
    // A kind other than LEGL or INDV is written without any documents.
    if (kind == QLatin1String("LEGL")) {
        text += FEntityRegDtls.Write(personKind, owner);
    } else if (kind == QLatin1String("INDV")) {
        const QString type = row.Text(QStringLiteral("individual_type"));
        // The type is left out when it is INDV, the same as the kind; another value is written as
        // it stands.
        if (type != QLatin1String("INDV"))
            text += XmlElement(QStringLiteral("individual_type"), XmlText(type));
        // Each of the two calls fetches the person's documents anew and keeps those of its own
        // dictionary.
        text += FIndividualRegDtls.Write(personKind, owner) + FIndividualDocument.Write(personKind, owner);
    }
    return text;
}

// The first id, the address, the names and the kind go into row, which the caller owns; further
// ids and documents become new rows in rows. The caller adds the party's own row beforehand if
// masters are to come first.
void TPartyDtlsBlock::Load(const xmlNode* node, int owner, const QString& ogrnColumn, const QString& nameColumn,
                           const QString& personKind, const QString& schemeColumn, const QString& issuerColumn,
                           const QString& codeColumn, TOwnerListRow& row, TOwnerListRows& rows) const
{
    // A missing party changes nothing: row keeps its values and no rows are added.
    if (!node)
        return;
    const std::vector<xmlNode*> ids = ChildrenNamed(node, QStringLiteral("id"));
    for (std::size_t i = 0; i < ids.size(); ++i) {
        // Three id elements, for example, give one id in the party's row and two ol_codes rows,
        // each with a new key.
        if (i == 0) {
            LoadIdBlock(ids[i], row, schemeColumn, issuerColumn, codeColumn);
            continue;
        }
        TOwnerListRow& code = rows.Add(QStringLiteral("ol_codes"));
        code.Set(QStringLiteral("ol_codes_id"), NewId(QStringLiteral("ol_codes_id")));
        code.Set(QStringLiteral("person_id"), owner);
        code.Set(QStringLiteral("person_type"), personKind);
        LoadIdBlock(ids[i], code, QStringLiteral("scheme_name"), QStringLiteral("issuer"), QStringLiteral("id"));
    }
    FAddress.Load(ChildNamed(node, QStringLiteral("address")), row, QStringLiteral("plain"), QStringLiteral("address"),
                  QStringLiteral("index"), QStringLiteral("country"));
    LoadValue(row, node, QStringLiteral("name"), nameColumn, rkText, 350);
    LoadValue(row, node, QStringLiteral("ogrn"), ogrnColumn, rkText, 13);
    LoadValue(row, node, QStringLiteral("individual_or_entity"), QStringLiteral("individual_or_entity"));
    LoadValue(row, node, QStringLiteral("individual_type"), QStringLiteral("individual_type"), rkText, 4);
    // The kind is taken from the element itself, trimmed. A missing or different value counts as
    // an entity, so its entity documents are read and the individual ones passed over.
    const bool individual = NodeText(ChildNamed(node, QStringLiteral("individual_or_entity"))).trimmed() ==
                            QLatin1String("INDV");
    if (!individual) {
        FEntityRegDtls.Load(ChildNamed(node, FEntityRegDtls.ElementName()), owner, personKind, rows);
        return;
    }
    // The element name is asked of the block, so that loading looks for the same name that Write
    // puts out.
    FIndividualRegDtls.Load(ChildNamed(node, FIndividualRegDtls.ElementName()), owner, personKind, rows);
    FIndividualDocument.Load(ChildNamed(node, QStringLiteral("individual_document")), owner, personKind, rows);
}

void TPartyDtlsBlock::Read(const xmlNode* node, int owner, const QString& ogrnField, const QString& nameField,
                           const QString& personKind, const QString& schemeField, const QString& issuerField,
                           const QString& codeField, TDataSet& mainDataSet, TDBOrder62& order) const
{
    // The scratch row has no table name because it never goes to a sink; only its values are
    // copied into the main dataset's current row.
    TOwnerListRow main(QString{});
    TOwnerListRows rows;
    // The whole element is read before any dataset changes, so an exception from a refused value
    // leaves the owner list as it was.
    Load(node, owner, ogrnField, nameField, personKind, schemeField, issuerField, codeField, main, rows);
    ReadIntoOwnerList(order, mainDataSet, main, rows);
}
