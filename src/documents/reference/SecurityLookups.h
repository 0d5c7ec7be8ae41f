#pragma once

#include <QHash>
#include <QString>

// Securities, their issuers and issue types in the reference data. Texts come
// back trimmed; a code without a row gives an empty text. The lookups run on
// the calling thread's shared reading query (HelperQuery.h).

// sec_type_07 of the security.
QString GetSecurityType07(const QString& securityCode);
// short_name of the security (view v_securities).
QString GetSecurityShortName(const QString& securityCode);
// short_name of the first security whose code or ISIN is the text.
QString GetSecurityShortNameByCodeOrIsin(const QString& codeOrIsin);
// short_name and code of the security by its state registration number.
QString GetSecurityShortNameByStateReg(const QString& stateReg);
QString GetSecurityCodeByStateReg(const QString& stateReg);
// registrator_code of the security.
QString GetSecurityRegistrar(const QString& securityCode);

// short_name of the issuer and issue_name of the issue type, each kept for the
// life of the process once found (a key without a row is asked again next
// time). The caches are shared by every thread.
QString GetIssuerShortName(const QString& personCode);
QString GetIssueTypeName(const QString& issueType);
// Forgets both caches (a directory update changed them; tests).
void ClearIssuerCaches();

// "КВБД" or "НД": the kind of the security's settlement (type_nd) applies from
// date_begin_nd on (by Clock::now()); before that date the other kind applies.
// A security without a row, or of another kind, is "НД".
QString GetSecurityNDKind(const QString& securityCode);

// The short names of the securities of one order page, each asked once.
class TSecurityShortNameGetter
{
public:
    // The trimmed short name; empty for an empty code and for a code without a
    // name, which is not asked again.
    QString GetShortName(const QString& securityCode);

private:
    QHash<QString, QString> FSecurityList;
};
