/*
 * Moves the bodies of two registrar documents, the instruction to deliver and the request for a
 * statement, between the XML tree and their database tables. Each constructor hands the inherited
 * helpers a table name and a few settings, and SaveBody and LoadBody then call those helpers in
 * document order. The later versions reuse these sequences: their constructors change one setting
 * each, and the 1.2 request also replaces the two block type methods. The base constructor runs
 * first, so a setting made in a derived one wins.
 */
#include "unloaders/registrar/ReestrDeliveryUnloaders.h"

#include "core/data/DataSet.h"
#include "xml/XMLDocHelper.h"
#include "xml/XmlNames.h"

namespace {

// The statement types that ask for a statement of holdings or transactions.
bool IsStatementForm(const QString& repForm)
{
    // The comparison is case-sensitive: "HOLD" matches, "hold" does not and is then handled as
    // neither a statement nor a confirmation.
    return repForm == QLatin1String("HOLD") || repForm == QLatin1String("AVAI") || repForm == QLatin1String("TRAN");
}

const QString Holder = QStringLiteral("account_holder");

} // namespace

TREESTR01Unloder::TREESTR01Unloder(const TUnloaderRegistration& registration)
    : TCustomReestrDocUnloader(registration)
{
    FTableName = QStringLiteral("pg_InstToDeliver");
    FDefaultIdIssuer = QStringLiteral("UKWN");
    FRegDocTypeTag = QStringLiteral("entity_reg_doc_code");
}

void TREESTR01Unloder::SaveBody()
{
    // The base call stays first: the second edition's SaveIssuer reads FBodyQuery without opening
    // it itself.
    TCustomReestrDocUnloader::SaveBody();
    const xmlNodePtr root = FXMLDoc->Root();
    SaveIssuer();
    SavePersonDetails(root, QStringLiteral("S"), Holder);
    SaveTransaction(root, QStringLiteral("R"));
    SaveAddInfo(root);
}

void TREESTR01Unloder::LoadBody()
{
    const xmlNodePtr root = FXMLDoc->Root();
    // The issuer is optional. From FCDR_13_01 on the override ignores this node and walks the root
    // itself, so there the test decides just whether an issuer is present.
    if (const xmlNodePtr issuer = Node(root, QStringLiteral("issuer")))
        LoadIssuer(issuer);
    LoadPersonDetails(root, QStringLiteral("S"), Holder);
    LoadTransaction(root, QStringLiteral("R"));
    LoadSettlementAmount(root);
    LoadAddInfo(root);
}

TREESTR02Unloder::TREESTR02Unloder(const TUnloaderRegistration& registration)
    : TCustomReestrDocUnloader(registration)
{
    FTableName = QStringLiteral("pg_ReqForStatement");
    FDefaultIdIssuer = QStringLiteral("UKWN");
    FRegDocTypeTag = QStringLiteral("entity_reg_doc_code");
}

void TREESTR02Unloder::SaveBody()
{
    TCustomReestrDocUnloader::SaveBody();
    const xmlNodePtr root = FXMLDoc->Root();
    SaveIssuer();
    SavePersonDetails(root, QStringLiteral("D"), Holder);
    const QString repForm = SaveStatementType(root);
    // HOLD, AVAI and TRAN get the statement block and CONF the confirmation; with another type the
    // document goes straight on to the additional information.
    if (IsStatementForm(repForm))
        SaveStatement(root);
    else if (repForm == QLatin1String("CONF"))
        SaveConfirmationInfo(root);
    SaveAddInfo(root);
}

void TREESTR02Unloder::LoadBody()
{
    const xmlNodePtr root = FXMLDoc->Root();
    if (const xmlNodePtr issuer = Node(root, QStringLiteral("issuer")))
        LoadIssuer(issuer);
    LoadPersonDetails(root, QStringLiteral("D"), Holder);
    LoadStrField(root, QStringLiteral("statement_type"), QStringLiteral("rep_form"), 0);
    // The type is read again from the XML, so the choice of block below does not depend on what
    // was stored in rep_form.
    const QString repForm = Text(root, QStringLiteral("statement_type"));
    if (IsStatementForm(repForm)) {
        if (const xmlNodePtr statement = Node(root, QStringLiteral("statement")))
            LoadStatementInfo(statement);
    } else if (repForm == QLatin1String("CONF")) {
        LoadConfirmationInfo(root);
    }
    LoadAddInfo(root);
}

TREESTR01v1_1Unloder::TREESTR01v1_1Unloder(const TUnloaderRegistration& registration)
    : TREESTR01Unloder(registration)
{
    FRegDocTypeTag = QStringLiteral("entity_reg_doc_type_code");
}

TREESTR02v1_1Unloder::TREESTR02v1_1Unloder(const TUnloaderRegistration& registration)
    : TREESTR02Unloder(registration)
{
    FRegDocTypeTag = QStringLiteral("entity_reg_doc_type_code");
}

TREESTR01v1_2Unloder::TREESTR01v1_2Unloder(const TUnloaderRegistration& registration)
    : TREESTR01v1_1Unloder(registration)
{
    FDefaultIdIssuer.clear();
}

TREESTR02v1_2Unloder::TREESTR02v1_2Unloder(const TUnloaderRegistration& registration)
    : TREESTR02v1_1Unloder(registration)
{
    FDefaultIdIssuer.clear();
}

void TREESTR02v1_2Unloder::LoadBlockType(xmlNodePtr transaction)
{
    // Without a block_type child nothing is stored.
    if (const xmlNodePtr blockType = Node(transaction, QStringLiteral("block_type")))
        LoadStrField(blockType, QStringLiteral("block_type_code"), QStringLiteral("block_type"), 4);
}

void TREESTR02v1_2Unloder::SaveBlockTypes(xmlNodePtr transaction, TDataSet& blockTypes)
{
    const TField* code = blockTypes.FindField(QStringLiteral("block_type_code"));
    // An empty code leaves out the whole block_type element, not just its text. The inner
    // AppendChild runs first and gives the parent for the code.
    if (code && !code->IsNull() && !code->AsString().isEmpty())
        FXMLDoc->AppendChild(FXMLDoc->AppendChild(transaction, QStringLiteral("block_type")),
                             QStringLiteral("block_type_code"), code->AsString());
}
