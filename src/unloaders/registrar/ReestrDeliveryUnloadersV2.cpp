/*
 * Writes and reads the issuer block of the second edition, and routes the issuer methods of the
 * FCDR_13_01 classes to it. The writer puts out one issuer element for the issuing entity and,
 * where the body row names a fund, a second one for the fund. Both elements have the same name, so
 * the reader tells them apart by the scheme of their first id and fills different columns of the
 * body row.
 */
#include "unloaders/registrar/ReestrDeliveryUnloadersV2.h"

#include "core/data/DataSet.h"
#include "xml/XMLDocHelper.h"
#include "xml/XmlNames.h"

namespace {

// A missing column reads as empty text, which SaveIssuerV2 treats like an empty value.
QString Col_ReestrDeliveryUnloadersV2(const TDataSet& row, const QString& name)
{
    const TField* field = row.FindField(name);
    return field ? field->AsString() : QString();
}

bool IsScheme(const QString& text, const char* scheme)
{
    // The whole text must match, in any letter case: "fcsm" is taken as FCSM.
    return text.compare(QLatin1String(scheme), Qt::CaseInsensitive) == 0;
}

const QString IdName = QStringLiteral("id");

} // namespace

// --- the second edition's issuer block of the registrar base ---

void TCustomReestrDocUnloader::SaveIssuerV2()
{
    const TDataSet& body = *FBodyQuery;
    const xmlNodePtr root = FXMLDoc->Root();
    const xmlNodePtr issuer = FXMLDoc->AppendChild(root, QStringLiteral("issuer"));
    // An id element holds an inner id with the code and an issuer with the scheme. Code 123 of
    // scheme OGRN becomes id/id = 123 and id/issuer = OGRN.
    const auto appendId = [this](xmlNodePtr parent, const QString& code, const QString& scheme) {
        const xmlNodePtr id = FXMLDoc->AppendChild(parent, IdName);
        FXMLDoc->AppendChild(id, IdName, code);
        FXMLDoc->AppendChild(id, QStringLiteral("issuer"), scheme);
    };
    const QString fcsm = Col_ReestrDeliveryUnloadersV2(body, QStringLiteral("fcsm_code"));
    if (!fcsm.isEmpty())
        appendId(issuer, fcsm, QStringLiteral("FCSM"));
    const QString ogrn = Col_ReestrDeliveryUnloadersV2(body, QStringLiteral("ogrn_code"));
    if (!ogrn.isEmpty())
        appendId(issuer, ogrn, QStringLiteral("OGRN"));
    FXMLDoc->AppendChild(issuer, QStringLiteral("name"), Col_ReestrDeliveryUnloadersV2(body, QStringLiteral("issuer_name")));

    const QString fundNumber = Col_ReestrDeliveryUnloadersV2(body, QStringLiteral("pif_reg_num"));
    const QString fundName = Col_ReestrDeliveryUnloadersV2(body, QStringLiteral("pif_name"));
    // The fund needs both its number and its name; with either one empty no second issuer is
    // written.
    if (fundNumber.isEmpty() || fundName.isEmpty())
        return;
    const xmlNodePtr fund = FXMLDoc->AppendChild(root, QStringLiteral("issuer"));
    appendId(fund, fundNumber, QStringLiteral("TMRL"));
    FXMLDoc->AppendChild(fund, QStringLiteral("name"), fundName);
}

void TCustomReestrDocUnloader::LoadIssuerV2()
{
    const QString issuerName = QStringLiteral("issuer");
    // All children of the root are walked, since the entity and the fund are separate issuer
    // elements and may come in either order.
    for (xmlNodePtr issuer = FirstChildElement(FXMLDoc->Root()); issuer; issuer = NextElement(issuer)) {
        if (NodeName(issuer) != issuerName)
            continue;
        // The first id decides which kind of issuer this is; an issuer whose ids name no scheme is
        // passed over.
        const xmlNodePtr firstScheme = Node(issuer, QStringLiteral("id/issuer"));
        if (!firstScheme)
            continue;
        const QString scheme = NodeText(firstScheme);
        if (IsScheme(scheme, "FCSM") || IsScheme(scheme, "OGRN")) {
            // Every id counts, not only the first: the writer puts the OGRN
            // code after the FCSM one in the same issuer.
            bool fcsmRead = false;
            bool ogrnRead = false;
            for (xmlNodePtr id = FirstChildElement(issuer); id; id = NextElement(id)) {
                if (NodeName(id) != IdName)
                    continue;
                const QString idScheme = Text(id, issuerName);
                // The flags let the first id of each scheme win: a second FCSM id fails both tests
                // and leaves fcsm_code as it is.
                if (!fcsmRead && IsScheme(idScheme, "FCSM")) {
                    LoadStrField(id, IdName, QStringLiteral("fcsm_code"), 0);
                    fcsmRead = true;
                } else if (!ogrnRead && IsScheme(idScheme, "OGRN")) {
                    LoadStrField(id, IdName, QStringLiteral("ogrn_code"), 0);
                    ogrnRead = true;
                }
            }
            LoadStrField(issuer, QStringLiteral("name"), QStringLiteral("issuer_name"), 0);
        } else if (IsScheme(scheme, "TMRL")) {
            LoadStrField(issuer, QStringLiteral("id/id"), QStringLiteral("pif_reg_num"), 0);
            LoadStrField(issuer, QStringLiteral("name"), QStringLiteral("pif_name"), 0);
        }
    }
}

// --- FCDR_13_01 and later ---

void TREESTR01vFCDR_13_01Unloder::LoadIssuer(xmlNodePtr)
{
    // The node is not needed: LoadIssuerV2 finds every issuer under the root by itself, so one
    // call covers the entity and the fund.
    LoadIssuerV2();
}

void TREESTR01vFCDR_13_01Unloder::SaveIssuer()
{
    SaveIssuerV2();
}

void TREESTR02vFCDR_13_01Unloder::LoadIssuer(xmlNodePtr)
{
    LoadIssuerV2();
}

void TREESTR02vFCDR_13_01Unloder::SaveIssuer()
{
    SaveIssuerV2();
}
