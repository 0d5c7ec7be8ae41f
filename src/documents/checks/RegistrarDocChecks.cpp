/*
 * Pulls a person's name, OGRN, personal account and registration documents out of a registrar
 * document and has them checked against the participant's settings. The constructor does all the
 * XML reading, choosing the account holder or the registrar by the root element's name and the
 * CheckSender flag. CheckContragentRequisitions then works on the stored values alone, so later
 * changes to the document do not reach it.
 */
#include "documents/checks/RegistrarDocChecks.h"

#include "documents/checks/RegistrarDocErrorList.h"
#include "documents/checks/RegistrarDocPersonSettings.h"
#include "xml/XMLDocHelper.h"
#include "xml/XPathSelect.h"
#include "xml/XmlNames.h"

namespace {

// The documents whose person is the account holder even when the sender is checked.
bool NamesAccountHolder(const QString& rootName)
{
    return rootName == QLatin1String("INSTRUCTION_TO_DELIVER") || rootName == QLatin1String("REQUEST_FOR_STATEMENT");
}

// date_of_incorporation below the node; none when it is missing or empty.
QDateTime IncorporationDate(TXMLDocHelper& xml, xmlNodePtr regDoc)
{
    xmlNodePtr date = xml.NodeByName(regDoc, QStringLiteral("date_of_incorporation"), 1);
    // An empty element is treated like a missing one, so GetISODate is not asked to parse an empty
    // text.
    if (!date || NodeText(date).isEmpty())
        return {};
    return QDateTime(xml.GetISODate(date), QTime(0, 0));
}

} // namespace

TRegistrarXmlDocChecker::TRegistrarXmlDocChecker(TXMLDocHelper& ARegistrarDoc, const QString& APersonCode,
                                                 bool CheckSender, const QString& ACheckingTypeName,
                                                 bool ACheckOwnOrg)
    : FXmlDoc(ARegistrarDoc), FPersonCode(APersonCode), FCheckingTypeName(ACheckingTypeName),
      FCheckOwnOrg(ACheckOwnOrg)
{
    xmlNodePtr root = FXmlDoc.Root();
    // Without a root element all values stay empty, and the check can still be called.
    if (!root)
        return;
    // libxml2 keeps names as UTF-8 bytes of type xmlChar, hence the cast.
    const QString rootName = QString::fromUtf8(reinterpret_cast<const char*>(root->name));
    // The root name decides first: a REQUEST_FOR_STATEMENT reads the account holder even with
    // CheckSender true. For another root with CheckSender true, the empty account path leaves the
    // personal account empty.
    if (NamesAccountHolder(rootName) || !CheckSender)
        ReadPerson(QStringLiteral("/%1/account_holder/entity_reg_dtls").arg(rootName),
                   QStringLiteral("account_holder/"), QStringLiteral("account_dtls/account_id/id"));
    else
        ReadPerson(QStringLiteral("/%1/registrar/party_dtls/entity_reg_dtls").arg(rootName),
                   QStringLiteral("registrar/party_dtls/"), QString());
}

void TRegistrarXmlDocChecker::ReadPerson(const QString& regDocsPath, const QString& personPath,
                                         const QString& accountPath)
{
    xmlNodePtr root = FXmlDoc.Root();
    FNameFromXml = FXmlDoc.GetText(root, personPath + QStringLiteral("name"));
    FOgrnFromXml = FXmlDoc.GetText(root, personPath + QStringLiteral("ogrn"));
    if (!accountPath.isEmpty())
        FFacialAccount = FXmlDoc.GetText(root, accountPath);
    // The path is absolute and may match several nodes; each match adds one registration document,
    // with its fields read relative to that node.
    for (xmlNodePtr regDoc : SelectNodes(root, regDocsPath))
        FRegDocsFromXml.Add({FXmlDoc.GetText(regDoc, QStringLiteral("reg_doc_type/entity_reg_doc_code")),
                             FXmlDoc.GetText(regDoc, QStringLiteral("reg_num")),
                             FXmlDoc.GetText(regDoc, QStringLiteral("reg_doc_part")),
                             IncorporationDate(FXmlDoc, regDoc)});
}

std::unique_ptr<TRegistrarDocErrors> TRegistrarXmlDocChecker::CheckContragentRequisitions()
{
    // The settings are loaded on every call, so a repeated check sees the directory as it is then.
    TPersonCheckSettings settings(FPersonCode, FCheckingTypeName, FCheckOwnOrg);
    return settings.CheckPersonRequisitions(FNameFromXml, FOgrnFromXml, FFacialAccount, FRegDocsFromXml);
}
