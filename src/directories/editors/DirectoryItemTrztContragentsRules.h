#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QVariant>

// A participant's certificates as its "certificates" column keeps them:
// <certs><cert><name/><dover><dover_num/><dover_date/><dover_end_date/></dover>…</cert>…</certs>,
// the dates of the powers of attorney as "dd.mm.yyyy" or empty.
struct TTranzitDover
{
    QString Num;
    QString Date;
    QString EndDate;
    bool operator==(const TTranzitDover&) const = default;
};

struct TTranzitCert
{
    QString Name;
    QList<TTranzitDover> Dovers;
    bool operator==(const TTranzitCert&) const = default;
};

// The certificates of a stored text, in document order; none for an empty
// text or one that does not read as XML. A text without the declaration
// reads the same.
QList<TTranzitCert> ReadTranzitCerts(const QString& xml);
// The text to store: the "certs" document declared as windows-1251, or NULL
// when there are no certificates (never an empty "certs" element).
QVariant TranzitCertsValue(const QList<TTranzitCert>& certs);

// A date as a power of attorney shows it; a null or invalid date is empty.
QString DoverDateText(const QDate& date);
// The date of such a text; an empty or unreadable text gives the null date.
QDate DoverDateOf(const QString& text);

extern const QString sTrztContragentCodeMissing;
