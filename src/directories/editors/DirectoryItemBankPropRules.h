#pragma once

#include <QString>

class TDataSet;

// The rules of the payment requisites editors apart from their windows.

// The participant code under which the depository keeps its own requisites.
extern const QString sKVBPersonCode;
// The name of the directory button that adds rouble requisites; a new set is
// a rouble one when the editor is opened by it.
extern const QString sAddRoubleRequisitionsName;

// The statement of the settlement participants' requisites that the directory
// window lists: every requisites set of person kind "DO" with its participant,
// and the columns the grid shows (bank_nm, currency_code, account, bic).
QString BankPropsDirectorySql();

// Whether a new set is a rouble one: the name of what opened the editor is
// that of the rouble add button, letter case ignored.
bool RoubleRequisitesAsked(const QString& senderName);
// Whether an existing set is a rouble one: its prop_curr is "R".
bool IsRoubleRequisites(const TDataSet& row);

// "Платежные реквизиты для расчетов в рублях" or "... в валюте".
QString BankPropEditorCaption(bool rouble);
// The help page of the kind: "RUB_REQV" or "CUR_REQV".
QString BankPropHelpTopic(bool rouble);

// The row (in edit or insert state) made a set of the kind: a rouble set is in
// "RUB" (currency_c replaced when it holds anything else) with prop_curr "R";
// a currency set gets prop_curr "C".
void MakeRequisitesOfKind(TDataSet& row, bool rouble);

// The refusal of an empty requisites code: "\rПоле «Код реквизитов» должно
// быть заполнено" when proper_cod is empty (blanks ignored), else empty.
QString ProperCodeRefusal(const TDataSet& row);

// The texts the directory grid shows for the derived columns, from the row's
// own columns, so that they follow an edit before it is written:
// bank_nm: bank_name of a rouble set, ow_bn_n1 + " " + ow_bn_n2 of a currency set;
// account: pay_accoun or ow_acc; bic: bank_bic or ow_swift;
// currency_code: currency_c, or "RUB" when it is empty.
// Empty for another column.
QString BankPropShownText(const TDataSet& row, const QString& column);
// Puts those texts on the dataset's derived columns (the ones it has).
void AttachBankPropShownTexts(TDataSet& dataSet);

// The column of the row that links a set to its participant in
// trzt_contragents: trzt_contragent_id where the row has it, else person_id.
QString ParticipantLinkField(const TDataSet& row);
