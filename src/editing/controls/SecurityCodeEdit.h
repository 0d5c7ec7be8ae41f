#pragma once

#include <QString>

class TDBCodeEdit;

// The statements of the securities lookup. restrict: only the income-payment
// groups empty, "8" and "N9"; extraCondition: a condition appended as it is.
// At a settlement place: the securities in use there (of the depository and
// its own data centre).
QString SecuritiesAtPlaceSQL(bool restrict, const QString& extraCondition, int settlPlaceId);
// Every security of the depository and its own data centre.
QString SecuritiesSQL(bool restrict, const QString& extraCondition);

// Sets a code edit up as the securities lookup: its caption, length, not-found
// text and columns, then its statement (SetSecurityCodeEditSql).
void InitSecurityCodeEdit(TDBCodeEdit& edit, bool restrict, const QString& extraCondition, int settlPlaceId);
// Points the edit at the securities of the settlement place when there are
// any there (the place 0: never), else at every security.
void SetSecurityCodeEditSql(TDBCodeEdit& edit, bool restrict, const QString& extraCondition, int settlPlaceId);
