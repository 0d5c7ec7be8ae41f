#pragma once

#include <QList>
#include <QString>

class TDBOrder62;
class TDataSet;

// What the shareholder table of an owner list decides, apart from its grid.

// One register list as the table's filter reads it.
struct TRegisterListRow
{
    int id = 0;
    QString category; // register_list_category
    QString account;  // depo_acc_c
};

// The register lists of a dataset (OL_REGISTER_ID, register_list_category,
// depo_acc_c), walked from its first row.
QList<TRegisterListRow> RegisterListRows(TDataSet& registerLists);

// The filter of the shareholders of the register lists of the category and
// the account (either may be empty, compared ignoring case): empty when both
// are, else "OL_REGISTER_ID in (<ids joined by ", ">) ", with "-99" when no
// list matches. Without an account a list without category raises
// "У register_list не заполнено поле register_list_category".
QString RegisterListFilter(const QList<TRegisterListRow>& lists, const QString& category, const QString& account);

// The filter the table shows its rows with: the register lists' filter, and
// only the added rows (shareholder_category ADD) when the replaced clients
// are not shown. Filtering is on when the text is not empty.
QString ShownShareholderFilter(const QString& registerListFilter, bool showReplaced);

// "Да" for Yes/Y, "Нет" for No/N (any case); any other text as it is.
QString YesNoShownText(const QString& value);
// "Регистрация" for ADD, "Удаление" for DEL; any other category as it is.
QString OperationText(const QString& shareholderCategory);
// The short name, or the full name when the short one is empty.
QString ShareholderNameText(const QString& shortName, const QString& name);
// A row of a deleted client is painted grey when the table asks for it.
bool IsGreyRow(bool greyDelCategory, const QString& shareholderCategory);

// The computed texts of one shareholder: every balance as
// "<security code>  <quantity> шт." joined by "; ", and whether any of them
// has an encumbered ("Есть обременения") or a frozen ("Есть ЦБ в поставке")
// row, as "Да" or "Нет".
struct TShareholderTexts
{
    QString balance;
    QString blocked = QStringLiteral("Нет");
    QString frozen = QStringLiteral("Нет");
};
TShareholderTexts ShareholderTexts(const TDBOrder62& doc, int shareholderId);
