#pragma once

#include <QDate>
#include <QString>

// The certificates a transit participant (a tranzit_contragents row) is
// registered with, kept in its "certificates" column as
// <certs><cert><name/><dover><dover_num/><dover_date/><dover_end_date/></dover>…</cert>…</certs>,
// the powers of attorney dated "dd.mm.yyyy" (empty: not given). The lookups
// run on the calling thread's connection; the code is bound.

// The name of every certificate of the participant, in stored order, joined
// by CR LF; empty when the participant or its certificates are missing.
QString GetTranzitContragentCertNames(const QString& personCode);
// Whether the participant holds the certificate (its name equal, letter case
// counting; the first such decides) under a power of attorney valid on the
// day: one whose start is empty or not after the day and whose end is empty
// or not before it. HasPowers tells whether the certificate has powers of
// attorney at all; without any it is held (true, HasPowers false). False, and
// HasPowers false, when the participant has no such certificate.
bool CheckTranzitContragentCert(const QString& personCode, const QString& certName, bool& HasPowers,
                                const QDate& day = QDate::currentDate());
