/*
 * Converts a master agreement questionnaire between its XML message and the rows of
 * rpz_ma_reg_request and rpz_persons, and copies those rows to another document. Writing takes the
 * body row by FDocId, then the two parties, then the reporters, and appends their elements under
 * ma_general. Reading takes two steps per row: a bare row with its keys is inserted first, and a
 * TDBUpdater aimed at it by a where clause then fills the columns from the XML. Persons of all
 * kinds share one table and are told apart by person_type, so writing and reading have to use the
 * same type strings.
 */
#include "unloaders/repository/RpzRF002Unloader.h"

#include "core/Exceptions.h"
#include "core/data/DBLib.h"
#include "core/data/KvbTable.h"
#include "core/locks/CounterList.h"
#include "unloaders/XMLNodeFieldUpdater.h"
#include "unloaders/repository/RpzDocCopier.h"
#include "xml/XMLDocHelper.h"
#include "xml/XPathSelect.h"
#include "xml/XmlNames.h"

#include <memory>
#include <vector>

namespace {

const QString kRf002BodyTable = QStringLiteral("rpz_ma_reg_request");
const QString kRf002PersonsTable = QStringLiteral("rpz_persons");
const QString kRf002PersonCounter = QStringLiteral("RPZ_PERSON_ID");

// Evaluates an XPath expression relative to the given node and yields the first match, or nullptr
// when nothing matches, so callers can test for an optional section in the if itself. A plain name
// such as "ma_info" selects direct children only.
xmlNodePtr Rf002FirstChild(xmlNodePtr context, const QString& expression)
{
    const std::vector<xmlNodePtr> nodes = SelectNodes(context, expression);
    return nodes.empty() ? nullptr : nodes.front();
}

// Aims an updater at a single person row, for example "where person_id = 17". The id is an int, so
// the text needs no quoting.
QString Rf002PersonWhere(int personId)
{
    return QStringLiteral("where person_id = %1").arg(personId);
}

} // namespace

TrpzRF002Unloader::TrpzRF002Unloader(const TUnloaderRegistration& registration)
    : TrpzDocumentUnloader(registration)
{
    FTableName = kRf002BodyTable;
}

// --- writing ---

void TrpzRF002Unloader::UnloadBody()
{
    // Made before the query, so a document without a body row still gets an ma_general element,
    // which LoadBody insists on.
    const xmlNodePtr general = AppendText(FXMLDoc->Root(), QStringLiteral("ma_general"), QString());
    {
        const std::unique_ptr<TKVBQuery> body = OpenParamQuery(
            QStringLiteral("select maId, maDate, maExpireDate, maRealDate, templateDetails, match_type, effectiveDate, "
                           "ma_payer from rpz_ma_reg_request where doc_id = :P0"),
            {FDocId}, {ftInteger});
        if (body->Eof())
            return;
        AppendText(general, QStringLiteral("maId"), body->FBNS(QStringLiteral("maId")));
        const xmlNodePtr info = AppendText(general, QStringLiteral("ma_info"), QString());
        AppendDate(info, QStringLiteral("maDate"), body->FieldByName(QStringLiteral("maDate")).Value());
        // The name comes from ScanFileName() and not from the body row; LoadBody does not read it
        // back.
        AppendText(info, QStringLiteral("maFileName"), ScanFileName());
        AppendDate(info, QStringLiteral("maExpireDate"), body->FieldByName(QStringLiteral("maExpireDate")).Value());
        AppendDate(info, QStringLiteral("maRealDate"), body->FieldByName(QStringLiteral("maRealDate")).Value());
        AppendText(info, QStringLiteral("templateDetails"), body->FBNS(QStringLiteral("templateDetails")));
        AppendText(info, QStringLiteral("match_type"), body->FBNS(QStringLiteral("match_type")));
        AppendDate(info, QStringLiteral("effectiveDate"), body->FieldByName(QStringLiteral("effectiveDate")).Value());
        // Both parties run through one method. The client of PARTY1 is written as
        // party_first_client and that of PARTY2 as party_second_client, though both come from the
        // column client.
        UnloadParty(general, QStringLiteral("PARTY1"), QStringLiteral("party_first_client"),
                    QStringLiteral("base_reporter1"));
        UnloadParty(general, QStringLiteral("PARTY2"), QStringLiteral("party_second_client"),
                    QStringLiteral("base_reporter2"));
        // LoadBody draws the ids while it reads the file from top to bottom, so with a rising
        // counter the sort by person_id gives the reporters back in file order.
        const std::unique_ptr<TKVBQuery> reporters = OpenParamQuery(
            QStringLiteral("select code, rep_dfi_type, rep_party from rpz_persons where doc_id = :P0 "
                           "and person_type = 'REPORTER' order by person_id"),
            {FDocId}, {ftInteger});
        for (reporters->First(); !reporters->Eof(); reporters->Next()) {
            const xmlNodePtr reporter = AppendText(general, QStringLiteral("REPORTER"), QString());
            AppendPartyId(reporter, reporters->FBNS(QStringLiteral("code")));
            AppendText(reporter, QStringLiteral("rep_dfi_type"), reporters->FBNS(QStringLiteral("rep_dfi_type")));
            AppendText(reporter, QStringLiteral("rep_party"), reporters->FBNS(QStringLiteral("rep_party")));
        }
        // Belongs to the body row but is written after the persons, so the body query has to stay
        // open until here.
        AppendText(general, QStringLiteral("ma_payer"), body->FBNS(QStringLiteral("ma_payer")));
    }
}

// Writes one party, or nothing when the document has no row of that type. The type serves twice,
// as the person_type searched for and as the element's name. If several rows share it, the one
// with the lowest person_id is taken.
void TrpzRF002Unloader::UnloadParty(xmlNodePtr general, const QString& type, const QString& clientElement,
                                    const QString& reporterElement)
{
    const std::unique_ptr<TKVBQuery> person = OpenParamQuery(
        QStringLiteral("select tradeRef, code, client, base_reporter from rpz_persons where doc_id = :P0 "
                       "and person_type = :P1 order by person_id limit 1"),
        {FDocId, type}, {ftInteger, ftString});
    if (person->Eof())
        return;
    const xmlNodePtr party = AppendText(general, type, QString());
    AppendText(party, QStringLiteral("tradeRef"), person->FBNS(QStringLiteral("tradeRef")));
    // The code goes into a nested MACOUNTERPARTY element and the base reporter into one named by
    // the caller; LoadParty looks for the same two containers.
    AppendPartyId(AppendText(party, QStringLiteral("MACOUNTERPARTY"), QString()), person->FBNS(QStringLiteral("code")));
    AppendText(party, clientElement, person->FBNS(QStringLiteral("client")));
    AppendPartyId(AppendText(party, reporterElement, QString()), person->FBNS(QStringLiteral("base_reporter")));
}

// --- reading ---

void TrpzRF002Unloader::LoadBody()
{
    const xmlNodePtr root = FXMLDoc->Root();
    const xmlNodePtr general = Rf002FirstChild(root, QStringLiteral("ma_general"));
    // Checked ahead of the first insert, so a refused message leaves no row from this method.
    if (!general)
        throw Exception(QStringLiteral("В сообщении %1 нет раздела ma_general: анкета генерального соглашения не прочитана")
                            .arg(NodeName(root)));
    // The updater below works through a where clause, so the row has to exist before it runs.
    ExecParamSQL(QStringLiteral("insert into rpz_ma_reg_request (doc_id) values (:P0)"), {FDocId}, {ftInteger});
    if (const xmlNodePtr info = Rf002FirstChild(general, QStringLiteral("ma_info"))) {
        TDBUpdater body(*FXMLDoc, DocWhere(), kRf002BodyTable, info);
        // maId, like ma_payer further down, lies beside ma_info and not inside it. The updater is
        // bound to ma_info, so their text is fetched from ma_general and handed over as a value.
        if (const xmlNodePtr maId = Rf002FirstChild(general, QStringLiteral("maId")))
            body.AddValue(NodeText(maId), QStringLiteral("maId"), 35, nvkString);
        body.AddNodeField(QStringLiteral("maDate"), QStringLiteral("maDate"), 0, nvkDate);
        body.AddNodeField(QStringLiteral("maExpireDate"), QStringLiteral("maExpireDate"), 0, nvkDate);
        body.AddNodeField(QStringLiteral("maRealDate"), QStringLiteral("maRealDate"), 0, nvkDate);
        body.AddNodeField(QStringLiteral("templateDetails"), QStringLiteral("templateDetails"), 254, nvkString);
        body.AddNodeField(QStringLiteral("match_type"), QStringLiteral("match_type"), 4, nvkString);
        body.AddNodeField(QStringLiteral("effectiveDate"), QStringLiteral("effectiveDate"), 0, nvkDate);
        if (const xmlNodePtr payer = Rf002FirstChild(general, QStringLiteral("ma_payer")))
            body.AddValue(NodeText(payer), QStringLiteral("ma_payer"), 6, nvkString);
        body.Execute();
    }
    LoadParty(general, QStringLiteral("PARTY1"), QStringLiteral("party_first_client"), QStringLiteral("base_reporter1"));
    LoadParty(general, QStringLiteral("PARTY2"), QStringLiteral("party_second_client"), QStringLiteral("base_reporter2"));
    // Each REPORTER gets its own row: InsertPerson supplies the id, and the where clause on that
    // id keeps the update off the document's other persons.
    for (const xmlNodePtr reporter : SelectNodes(general, QStringLiteral("REPORTER"))) {
        const int personId = InsertPerson(QStringLiteral("REPORTER"));
        TDBUpdater row(*FXMLDoc, Rf002PersonWhere(personId), kRf002PersonsTable, reporter);
        row.AddNodeValue(RpzrIdNode(reporter), QStringLiteral("code"), 12, nvkString);
        row.AddNodeField(QStringLiteral("rep_dfi_type"), QStringLiteral("rep_dfi_type"), 4, nvkString);
        row.AddNodeField(QStringLiteral("rep_party"), QStringLiteral("rep_party"), 6, nvkString);
        row.Execute();
    }
}

// Creates a person row with just its keys and type, and returns the id the caller needs to aim its
// updater. The id is drawn from the counter before the insert, so it need not be read back from
// the database.
int TrpzRF002Unloader::InsertPerson(const QString& type)
{
    const int personId = GetCounterList()->GetNextID(kRf002PersonCounter);
    ExecParamSQL(QStringLiteral("insert into rpz_persons (person_id, doc_id, person_type) values (:P0, :P1, :P2)"),
                 {personId, FDocId, type}, {ftInteger, ftInteger, ftString});
    return personId;
}

void TrpzRF002Unloader::LoadParty(xmlNodePtr general, const QString& type, const QString& clientElement,
                                  const QString& reporterElement)
{
    // Inserted before the section is looked for, so each party has a row even when the file lacks
    // its element; the remaining columns are then left unfilled.
    const int personId = InsertPerson(type);
    const xmlNodePtr party = Rf002FirstChild(general, type);
    if (!party)
        return;
    TDBUpdater row(*FXMLDoc, Rf002PersonWhere(personId), kRf002PersonsTable, party);
    row.AddNodeField(QStringLiteral("tradeRef"), QStringLiteral("tradeRef"), 35, nvkString);
    // The column is the same for both parties while the element's name differs, hence the
    // parameter.
    row.AddNodeField(clientElement, QStringLiteral("client"), 35, nvkString);
    if (const xmlNodePtr counterparty = Rf002FirstChild(party, QStringLiteral("MACOUNTERPARTY")))
        row.AddNodeValue(RpzrIdNode(counterparty), QStringLiteral("code"), 12, nvkString);
    if (const xmlNodePtr baseReporter = Rf002FirstChild(party, reporterElement))
        row.AddNodeValue(RpzrIdNode(baseReporter), QStringLiteral("base_reporter"), 12, nvkString);
    row.Execute();
}

// --- copying ---

void TrpzRF002Unloader::CopyBody(int sourceId, int destinationId)
{
    TrpzDocumentUnloader::CopyBody(sourceId, destinationId);
    TrpzDocCopier::Instance().CopyTable(kRf002BodyTable, sourceId, destinationId);
    CopyPersons(sourceId, destinationId);
}
