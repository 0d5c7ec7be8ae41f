#pragma once

#include <QString>
#include <QStringList>

// Whether the database grants a user an operation, directly or through any of
// the user's groups. There are only grants: a missing row means no right.
// Every check asks the database afresh (a grant made or taken away on another
// workstation counts at the next check) and a denied check writes nothing.
//
// Permission checks name the user by id. Category, document-type and
// directory checks name the login user: the s_users row whose user_code is
// the connection's user (f_current_user_code()) without any domain part
// before the first backslash.

// True when the user (0: the logged-in user) holds the permission key.
bool HasPermission(const QString& key, int userId = 0);
// True when the login user may create documents of the category.
bool HasDocCategoryRight(const QString& categoryCode);
// doc_category_id of the category, codes compared in upper case; -1 when none.
int GetDocCategoryId(const QString& categoryCode);
// True when the login user may work with the kind and order type.
bool HasDocTypeCodeRight(const QString& kindCode, const QString& orderTypeCode);
// True when the login user may use the directory; an empty code is False.
bool HasDictionaryRight(const QString& dictionaryCode);
// The distinct codes of the visible directories the login user may use.
QStringList GetAllowedDictionaries();
// user_code of the user; empty when there is no such user.
QString GetUserCode(int userId);
// user_id of the active user with the code; -1 when there is none.
int GetActiveUserId(const QString& userCode);
