/*
 * Reads a transit participant's certificates from the XML text stored in its row. Both public
 * functions load that text through LoadCerts into a helper of their own, walk the nodes with
 * ForEachChild and ChildText, and finish with the nodes while the helper is still in scope.
 */
#include "documents/transit/TranzitContragentCerts.h"

#include "core/data/KvbTable.h"
#include "core/data/PooledQuery.h"
#include "xml/XMLDocHelper.h"
#include "xml/XmlNames.h"

#include <QStringList>

namespace {

// The participant's certificates loaded into the helper; false when there are none.
bool LoadCerts(const QString& personCode, TXMLDocHelper& certs)
{
    QString text;
    {
        // The inner block ends the pooled query before the XML is parsed; only the text is carried
        // out.
        TPooledQuery pooled;
        TKVBQuery& q = pooled.Open(QStringLiteral("select certificates from tranzit_contragents where person_code = :P0"),
                                   {personCode});
        q.First();
        if (q.Eof())
            return false;
        text = q.FBNS(QStringLiteral("certificates"));
    }
    if (text.trimmed().isEmpty())
        return false;
    certs.SetValidateOnParse(false);
    certs.LoadFromString(text);
    return certs.Root() != nullptr;
}

// The elements of that name right below the node, in document order.
template <typename F>
void ForEachChild(const xmlNode* node, const char* name, F&& f)
{
    for (xmlNode* child = FirstChildElement(node); child; child = NextElement(child))
        if (NodeName(child) == QLatin1String(name))
            f(child);
}

QString ChildText(const xmlNode* node, const char* name)
{
    // ForEachChild cannot be stopped from the callback, so the flag keeps the first match. An
    // absent element gives an empty string, which BoundHolds takes as no limit.
    QString text;
    bool found = false;
    ForEachChild(node, name, [&](xmlNode* child) {
        if (!found)
            text = NodeText(child);
        found = true;
    });
    return text;
}

// A bound of a power of attorney: empty holds; a date that does not read never holds.
bool BoundHolds(const QString& stored, const QDate& day, bool isStart)
{
    const QString text = stored.trimmed();
    if (text.isEmpty())
        return true;
    const QDate date = QDate::fromString(text, QStringLiteral("dd.MM.yyyy"));
    if (!date.isValid())
        return false;
    // Both ends are inclusive: an end of "31.12.2024" still holds on that day.
    return isStart ? date <= day : date >= day;
}

} // namespace

QString GetTranzitContragentCertNames(const QString& personCode)
{
    TXMLDocHelper certs;
    if (!LoadCerts(personCode, certs))
        return QString();
    QStringList names;
    ForEachChild(certs.Root(), "cert", [&](xmlNode* cert) { names << ChildText(cert, "name"); });
    return names.join(QStringLiteral("\r\n"));
}

bool CheckTranzitContragentCert(const QString& personCode, const QString& certName, bool& HasPowers,
                                const QDate& day)
{
    // Set before the early returns, so the caller never sees an old value.
    HasPowers = false;
    TXMLDocHelper certs;
    if (!LoadCerts(personCode, certs))
        return false;
    xmlNode* held = nullptr;
    ForEachChild(certs.Root(), "cert", [&](xmlNode* cert) {
        if (!held && ChildText(cert, "name") == certName)
            held = cert;
    });
    if (!held)
        return false;
    bool valid = false;
    ForEachChild(held, "dover", [&](xmlNode* dover) {
        HasPowers = true;
        if (BoundHolds(ChildText(dover, "dover_date"), day, true)
            && BoundHolds(ChildText(dover, "dover_end_date"), day, false))
            valid = true;
    });
    // No power of attorney at all gives true. Only expired ones give false with HasPowers true,
    // which a missing certificate never does.
    return !HasPowers || valid;
}
